/*
 * Runs the real program as a separate process for black-box tests. An Orvex object gives the
 * program a temporary folder tree and environment, edits its settings file before start, starts it
 * (as another user through setpriv when runAsUid is set) and stops it with SIGTERM. A Display runs
 * a virtual X server, optionally with a window manager, and inspects its windows through the X
 * command-line tools. Whether a process is running is read from /proc.
 */
#include "tests/support/orvexprocess.h"

#include "app/apptexts.h"
#include "core/config/settingsfile.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvex::test {

// Empty pieces between two separators are kept, but a trailing separator adds no empty piece:
// "a\n\nb\n" gives "a", "", "b". Empty text gives no pieces.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t pos; (pos = text.find(sep, start)) != std::string::npos; start = pos + sep.size())
        out.push_back(text.substr(start, pos - start));
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// Entries that are not processes, or whose cmdline cannot be opened, are skipped. The arguments
// are NUL-separated.
bool isRunning(const std::string& program) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        QFile cmdline(QString::fromStdString(e.path().string() + "/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        // Only the first two arguments are compared. A shell script started by exec runs as
        // "/bin/sh <script>", so its path is the second argument.
        for (int i = 0; i < std::min<qsizetype>(args.size(), 2); ++i) {
            if (args[i].toStdString() == program)
                return true;
        }
    }
    return false;
}

Display::Display() {
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    EXPECT_TRUE(xvfb.waitForStarted(10000));
    // Xvfb writes its display number once it accepts clients.
    QDeadlineTimer deadline(20000);
    // The loop ends once a whole line can be read, or when waiting fails or the deadline passes.
    // With no line, the name stays ":" and the expectation below fails.
    while (!xvfb.canReadLine() && xvfb.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    }
    name = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
    EXPECT_NE(name, ":");
}

// The window manager, if running, is stopped and waited for before Xvfb.
Display::~Display() {
    if (windowManager_.state() != QProcess::NotRunning) {
        windowManager_.terminate();
        windowManager_.waitForFinished();
    }
    xvfb.terminate();
    xvfb.waitForFinished();
}

void Display::startWindowManager() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name);
    windowManager_.setProcessEnvironment(env);
    windowManager_.start("openbox", {});
    // waitForStarted only proves that openbox was launched, not that it manages the display yet.
    ASSERT_TRUE(windowManager_.waitForStarted(10000)) << "openbox is not installed (scripts/install-deps)";
    // A window manager that runs names itself on the root window.
    ASSERT_TRUE(waitFor(
        [&] {
            return runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", name.toStdString()}})
                       .out.find("window id") != std::string::npos;
        },
        20000));
}

// The title is anchored with ^ and $, so only an exact match is found. The first id other than
// `except` is returned, or an empty string.
std::string Display::visibleWindow(const std::string& title, const std::string& except) const {
    const auto r = runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                              {{"DISPLAY", name.toStdString()}});
    for (const std::string& id : split(r.out, "\n"))
        if (!id.empty() && id != except)
            return id;
    return {};
}

// --sync waits until the window is active before the key is sent. Success means xdotool exited
// with 0.
bool Display::pressKey(const std::string& id, const std::string& key) const {
    return runCommand({"xdotool", "windowactivate", "--sync", id, "key", key}, {{"DISPLAY", name.toStdString()}})
               .exitCode == 0;
}

std::string Display::windows() const {
    return runCommand({"xwininfo", "-root", "-tree"}, {{"DISPLAY", name.toStdString()}}).out;
}

// Counts any window in the tree with that exact quoted title, whether or not it is mapped.
bool Display::hasWindow(const std::string& title) const {
    return windows().find("\"" + title + "\"") != std::string::npos;
}

bool Display::showsWindow(const std::string& title) const {
    const std::string tree = windows();
    const std::string quoted = " \"" + title + "\":";
    for (size_t at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) {
        // A window the program shows carries its class, `("Orvex" ...)`; the toolkit's own helper windows of
        // the same title carry none, `()`, and may be mapped for a moment while the program starts.
        if (tree.compare(at + quoted.size(), 3, " ()") == 0)
            continue;
        // A tree line reads `<id> "title": (...)`, so the id is the trimmed text before the quote.
        // When there is no earlier newline, rfind gives npos and npos + 1 wraps to 0, the start of
        // the tree.
        const size_t lineStart = tree.rfind('\n', at) + 1;
        const std::string id = QString::fromStdString(tree.substr(lineStart, at - lineStart)).trimmed().toStdString();
        const std::string info = runCommand({"xwininfo", "-id", id}, {{"DISPLAY", name.toStdString()}}).out;
        if (info.find("Map State: IsViewable") != std::string::npos)
            return true;
    }
    return false;
}

// For 2031-06-01 this gives ".../Daily Activity Logs/20310601 Activity.Log" under the data folder.
std::string Orvex::dayLog(const QDate& day) const {
    return data() + "/Daily Activity Logs/" + day.toString("yyyyMMdd").toStdString() + " Activity.Log";
}

// These are the folders that environment() points ALLUSERSPROFILE, the XDG variables and HOME at.
Orvex::Orvex() {
    makeDir(all());
    makeDir(dir / "run");
    makeDir(dir / "config");
    makeDir(dir / "cache");
    makeDir(dir / "home");
}

Orvex::~Orvex() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

void Orvex::useOwnProgramFolder() {
    makeDir(dir / "prog");
    program = dir / "prog/Orvex";
    fs::copy_file(binPath("Orvex"), program);
}

void Orvex::addMarkerProgram(const std::string& name) {
    const std::string path = dir / ("prog/" + name);
    writeFile(path, "#!/bin/sh\necho started >> '" + (dir / (name + ".ran")) + "'\n");
    fs::permissions(path, fs::perms::owner_all);
}

// Starts from the test's own environment. envChanges are applied last, so they override everything
// set here.
QProcessEnvironment Orvex::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ProgramFiles", "/opt/programs");
    env.insert("ALLUSERSPROFILE", QString::fromStdString(all()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir / "run"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(dir / "cache"));
    if (runAsUid >= 0)
        env.insert("HOME", QString::fromStdString(dir / "home"));
    if (display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
    }
    for (const auto& [name, value] : envChanges)
        value.isEmpty() ? env.remove(name) : env.insert(name, value);
    return env;
}

void Orvex::startProcess(QProcess& p) const {
    p.setProcessEnvironment(environment());
    if (runAsUid < 0) {
        p.start(QString::fromStdString(program), {});
        return;
    }
    // Everything in the test folder is that user's, as a user's own files are.
    std::error_code ec;
    ::lchown(dir.path().c_str(), static_cast<uid_t>(runAsUid), static_cast<gid_t>(runAsUid));
    // lchown changes the entries themselves, not the targets of symlinks. The walk stops at the
    // first error, and errors from lchown are ignored.
    for (auto it = fs::recursive_directory_iterator(dir.path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ::lchown(it->path().c_str(), static_cast<uid_t>(runAsUid), static_cast<gid_t>(runAsUid));
    const QString id = QString::number(runAsUid);
    // setpriv gives the program the same user and group number as real and effective ids, with no
    // supplementary groups.
    p.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", QString::fromStdString(program)});
}

void Orvex::start() {
    startProcess(process);
    ASSERT_TRUE(process.waitForStarted(10000));
}

bool Orvex::started() const {
    return exists(data() + "/Orvex.cfg") && exists(data() + "/Daily Activity Logs");
}

std::string Orvex::markerOf(const std::string& name) {
    EXPECT_TRUE(waitFor([&] { return exists(dir / (name + ".ran")) && !isRunning(dir / ("prog/" + name)); }, 5000));
    return exists(dir / (name + ".ran")) ? readFile(dir / (name + ".ran")) : "";
}

int Orvex::terminate() {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    EXPECT_TRUE(process.waitForFinished(15000));
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void seedConfigured(Orvex& o, const PasswordRows& passwords) {
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/true, /*runNormalAtStartup=*/true);
    seedPasswordDb(o.data() + "/ZIVavevazud.mdb", passwords);
}

// Must run before start(), because the program reads the file at start-up. The file is rewritten
// as one settings line ending in CRLF.
void changeSettings(Orvex& o, const std::function<void(Settings&)>& change) {
    Settings s;
    ASSERT_TRUE(readSettingsFile(o.data() + "/Orvex.cfg", s));
    change(s);
    writeFile(o.data() + "/Orvex.cfg", *formatSettingsLine(s) + "\r\n");
}

void writeRestingFile(const std::string& path, const std::string& content) {
    writeFile(path, content);
    // The modification time is set one minute in the past.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

bool secondInstanceRefused(Orvex& o) {
    QProcess second;
    o.startProcess(second);
    // True only if the second process ends within 10 seconds with code 0, the first is still
    // running, and the second's standard error holds the already-running text followed by a
    // newline.
    return second.waitForFinished(10000) && second.exitCode() == 0 && o.process.state() == QProcess::Running &&
           second.readAllStandardError().toStdString().find(std::string(text::kAlreadyRunning) + "\n") !=
               std::string::npos;
}

} // namespace orvex::test
