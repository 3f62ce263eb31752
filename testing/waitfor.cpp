/*
 * Polls a condition until it holds or a deadline passes, running the application's events between
 * polls when an application exists.
 */
#include "testing/waitfor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace orvex::test {

bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        } else {
            QThread::msleep(50);
        }
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return done();
}

} // namespace orvex::test
