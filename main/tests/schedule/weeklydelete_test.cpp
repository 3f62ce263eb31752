// The delete run on real files: what goes, what stays, what is shown and logged, and how runs are armed,
// kept from nesting and followed by their error boxes. A file's age is its birth time's: files are born
// as the test makes them, and the clock is moved ahead to age them.
#include "core/base/datafoldertexts.h"
#include "core/base/pathtexts.h"
#include "core/files/toolbox.h"
#include "core/scan/scanpass.h"
#include "core/schedule/scheduletexts.h"
#include "core/schedule/weeklydelete.h"
#include "platform/clock.h"
#include "testing/tempdir.h"
#include "testing/waitfor.h"
#include "tests/scan/fakemainview.h"
#include "tests/support/fakecontext.h"

#include <QDir>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::test;

namespace {

struct WeeklyDeleteTest : FakeServices, ::testing::Test {
    WeeklyDeleteTest() {
        daysLater(0);
        ctx.names.AppTitle = text::kProductName;
        ctx.services.view = &view;
        ctx.settings.DoneFolder = done;
        ctx.settings.DeleteAgeDays = 7;
        makeDir(done);
    }

    // The clock `days` days after the day the files are born, at `time`.
    void daysLater(int days, QTime time = QTime(10, 0)) { clock.set(QDateTime(today.addDays(days), time)); }

    // A file born now in the done folder (or in `folder`).
    std::string file(const std::string& name, const std::string& folder = {}) {
        const std::string path = (folder.empty() ? done : folder) + "/" + name;
        writeFile(path, name);
        return path;
    }
    // Sets the modification time alone: a file's age never comes from it where a birth time is recorded.
    static void setModified(const std::string& path, const QDateTime& when) {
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

    const QDate today = QDate::currentDate();
    TempDir dir;
    std::string done = dir / "done";
    FakeMainView view;
    ArclabFileIOSystemToolbox toolbox;
    ScanPass pass{ctx, view, toolbox};
    WeeklyDelete weekly{ctx, pass, toolbox};
};

} // namespace

// A file goes once its birth day lies before today minus the age: with age 7, a file born 7 days ago stays
// and one born 8 days ago goes, whatever its modification time says (long before its birth, as for a file
// unpacked from an archive, or after it).
TEST_F(WeeklyDeleteTest, TheBirthDayDecides) {
    struct Case {
        int daysLater;
        QTime at;
        bool deleted;
    };
    const Case cases[] = {
        {0, QTime(23, 59, 59), false}, {7, QTime(0, 0, 0), false}, {7, QTime(23, 59, 59), false},
        {8, QTime(0, 0, 0), true},     {30, QTime(10, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysLater);
        ctx.runLog = RunLog();
        daysLater(0);
        file("plain");
        setModified(file("modified-40-days-earlier"), QDateTime(today.addDays(-40), QTime(12, 0)));
        setModified(file("modified-later"), QDateTime(today.addDays(100), QTime(12, 0)));
        daysLater(c.daysLater, c.at);
        weekly.mnDeleteDone_Click();
        for (const char* name : {"plain", "modified-40-days-earlier", "modified-later"})
            EXPECT_EQ(exists(done + "/" + name), !c.deleted) << name;
        const std::vector<std::string> expected =
            c.deleted ? std::vector<std::string>{deleting("modified-40-days-earlier"), deleting("modified-later"),
                                                 deleting("plain")}
                      : std::vector<std::string>{};
        EXPECT_EQ(logged(), expected);
        for (const std::string& name : folderListing(done))
            std::filesystem::remove(done + "/" + name);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Age 0: every file born before today goes; one born today stays, even with yesterday's modification time.
TEST_F(WeeklyDeleteTest, AgeZeroDeletesEverythingBornBeforeToday) {
    ctx.settings.DeleteAgeDays = 0;
    ctx.settings.DeleteWeekday = 0; // no schedule: the manual command still runs
    setModified(file("born-today"), QDateTime(today.addDays(-1), QTime(12, 0)));
    daysLater(0, QTime(23, 59, 59));
    weekly.mnDeleteDone_Click();
    EXPECT_TRUE(exists(done + "/born-today"));
    daysLater(1, QTime(0, 0, 0));
    weekly.mnDeleteDone_Click();
    EXPECT_FALSE(exists(done + "/born-today"));
}

TEST_F(WeeklyDeleteTest, OnlyRegularVisibleWritableFilesDirectlyInTheFolderGo) {
    file("a-old");
    file(".hidden-old");
    file("read-only-old");
    ASSERT_EQ(::chmod((done + "/read-only-old").c_str(), 0444), 0);
    makeDir(done + "/sub");
    file("in-sub-old", done + "/sub");
    const std::string outside = file("outside-old", dir.path());
    std::filesystem::create_symlink(outside, done + "/link-old");
    ASSERT_EQ(::mkfifo((done + "/fifo-old").c_str(), 0600), 0);
    daysLater(30);

    weekly.mnDeleteDone_Click();

    EXPECT_FALSE(exists(done + "/a-old"));
    EXPECT_TRUE(exists(done + "/read-only-old"));
    EXPECT_TRUE(exists(done + "/.hidden-old"));
    EXPECT_TRUE(exists(done + "/sub/in-sub-old"));
    EXPECT_TRUE(std::filesystem::is_symlink(done + "/link-old"));
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(std::filesystem::is_fifo(done + "/fifo-old"));

    // The read-only file takes the failure path: shown and logged like the others, then its box.
    const std::vector<std::string> expected = {deleting("a-old"), deleting("read-only-old")};
    EXPECT_EQ(logged(), expected);
    EXPECT_EQ(view.panel1History, expected);
    EXPECT_EQ(ctx.runLog.lines()[0].substr(0, 20), generalDateTime(clock.now()).toStdString() + " ");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kErrorDeletingFile);
    EXPECT_TRUE(pass.timRun().enabled());
    EXPECT_FALSE(weekly.running());
}

// A setting that cannot name the done folder (not set, not a full path, the root) is told as skipped; a full
// path where no folder is lists nothing, so nothing happens and nothing is said.
TEST_F(WeeklyDeleteTest, ADoneFolderThatIsNotAFullPathOfAFolderDeletesNothing) {
    file("old");
    makeDir(dir / "cwd");
    makeDir(dir / "cwd/done");
    file("old", dir / "cwd/done");
    daysLater(30);
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir / "cwd"));
    struct Case {
        std::string folder;
        bool toldSkipped;
    };
    const Case cases[] = {
        {"", true},
        {"done", true},
        {"./done", true},
        {"/", true},
        {"//", true},
        {dir / "missing", false},
        {done + "/../done/old", false}, // a file, not a folder
        {done + "/old/", false},
    };
    for (const Case& c : cases) {
        ctx.runLog = RunLog();
        view.panel1History.clear();
        ctx.settings.DoneFolder = c.folder;
        weekly.mnDeleteDone_Click();
        const std::vector<std::string> told = c.toldSkipped
                                                  ? std::vector<std::string>{text::kDeleteSkipped + c.folder + "/"}
                                                  : std::vector<std::string>{};
        EXPECT_EQ(logged(), told) << c.folder;
        EXPECT_EQ(view.panel1History, told) << c.folder;
        EXPECT_TRUE(boxes.shown.empty()) << c.folder;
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
    file("a-stuck");
    ASSERT_EQ(::chmod((done + "/a-stuck").c_str(), 0400), 0);
    file("b-old");
    daysLater(30);

    pass.timRun().setEnabled(false);
    bool timerOnDuringBox = false;
    boxes.duringNextBox([&] {
        timerOnDuringBox = pass.timRun().enabled();
        file("c-born-during-the-box");
        daysLater(60);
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
    EXPECT_TRUE(exists(done + "/c-born-during-the-box")); // no nested run
    EXPECT_EQ(logged(), (std::vector<std::string>{deleting("a-stuck"), deleting("b-old")}));

    weekly.mnDeleteDone_Click(); // the next run tries the stuck file again and takes the new one
    EXPECT_TRUE(exists(done + "/a-stuck"));
    EXPECT_FALSE(exists(done + "/c-born-during-the-box"));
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
    file("old");
    daysLater(30);
    waitFor([&] { return !exists(done + "/old"); });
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
