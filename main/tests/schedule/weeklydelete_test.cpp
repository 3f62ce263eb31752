// The delete run on real files with set dates: what goes, what stays, what is shown and logged, and how
// runs are armed, kept from nesting and followed by their error boxes.
#include "core/base/texts.h"
#include "core/files/toolbox.h"
#include "core/scan/scanpass.h"
#include "core/schedule/weeklydelete.h"
#include "platform/clock.h"
#include "tests/scan/fakemainview.h"
#include "tests/support/fakecontext.h"
#include "tests/support/peers.h"
#include "testing/tempdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

struct WeeklyDeleteTest : FakeServices, ::testing::Test {
    WeeklyDeleteTest() {
        // Files are born now, so "today" is the real today; their age comes from the modification time.
        clock.set(QDateTime(QDate::currentDate(), QTime(10, 0, 0)));
        ctx.AppTitle = text::kProductName;
        ctx.view = &view;
        ctx.settings.DoneFolder = done;
        ctx.settings.DeleteAgeDays = 7;
        makeDir(done);
    }

    // A file in the done folder created `days` days before today (at noon).
    std::string oldFile(const std::string& name, int days, const std::string& folder = {}) {
        const std::string path = (folder.empty() ? done : folder) + "/" + name;
        writeFile(path, name);
        age(path, days);
        return path;
    }
    static void age(const std::string& path, int days) {
        const QDateTime when(QDate::currentDate().addDays(-days), QTime(12, 0));
        const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const std::string& line : ctx.runLog.lines())
            out.push_back(line.substr(20));
        return out;
    }
    std::string deleting(const std::string& name) const { return text::kDeletingFile + done + "/" + name; }

    TempDir dir;
    std::string done = dir / "done";
    FakeMainView view;
    ArclabFileIOSystemToolbox toolbox;
    ScanPass pass{ctx, view, toolbox};
    WeeklyDelete weekly{ctx, pass, toolbox};
};

} // namespace

TEST_F(WeeklyDeleteTest, OnlyOldRegularVisibleFilesDirectlyInTheFolderGo) {
    oldFile("a-exactly-7", 7);
    oldFile("b-8-days", 8);
    oldFile("c-today", 0);
    oldFile("d-30-days", 30);
    oldFile(".hidden-old", 30);
    oldFile("read-only-old", 30);
    ::chmod((done + "/read-only-old").c_str(), 0400);
    makeDir(done + "/sub");
    oldFile("in-sub-old", 30, done + "/sub");
    age(done + "/sub", 30);
    const std::string outside = oldFile("outside-old", 30, dir.path());
    std::filesystem::create_symlink(outside, done + "/link-old");
    age(done + "/link-old", 30);
    ASSERT_EQ(::mkfifo((done + "/fifo-old").c_str(), 0600), 0);
    age(done + "/fifo-old", 30);

    weekly.mnDeleteDone_Click();

    EXPECT_TRUE(exists(done + "/a-exactly-7"));
    EXPECT_FALSE(exists(done + "/b-8-days"));
    EXPECT_TRUE(exists(done + "/c-today"));
    EXPECT_FALSE(exists(done + "/d-30-days"));
    EXPECT_FALSE(exists(done + "/read-only-old"));
    EXPECT_TRUE(exists(done + "/.hidden-old"));
    EXPECT_TRUE(exists(done + "/sub/in-sub-old"));
    EXPECT_TRUE(std::filesystem::is_symlink(done + "/link-old"));
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(std::filesystem::is_fifo(done + "/fifo-old"));

    const std::vector<std::string> expected = {deleting("b-8-days"), deleting("d-30-days"), deleting("read-only-old")};
    EXPECT_EQ(logged(), expected);
    EXPECT_EQ(view.panel1History, expected);
    EXPECT_EQ(ctx.runLog.lines()[0].substr(0, 20), generalDateTime(clock.now()).toStdString() + " ");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(pass.timRun().enabled());
    EXPECT_FALSE(weekly.running());
}

TEST_F(WeeklyDeleteTest, AgeZeroDeletesEverythingBeforeToday) {
    ctx.settings.DeleteAgeDays = 0;
    ctx.settings.DeleteWeekday = 0; // no schedule: the manual command still runs
    oldFile("yesterday", 1);
    oldFile("today", 0);
    weekly.mnDeleteDone_Click();
    EXPECT_FALSE(exists(done + "/yesterday"));
    EXPECT_TRUE(exists(done + "/today"));
}

TEST_F(WeeklyDeleteTest, ADoneFolderThatIsNotAFullPathOfAFolderDeletesNothing) {
    oldFile("old", 30);
    makeDir(dir / "cwd");
    makeDir(dir / "cwd/done");
    oldFile("old", 30, dir / "cwd/done");
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir / "cwd"));
    const std::vector<std::string> folders = {"", "done", "./done", "/", "//", dir / "missing", done + "/../done/old"};
    for (const std::string& folder : folders) {
        ctx.runLog = RunLog();
        ctx.settings.DoneFolder = folder;
        weekly.mnDeleteDone_Click();
        EXPECT_EQ(logged(), std::vector<std::string>{text::kDeleteSkipped + folder + "/"}) << folder;
        EXPECT_TRUE(pass.timRun().enabled());
    }
    QDir::setCurrent(savedCwd);
    EXPECT_TRUE(exists(done + "/old"));
    EXPECT_TRUE(exists(dir / "cwd/done/old"));

    ctx.settings.DoneFolder = done + "//"; // trailing separators are fine
    weekly.mnDeleteDone_Click();
    EXPECT_FALSE(exists(done + "/old"));
}

// A file that cannot be deleted is shown and logged like the others; its box comes after the run, with
// the scan timer already back on, and a delete tick while the box is open starts no second run.
TEST_F(WeeklyDeleteTest, FailedDeletesAreToldAfterTheScanTimerIsBackOn) {
    oldFile("a-stuck", 30);
    oldFile("b-old", 30);
    if (runCommand({"chattr", "+i", done + "/a-stuck"}).exitCode != 0)
        GTEST_SKIP() << "cannot make a file immutable here";
    struct Unstick {
        std::string path;
        ~Unstick() { runCommand({"chattr", "-i", path}); }
    } unstick{done + "/a-stuck"};

    pass.timRun().setEnabled(false);
    bool timerOnDuringBox = false;
    boxes.duringNextBox([&] {
        timerOnDuringBox = pass.timRun().enabled();
        oldFile("c-old", 30);
        weekly.timDelete().start(10);
        weekly.timDelete_Timer(); // ignored: a run is in progress
        EXPECT_FALSE(weekly.timDelete().isActive());
    });
    weekly.mnDeleteDone_Click();

    EXPECT_TRUE(timerOnDuringBox);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kErrorDeletingFile);
    EXPECT_EQ(boxes.shown[0].title, text::kProductName);
    EXPECT_TRUE(exists(done + "/a-stuck"));
    EXPECT_FALSE(exists(done + "/b-old"));
    EXPECT_TRUE(exists(done + "/c-old")); // no nested run
    EXPECT_EQ(logged(), (std::vector<std::string>{deleting("a-stuck"), deleting("b-old")}));

    weekly.mnDeleteDone_Click(); // the next run tries the stuck file again and takes the new one
    EXPECT_FALSE(exists(done + "/c-old"));
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(WeeklyDeleteTest, TheScheduleArmsOneRunInItsMinute) {
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    ctx.settings.DeleteWeekday = 1;
    ctx.settings.DeleteHour = 3;
    ctx.settings.DeleteMinute = 15;
    ctx.settings.DeleteAmPm = "PM";
    clock.set(QDateTime(monday, QTime(15, 14, 59)));
    weekly.testSchedule();
    EXPECT_FALSE(weekly.timDelete().isActive());

    clock.set(QDateTime(monday, QTime(15, 15, 0)));
    pass.timRun().setEnabled(true);
    weekly.testSchedule();
    ASSERT_TRUE(weekly.timDelete().isActive());
    EXPECT_EQ(weekly.timDelete().interval(), 10);

    // The armed timer runs the delete through the event loop.
    clock.set(QDateTime(QDate::currentDate(), QTime(15, 15, 0)));
    oldFile("old", 30);
    QDeadlineTimer deadline(10000);
    while (exists(done + "/old") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(exists(done + "/old"));
    EXPECT_FALSE(weekly.timDelete().isActive());
    EXPECT_EQ(weekly.timDelete().interval(), 0);
    EXPECT_TRUE(pass.timRun().enabled());

    // Every later tick of that minute leaves the timer alone.
    for (int second = 0; second < 60; second += 7) {
        clock.set(QDateTime(monday, QTime(15, 15, second)));
        weekly.testSchedule();
        EXPECT_FALSE(weekly.timDelete().isActive()) << second;
    }
    // The same minute a week later fires again.
    clock.set(QDateTime(monday.addDays(7), QTime(15, 15, 30)));
    weekly.testSchedule();
    EXPECT_TRUE(weekly.timDelete().isActive());
}
