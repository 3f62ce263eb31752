#include "testing/waitfor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace orvex::test {

bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        } else {
            QThread::msleep(50);
        }
    }
    return true;
}

} // namespace orvex::test
