// The weekly delete of the real program, run as a process of its own with its clock moved days ahead by
// libfaketime: a file cannot be given an old birth time, so the program is run as if days had passed since
// the test made its files. Only the clock moves: the files' times reach the program as they are.
#include "core/base/settings.h"
#include "testing/tempdir.h"
#include "tests/support/orvexprocess.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <QDateTime>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvex::test;

namespace {

// ld.so expands $LIB to the system's library folder, as the faketime command itself does.
const QString kFakeTimeLibrary = QStringLiteral("/usr/$LIB/faketime/libfaketimeMT.so.1");

// The AddressSanitizer runtime this test runs with, as its memory map names it; empty without one.
std::string sanitizerRuntime() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at >= 0 && line.contains("/libasan.so"))
            return line.mid(at).toStdString();
    }
    return {};
}

// The program starts with its clock at `start` and runs on from there. In a sanitizer build the program
// carries the AddressSanitizer runtime, which refuses to start unless it comes first among the loaded
// libraries: it is preloaded ahead of libfaketime, so it stays first and its calls into the clock reach
// libfaketime.
void startClockAt(Orvex& o, const QDateTime& start) {
    const std::string asan = sanitizerRuntime();
    o.envChanges["LD_PRELOAD"] = (asan.empty() ? QString() : QString::fromStdString(asan) + " ") + kFakeTimeLibrary;
    o.envChanges["FAKETIME"] = "@" + start.toString("yyyy-MM-dd HH:mm:ss");
    o.envChanges["NO_FAKE_STAT"] = "1";                 // file times as they are
    o.envChanges["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"; // timers keep their pace
}

// A file born now, modified `modifiedDaysAgo` days ago.
std::string fileModifiedDaysAgo(const std::string& path, int modifiedDaysAgo) {
    writeFile(path, path);
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addDays(-modifiedDaysAgo), QFileDevice::FileModificationTime));
    return path;
}

// The log lines of the days from `first` to `last`, in order.
std::string logOf(const Orvex& o, const QDate& first, const QDate& last) {
    std::string log;
    for (QDate day = first; day <= last; day = day.addDays(1))
        log += exists(o.dayLog(day)) ? readFile(o.dayLog(day)) : "";
    return log;
}

// The time at the start of the log line that holds `text`, or an invalid time.
QDateTime loggedAt(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return {};
    const size_t lineEnd = log.rfind("\r\n", at);
    const size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 2;
    return QDateTime::fromString(QString::fromStdString(log.substr(lineStart, 19)), "yyyy-MM-dd HH:mm:ss");
}

} // namespace

TEST(WeeklyDeleteBlackBox, TheFakeClockReachesAProgram) {
    const auto r = runCommand({"date", "+%Y"},
                              {{"LD_PRELOAD", kFakeTimeLibrary.toStdString()}, {"FAKETIME", "@2031-06-01 12:00:00"}});
    ASSERT_EQ(r.out, "2031\n") << "libfaketime is missing: run scripts/install-deps\n" << r.err;
}

// Age 7, scheduled for the coming minute of the program's clock. Three days after the files were born, a file
// whose modification time is 30 days old stays: its birth decides. Ten days after, it goes; a read-only
// file stays, is shown and logged like the others and its failure box follows the run; hidden files and
// what lies in subfolders are never touched. The run turns the scan timer on afterwards, although scanning
// was stopped at start-up: its next pass follows at once (a 2-second interval written into the settings).
TEST(WeeklyDeleteBlackBox, ADoneFileIsDatedByItsBirthAndAReadOnlyOneStays) {
    for (const int daysAhead : {3, 10}) {
        SCOPED_TRACE("+" + std::to_string(daysAhead) + " days");
        const bool old = daysAhead > 7;
        Orvex o;
        seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
        seedPasswordDb(o.data() + "/ZIVavevazud.mdb", {{"pw", 1}});
        const std::string done = o.dir / "done";
        const std::string modified = fileModifiedDaysAgo(done + "/modified-30-days-ago", 30);
        const std::string readOnly = fileModifiedDaysAgo(done + "/read-only", 30);
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        const std::string hidden = fileModifiedDaysAgo(done + "/.hidden", 30);
        makeDir(done + "/sub");
        const std::string inSub = fileModifiedDaysAgo(done + "/sub/old", 30);

        // The program's clock starts days ahead, 20 seconds before the scheduled minute: time to start up.
        const QDateTime ahead = QDateTime::currentDateTime().addDays(daysAhead).addSecs(20);
        const QDateTime at(ahead.date(), QTime(ahead.time().hour(), ahead.time().minute()));
        const QDateTime start = at.addSecs(-20);
        changeSettings(o, [&](orvex::Settings& s) {
            s.DeleteWeekday = static_cast<int16_t>(at.date().dayOfWeek());
            s.DeleteHour = static_cast<int16_t>(at.time().hour() % 12 == 0 ? 12 : at.time().hour() % 12);
            s.DeleteMinute = static_cast<int16_t>(at.time().minute());
            s.DeleteAmPm = at.time().hour() < 12 ? "AM" : "PM";
            s.DeleteAgeDays = 7;
            s.ScanInterval = 2000;
        });

        Display display;
        o.display = display.name;
        startClockAt(o, start);
        o.start();
        const auto log = [&] { return logOf(o, start.date(), at.date().addDays(1)); };
        const std::string passStarted = "Orvex Is Running at ";
        ASSERT_TRUE(waitFor([&] { return log().find(passStarted) != std::string::npos; }, 90000))
            << log() << "\nOrvex's standard error:\n"
            << o.process.readAllStandardError().toStdString();
        if (old)
            EXPECT_TRUE(waitFor([&] { return display.showsWindow("Pellmark Folvance"); }, 20000)) << display.windows();
        else
            EXPECT_FALSE(display.showsWindow("Pellmark Folvance")) << display.windows();
        EXPECT_EQ(o.terminate(), 0);

        const std::string text = log();
        const QDateTime loaded = loggedAt(text, " Loaded\r\n");
        EXPECT_GE(loaded, start) << "the program's clock was moved\n" << text;
        EXPECT_LT(loaded, at) << "started before the scheduled minute\n" << text;
        EXPECT_GE(loggedAt(text, passStarted), at) << text;
        EXPECT_NE(text.find("User Stopped Encrypting Files"), std::string::npos) << "scanning was stopped\n" << text;

        EXPECT_EQ(exists(modified), !old);
        EXPECT_TRUE(exists(readOnly));
        EXPECT_TRUE(exists(hidden));
        EXPECT_TRUE(exists(inSub));
        for (const std::string& path : {modified, readOnly}) {
            const std::string line = "Executing Weekly Delete ...Deleting File: " + path + "\r\n";
            const size_t first = text.find(line);
            EXPECT_EQ(first != std::string::npos, old) << path << "\n" << text;
            if (first == std::string::npos)
                continue;
            EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "once: " << text;
            EXPECT_LT(first, text.find(passStarted)) << text;
            const QDateTime when = loggedAt(text, line);
            EXPECT_GE(when, at) << text;
            EXPECT_LT(when, at.addSecs(60)) << text;
        }
        EXPECT_EQ(text.find("Deleting File: " + hidden), std::string::npos);
        EXPECT_EQ(text.find("Deleting File: " + inSub), std::string::npos);
    }
}
