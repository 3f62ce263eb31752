// The main window's utility procedures. The conversion wait runs a real event loop; time comes from
// the fake clock, moved on by timers that fire inside the wait.
#include "core/options/utilities.h"
#include "tests/options/optionsfixture.h"

#include <QTimer>

#include <functional>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sys/inotify.h>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

class FakeUtilityView final : public UtilityView {
public:
    void setProgressConvert(int percent) override {
        progress.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void countProcessedFile() override { ++counted; }
    void setScanTimerEnabled(bool on) override { timer.push_back(on); }
    void minimizeWindow() override { ++minimized; }
    void setBusyPointer(bool busy) override { pointer.push_back(busy); }

    std::vector<int> progress;
    std::function<void(int)> onProgress; // runs as the wait shows a value
    int counted = 0;
    std::vector<bool> timer;
    int minimized = 0;
    std::vector<bool> pointer;
};

// Counts how often each watched folder is opened, as the kernel reports it.
class FolderOpenings {
public:
    FolderOpenings() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { EXPECT_GE(fd_, 0) << "no inotify"; }
    ~FolderOpenings() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderOpenings(const FolderOpenings&) = delete;
    FolderOpenings& operator=(const FolderOpenings&) = delete;

    void watch(const std::string& folder) {
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ONLYDIR);
        ASSERT_GE(wd, 0) << folder;
        folders_[wd] = folder;
        counts_[folder] = 0;
    }

    // The openings of every watched folder since the watch began.
    std::map<std::string, int> taken() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len == 0) // the folder itself, not an entry in it
                    ++counts_[folders_.at(event->wd)];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        EXPECT_FALSE(n < 0 && errno != EAGAIN) << "inotify read failed";
        return counts_;
    }

private:
    int fd_;
    std::map<int, std::string> folders_;
    std::map<std::string, int> counts_;
};

class UtilitiesTest : public OptionsFixture {
protected:
    UtilitiesTest() { ctx.services.view = &label; }

    // Runs `f` from the event loop once the wait has started.
    void during(int afterMs, std::function<void()> f) { QTimer::singleShot(afterMs, std::move(f)); }

    FakeUtilityView view;
    FakeStatusView label;
    MainUtilities util{ctx, view};
};

TEST_F(UtilitiesTest, WaitWithNoConversionRunningReturnsAtOnce) {
    util.flgConvert = 0;
    util.nPercent = 40;
    util.WaitForConversion("x.doc");
    EXPECT_TRUE(view.progress.empty());
    EXPECT_EQ(util.nPercent, 0);
    EXPECT_FALSE(util.BIGERROR);
}

TEST_F(UtilitiesTest, WaitFollowsProgressUntilDoneAndCountsTheFile) {
    util.flgConvert = 1;
    during(0, [&] { util.SetConversionProgress(30); });
    // Each value is reported only once the wait has shown the one before.
    view.onProgress = [&](int shown) {
        if (shown == 30) {
            clock.advanceSecs(120); // with progress reported, the time-out does not count
            during(0, [&] { util.SetConversionProgress(70); });
        } else if (shown == 70) {
            during(0, [&] { util.SetConversionProgress(100); });
        }
    };
    util.WaitForConversion("x.doc");
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back(), 0); // the bar goes back to 0
    EXPECT_NE(std::find(view.progress.begin(), view.progress.end(), 70), view.progress.end());
    EXPECT_EQ(view.counted, 1);
    EXPECT_FALSE(util.BIGERROR);
    EXPECT_TRUE(ctx.runLog.lines().empty());
}

TEST_F(UtilitiesTest, WaitReportsAConversionError) {
    util.flgConvert = 1;
    during(0, [&] { util.SetConversionError(53); });
    util.WaitForConversion("/in/x.doc");
    EXPECT_EQ(label.label, "Error: 53");
    EXPECT_EQ(ctx.runLog.lines(), (std::vector<std::string>{"2026-03-14 09:30:00 Error: 53",
                                                            "2026-03-14 09:30:00 ERROR: File NOT created /in/x.doc"}));
    EXPECT_EQ(util.ErrorCode, 0);
    EXPECT_TRUE(util.BIGERROR);
    EXPECT_EQ(view.counted, 0);
}

TEST_F(UtilitiesTest, WaitTimesOutAfter45SecondsWithoutProgress) {
    util.flgConvert = 1;
    during(0, [&] { clock.advanceSecs(45); }); // not yet: more than 45 seconds are needed
    during(20, [&] { clock.advanceSecs(1); });
    util.WaitForConversion("/in/y.doc");
    const std::string text = "ERROR: Time Out... File NOT created /in/y.doc";
    EXPECT_EQ(label.label, text);
    EXPECT_EQ(ctx.runLog.lines(),
              (std::vector<std::string>{"2026-03-14 09:30:46 " + text, "2026-03-14 09:30:46 " + text}));
    EXPECT_TRUE(util.BIGERROR);
}

TEST_F(UtilitiesTest, FileOperations) {
    const std::string src = tmp / "a.txt";
    const std::string to = tmp / "to";
    makeDir(to);
    auto op = [&](const std::string& s, const std::string& t, const char* name, bool noConfirm, bool rename,
                  bool mkdir) { util.ShellFileOperation(s, t, name, false, noConfirm, rename, mkdir, true); };

    writeFile(src, "one");
    op(src, to, "COPY", false, false, false); // into a folder: under its own name
    EXPECT_EQ(readFile(to + "/a.txt"), "one");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Operation Complete");
    EXPECT_EQ(boxes.shown[0].title, "File Operations");
    EXPECT_EQ(boxes.shown[0].icon, Icon::Information);
    EXPECT_EQ(view.pointer, (std::vector<bool>{true, false}));

    writeFile(src, "two");
    op(src, to, "COPY", false, false, false); // would replace without being allowed to: nothing, silently
    EXPECT_EQ(readFile(to + "/a.txt"), "one");
    EXPECT_EQ(boxes.shown.size(), 1u);
    op(src, to, "COPY", true, false, false); // allowed
    EXPECT_EQ(readFile(to + "/a.txt"), "two");
    op(src, to, "COPY", false, true, false); // a free name instead
    EXPECT_EQ(readFile(to + "/a (2).txt"), "two");

    op(src, tmp / "new/b.txt", "MOVE", false, false, true); // the missing folder is made
    EXPECT_EQ(readFile(tmp / "new/b.txt"), "two");
    EXPECT_FALSE(exists(src));
    op(tmp / "new/b.txt", to + "/a.txt", "RENAME", true, false, false); // never replaces
    EXPECT_TRUE(exists(tmp / "new/b.txt"));
    op(tmp / "new/b.txt", tmp / "new/c.txt", "RENAME", false, false, false);
    EXPECT_TRUE(exists(tmp / "new/c.txt"));
    op(tmp / "new/c.txt", "", "DELETE", false, false, false);
    EXPECT_FALSE(exists(tmp / "new/c.txt"));
    EXPECT_EQ(boxes.shown.size(), 6u);

    const size_t pointerCalls = view.pointer.size();
    op(to + "/a.txt", tmp / "x.txt", "SHRED", true, true, true); // not an operation: nothing at all
    op(to, tmp / "y", "COPY", true, true, true);                 // folders are not handled
    EXPECT_TRUE(exists(to + "/a.txt"));
    EXPECT_EQ(boxes.shown.size(), 6u);
    EXPECT_EQ(view.pointer.size(), pointerCalls + 4); // the hourglass came and went each time
}

TEST_F(UtilitiesTest, PersonalFolderIsTheDocumentsFolderWhenItExists) {
    const QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(tmp.path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(tmp / "config"));
    util.GetPersonalFolder();
    EXPECT_EQ(ctx.paths.PersonalFolder, ""); // no such folder: nothing set
    makeDir(tmp / "Documents");
    util.GetPersonalFolder();
    EXPECT_EQ(ctx.paths.PersonalFolder, tmp / "Documents");
    EXPECT_TRUE(boxes.shown.empty());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", xdg);
}

TEST_F(UtilitiesTest, TimerAndWindowShortcuts) {
    util.DisableTimRun();
    EXPECT_EQ(view.timer, std::vector<bool>{false});
    util.MinimizeWindow();
    EXPECT_EQ(view.minimized, 1);

    view.timer.clear();
    ctx.flags.InPass = true;
    util.ResetPassState();
    EXPECT_EQ(view.timer, (std::vector<bool>{false, true}));
    EXPECT_FALSE(ctx.flags.InPass);
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
}

TEST_F(UtilitiesTest, EndMeSavesTheSettingsAndEnds) {
    bool ended = false;
    util.endProgram = [&] {
        ended = true;
        EXPECT_EQ(settingsFile(), lineOf(ctx.settings)); // saved first
    };
    util.ENDMe();
    EXPECT_TRUE(ended);
}

TEST_F(UtilitiesTest, NothingStoredMeansNothingIsCalled) {
    util.CallStoredObject(); // no object: no effect, no crash
    int calls = 0;
    util.storedObject = [&] { ++calls; };
    util.CallStoredObject();
    EXPECT_EQ(calls, 1);
}

TEST_F(UtilitiesTest, ProcessDirOpensEachFolderOnceAndFollowsNoLink) {
    MainUtilities::ProcessDir(tmp / "missing");
    writeFile(tmp / "file", "x");
    MainUtilities::ProcessDir(tmp / "file");

    // A tree with a link back up to its top and a link to a folder outside it.
    std::filesystem::create_directories(tmp / "tree/a/b");
    writeFile(tmp / "tree/a/b/f", "x");
    makeDir(tmp / "elsewhere");
    writeFile(tmp / "elsewhere/kept", "x");
    std::filesystem::create_directory_symlink(tmp / "tree", tmp / "tree/a/b/loop");
    std::filesystem::create_directory_symlink(tmp / "elsewhere", tmp / "tree/away");

    FolderOpenings openings;
    for (const char* folder : {"tree", "tree/a", "tree/a/b", "elsewhere"})
        openings.watch(tmp / folder);
    MainUtilities::ProcessDir(tmp / "tree");
    const std::map<std::string, int> expected{
        {tmp / "tree", 1}, {tmp / "tree/a", 1}, {tmp / "tree/a/b", 1}, {tmp / "elsewhere", 0}};
    EXPECT_EQ(openings.taken(), expected);
}

TEST_F(UtilitiesTest, ElapsedTimeTexts) {
    using T = std::array<std::string, 3>;
    EXPECT_EQ(MainUtilities::elapsedTimeTexts(0), (T{"00", "00", "00"}));
    EXPECT_EQ(MainUtilities::elapsedTimeTexts(3725), (T{"01", "02", "05"}));
    EXPECT_EQ(MainUtilities::elapsedTimeTexts(36000 + 600 + 10), (T{"10", "10", "10"}));
    EXPECT_EQ(MainUtilities::elapsedTimeTexts(-5), (T{"00", "00", "00"}));
    util.FormatElapsedTime(); // keeps nothing
}

TEST_F(UtilitiesTest, CheckForTempFiles) {
    EXPECT_FALSE(MainUtilities::CheckForTempFiles(tmp / "gone.tmp"));
    writeFile(tmp / ".hidden.tmp", "x");
    EXPECT_TRUE(MainUtilities::CheckForTempFiles(tmp / ".hidden.tmp"));
}

} // namespace
