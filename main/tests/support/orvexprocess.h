#pragma once
// The built Orvex run as a process for black-box tests: on the offscreen platform (or on a virtual X display
// of its own, where a test must see a window) with its folders pointed at a temporary folder, ended the way a
// desktop session ends it: SIGTERM.

#include "core/base/settings.h"
#include "testing/tempdir.h"
#include "testing/waitfor.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <QDate>
#include <QProcess>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvex::test {

// `text` cut at every `sep`; a last piece without `sep` after it counts too.
std::vector<std::string> split(const std::string& text, const std::string& sep);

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
    // True when a window the program shows (one with its class) titled `title` can be seen: mapped, as are
    // its parents.
    bool showsWindow(const std::string& title) const;

    // Starts a window manager (openbox) on the display, as a desktop has one, and waits until it runs.
    void startWindowManager();
    // A window titled exactly `title` that can be seen, other than `except`, as xdotool names it; "" while
    // there is none.
    std::string visibleWindow(const std::string& title, const std::string& except = {}) const;
    // Gives the window `id` the keyboard focus through the window manager and presses `key` there (a real key
    // event, as a keyboard sends it). True when both worked.
    bool pressKey(const std::string& id, const std::string& key) const;

private:
    QProcess windowManager_;
};

struct Orvex {
    TempDir dir;
    std::string program = binPath("Orvex");
    QProcess process;
    QString display; // the X display to run on; offscreen when empty
    // The user the program runs as (through setpriv), when the test runs as root and needs the program to
    // meet permission bits as an ordinary user would; the test folder is then that user's. -1: the test's own.
    int runAsUid = -1;

    std::string all() const { return dir / "all"; }
    std::string data() const { return all() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"; }
    // The activity log of `day` (by the program's clock).
    std::string dayLog(const QDate& day = QDate::currentDate()) const;

    // Changes to the environment the program starts with (an empty value removes the variable).
    std::map<QString, QString> envChanges;

    Orvex();
    ~Orvex();

    // A copy of the program in its own folder, beside the outside programs it starts.
    void useOwnProgramFolder();
    void addMarkerProgram(const std::string& name);

    // The environment a start gets.
    QProcessEnvironment environment() const;
    // Starts a process of the program with `environment()` (as `runAsUid` when set).
    void startProcess(QProcess& p) const;
    void start();

    // The start-up has written the settings file and made the log folder.
    bool started() const;

    // What the outside program `name` (see addMarkerProgram) recorded, once no copy of it runs.
    std::string markerOf(const std::string& name);

    // SIGTERM, then the exit code.
    int terminate();
};

// All four folders made and set in the settings, scanning at start-up, and a password database holding
// `passwords`.
void seedConfigured(Orvex& o, const PasswordRows& passwords);

// Changes the seeded settings file.
void changeSettings(Orvex& o, const std::function<void(Settings&)>& change);

// Writes a file dated a minute back: one that no one writes any more, which a pass takes at once instead of
// leaving it for later as still being written.
void writeRestingFile(const std::string& path, const std::string& content);

// Starts a second instance beside the running one; true when it ended at once, leaving the first running.
bool secondInstanceRefused(Orvex& o);

// The settings file of a first run: the empty record.
inline const std::string kEmptyRecord =
    "\"\",#FALSE#,\"\",\"\",#FALSE#,0,0,0,0,\"\",0,#FALSE#,\"\",#FALSE#,#FALSE#\r\n";

} // namespace orvex::test
