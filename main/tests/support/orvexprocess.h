#pragma once
// Runs the built Orvex as a process of its own: on the offscreen platform, or on a virtual X display of its
// own where a test must see a window, with its folders pointed at a temporary folder; ended the way a
// desktop session ends it: SIGTERM.

#include "core/base/settings.h"
#include "testing/tempdir.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>
#include <functional>
#include <map>
#include <string>

namespace orvex::test {

// Waits until `done` holds or the time is up.
template <typename F> bool waitFor(F done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

// True while a process runs `program` (its path as the process's first or second argument, the second
// for a script run by its interpreter).
bool isRunning(const std::string& program);

// A virtual X display of its own (Xvfb picks a free number), on which a test sees the program's windows.
struct Display {
    QProcess xvfb;
    QString name;

    Display();
    ~Display();
    // The windows on the display, as xwininfo lists them.
    std::string windows() const;
    // True when a window titled `title` is on the display.
    bool hasWindow(const std::string& title) const;
    // True when a window titled `title` is on the display and can be seen (mapped, as are its parents).
    bool showsWindow(const std::string& title) const;
};

struct Orvex {
    TempDir dir;
    std::string program;
    QProcess process;
    QString display; // the X display to run on; offscreen when empty
    // Changes to the environment the program starts with (an empty value removes the variable).
    std::map<QString, QString> envChanges;

    Orvex();
    ~Orvex();

    std::string all() const { return dir / "all"; }
    std::string data() const { return all() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"; }
    // The activity log of `day` (by the program's clock).
    std::string dayLog(const QDate& day = QDate::currentDate()) const;

    // A copy of the program in its own folder, beside the outside programs it starts.
    void useOwnProgramFolder();
    // An outside program `name` in that folder that records each start (see markerOf).
    void addMarkerProgram(const std::string& name);

    void start();
    // The start-up has written the settings file and made the log folder.
    bool started() const;
    // What the outside program `name` (see addMarkerProgram) recorded, once no copy of it runs.
    std::string markerOf(const std::string& name);
    // SIGTERM, then the exit code.
    int terminate();
};

// Changes the settings file of the program's data folder.
void changeSettings(Orvex& o, const std::function<void(Settings&)>& change);

} // namespace orvex::test
