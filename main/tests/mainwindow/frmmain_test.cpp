// The main window in-process, with fake services.
#include "core/config/daylog.h"
#include "core/files/keypool.h"
#include "core/scan/scanpass.h"
#include "gui/main/frmmain.h"
#include "gui/main/mainwindowtexts.h"
#include "gui/main/numericedit.h"
#include "platform/fakes/fakes.h"
#include "platform/fakes/faketray.h"
#include "platform/twips.h"
#include "testing/captionfit.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"
#include "tests/support/seed.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvex;
using namespace orvex::test;

namespace {

// Each test gets a fresh fixture, with ctx, clock, env, boxes and launcher coming from
// FakeServices. The window is not built until a test calls load() or builds one itself, so a test
// can change the environment first, as the empty ProgramFiles test does.
struct MainWindowTest : FakeServices, ::testing::Test {
    MainWindowTest() {
        // The fixed clock gives every logged line the same stamp, which the tests compare whole
        // against the run log.
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        // ALLUSERSPROFILE points at the temporary folder, so dataFolder() and the settings file
        // are made under it. An empty ProgramFiles ends the start-up, as the last test shows.
        env.set({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path()});
        env.setProgramFolder(dir.path());
    }

    TempDir dir;
    FakeTray tray;
    DayLog dayLog{ctx};
    // The window is held by pointer so that a test can reset it and build another on the same fake
    // services.
    std::unique_ptr<frmMain> window;
    // Counts calls to the endProgram hook that load() installs. The exit paths bump it instead of
    // ending the test process.
    int ended = 0;

    // Routes the context's log writes to this fixture's DayLog, so a start really writes the day's
    // log file, which the close-box test checks for.
    void SetUp() override { ctx.services.logWriter = &dayLog; }

    std::string dataFolder() const { return dir.path() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"; }

    // Writes a settings file before start-up, with all four folders made.
    void seedSettings(bool runAtStartup, bool runNormal) {
        // With all four folders present, Form_Load finds the settings complete. runAtStartup
        // decides whether the scan timer is armed, and runNormal decides whether the start-up tick
        // shows the window or sends it to the tray.
        seedConfiguredDataFolder(dir.path(), dataFolder(), runAtStartup, runNormal);
    }

    // The endProgram hook is set before Form_Load, so any exit reached while loading is counted,
    // not carried out.
    frmMain& load() {
        window = std::make_unique<frmMain>(ctx, tray);
        window->endProgram = [this] { ++ended; };
        EXPECT_EQ(window->Form_Load(), frmMain::LoadResult::Loaded);
        return *window;
    }

    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
};

} // namespace

// Nothing is seeded, so this is a first run: Form_Load writes a settings record of blanks and
// #FALSE# values, and logs its four lines in order.
TEST_F(MainWindowTest, FirstRunShowsTheMissingFolderTextsAndLogsFourLines) {
    frmMain& w = load();
    EXPECT_EQ(label("Label2").toStdString(), text::kFolderParametersMissingTwoBlanks);
    EXPECT_EQ(w.windowTitle().toStdString(), text::kMainCaption);
    EXPECT_EQ(w.panel1(), "Orvex Folder = ");
    EXPECT_EQ(w.size(), QSize(twipsToPixels(11655), twipsToPixels(6780)));
    EXPECT_TRUE(captionsFit(&w)); // the missing-folder texts included
    EXPECT_EQ(readFile(dataFolder() + "/Orvex.cfg"),
              "\"\",#FALSE#,\"\",\"\",#FALSE#,0,0,0,0,\"\",0,#FALSE#,\"\",#FALSE#,#FALSE#\r\n");
    const std::string stamp = "2026-05-04 10:00:00 ";
    EXPECT_EQ(ctx.runLog.lines(),
              (std::vector<std::string>{stamp + "Loading", stamp + text::kFoldersMissing,
                                        stamp + text::kFolderParametersMissingTwoBlanks, stamp + "Loaded"}));
    // The timer stays off because the folders are missing.
    EXPECT_FALSE(w.scanPass().timRun().enabled());
    EXPECT_EQ(w.intervalEditor()->text(), "0");
    EXPECT_TRUE(tray.added);
    EXPECT_EQ(tray.tip.size(), 63u);
    EXPECT_TRUE(isDirectory(dataFolder() + "/Daily Activity Logs"));
    EXPECT_FALSE(ctx.flags.FormLoading);
    // The mnmax item stays checked until timMax_Timer has decided between showing the window and
    // sending it to the tray.
    EXPECT_TRUE(w.action("mnmax")->isChecked()); // left to the start-up tick

    // The start-up tick: RunNormalAtStartup is off, so the window goes to the tray.
    w.timMax_Timer();
    EXPECT_FALSE(w.action("mnmax")->isChecked());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, AStartUpStepThatFailsIsLoggedAndTheNextStepsRun) {
    // On the first run the folders are missing, so start-up takes the program out of the login start; that
    // step fails here.
    struct Case {
        const char* label;
        std::function<void()> fail;
        std::string logged;
    };
    const Case cases[] = {
        {"a standard exception", [] { throw std::runtime_error("autostart entry locked"); },
         std::string(text::kUnexpectedStepError) + "autostart entry locked"},
        {"anything else thrown", [] { throw 7; }, text::kUnexpectedStepError},
    };
    // The fixture's window is reset before each case, so only one window at a time is bound to the
    // tray.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        window.reset();
        // The log length before this load marks where this case's lines begin, so only its own
        // lines are compared.
        const auto before = static_cast<std::ptrdiff_t>(ctx.runLog.size());
        window = std::make_unique<frmMain>(ctx, tray);
        window->removeFromStartup = c.fail;
        EXPECT_EQ(window->Form_Load(), frmMain::LoadResult::Loaded);
        const std::string stamp = "2026-05-04 10:00:00 ";
        // The failing step's line sits between the folder texts and "Loaded", which shows that
        // start-up went on past it. For a non-standard throw, only the fixed prefix text is
        // logged.
        EXPECT_EQ(std::vector<std::string>(ctx.runLog.lines().begin() + before, ctx.runLog.lines().end()),
                  (std::vector<std::string>{stamp + "Loading", stamp + text::kFoldersMissing,
                                            stamp + text::kFolderParametersMissingTwoBlanks, stamp + c.logged,
                                            stamp + "Loaded"}));
        EXPECT_FALSE(ctx.flags.FormLoading);
    }
}

// With complete settings and runAtStartup on, the timer is armed at an interval of 65535. The tick
// then shows the window (runNormal) and runs a pass, which clears FirstTick.
TEST_F(MainWindowTest, StartupWithFoldersArmsTheTimerAndTheTickRunsThePass) {
    seedSettings(/*runAtStartup=*/true, /*runNormal=*/true);
    frmMain& w = load();
    EXPECT_TRUE(w.scanPass().timRun().enabled());
    EXPECT_EQ(w.scanPass().timRun().interval(), 65535);
    EXPECT_EQ(w.pathBox(1)->text().toStdString(), dir / "src");
    EXPECT_EQ(w.pathBox(4)->text().toStdString(), dir / "rej");
    EXPECT_EQ(w.panel1(), "Orvex Folder = " + (dir / "src"));
    EXPECT_TRUE(w.action("mnuStartOnLoad")->isChecked());
    w.timMax_Timer();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.action("mnmax")->isChecked());
    EXPECT_FALSE(w.scanPass().FirstTick); // the pass ran
    EXPECT_TRUE(captionsFit(&w));
}

// Left-up and double-click both restore the window. Right-up shows the tray menu, and the fake
// picks the queued item, so Edit Preferences brings the window back from 300x200 to its twip size.
TEST_F(MainWindowTest, TrayEvents) {
    seedSettings(true, true);
    frmMain& w = load();
    w.minimizeToTray();
    EXPECT_FALSE(w.isVisible());
    tray.fire(kTrayLeftUp);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    w.minimizeToTray();
    tray.fire(kTrayLeftDoubleClick);
    EXPECT_TRUE(w.isVisible());

    w.resize(300, 200);
    boxes.pickMenuItem(text::kMenuEditPreferences);
    tray.fire(kTrayRightUp);
    EXPECT_EQ(boxes.menusShown, std::vector<std::string>{text::kMenuSysTray});
    EXPECT_EQ(w.size(), QSize(twipsToPixels(11655), twipsToPixels(6780)));
    EXPECT_TRUE(captionsFit(&w)); // the missing-folder texts included
    EXPECT_EQ(ended, 0);

    // An unknown tray code changes nothing.
    tray.fire(999); // any other code: nothing
    EXPECT_EQ(ended, 0);

    // Picking Exit from the tray menu runs the exit steps: endProgram once, the tray icon removed,
    // EndRequested set and the timer stopped.
    boxes.pickMenuItem(text::kMenuExit);
    tray.fire(kTrayRightUp);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(w.exitStepsDone());
    EXPECT_FALSE(tray.added);
    EXPECT_TRUE(ctx.flags.EndRequested);
    EXPECT_FALSE(w.scanPass().timRun().enabled());
}

// A close is never accepted. While the timer runs, the window is hidden without a message box.
// With the timer off, it stays visible and the kWillNotMinimize box is shown once.
TEST_F(MainWindowTest, CloseBoxHidesWhileScanningAndStaysOtherwise) {
    seedSettings(true, true);
    frmMain& w = load();
    ASSERT_TRUE(w.scanPass().timRun().enabled());
    QCloseEvent first;
    QApplication::sendEvent(&w, &first);
    EXPECT_FALSE(first.isAccepted());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(exists(dayLog.LogFilePath)); // the day's log was written

    w.restoreWindow();
    w.scanPass().timRun().setEnabled(false);
    QCloseEvent second;
    QApplication::sendEvent(&w, &second);
    EXPECT_FALSE(second.isAccepted());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kWillNotMinimize);
    EXPECT_EQ(boxes.shown[0].title, "Pellmark Folvance");
    EXPECT_EQ(ended, 0);
}

// The three exit entry points are called in turn, yet the backup, the database close, endProgram
// and the tray removal each happen once. KillOrvex.exe is looked for in the program folder that
// env.setProgramFolder set.
TEST_F(MainWindowTest, ExitStepsRunOnceAndStartKillOrvex) {
    seedSettings(true, true);
    writeFile(dir / "KillOrvex.exe", "#!/bin/sh\n");
    int backups = 0, closes = 0;
    frmMain& w = load();
    w.onCloseConfigBackup = [&] { ++backups; };
    w.closePasswordDatabase = [&] { ++closes; };
    // Seeds the shared key pool with pending work, so the exit has to drop the held keys and stop
    // the workers.
    aes::KeyPool::shared().expect("the active password", 40); // as in the middle of a pass
    w.cmdExit_Click();
    w.exitProgram();
    w.mPopExit_Click();
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(launcher.started, std::vector<std::string>{dir / "KillOrvex.exe"});
    EXPECT_EQ(tray.removeCount, 1);
    EXPECT_EQ(aes::KeyPool::shared().keysHeld(), 0u) << "no key derived ahead outlives the exit";
    EXPECT_EQ(aes::KeyPool::shared().workersRunning(), 0u);
}

// ApplyConfiguration rereads ctx.settings. With the reject folder cleared, the timer is disabled
// despite RunAtStartup, and 2 * 65535 is kept as the interval, 131070.
TEST_F(MainWindowTest, ApplyConfigurationFollowsTheRestoredSettings) {
    seedSettings(true, true);
    frmMain& w = load();
    ASSERT_TRUE(w.scanPass().timRun().enabled());

    // A restored record with logging off, subfolders on and no reject folder.
    ctx.settings.RejectFolder.clear();
    ctx.settings.LoggingOff = true;
    ctx.settings.IncludeSubfolders = true;
    ctx.settings.ScanInterval = 2 * 65535;
    w.ApplyConfiguration();
    EXPECT_FALSE(w.scanPass().timRun().enabled());
    EXPECT_EQ(w.scanPass().timRun().interval(), 131070);
    EXPECT_TRUE(w.action("mnLogOffOn")->isChecked());
    EXPECT_TRUE(w.includeSubfolders()->isChecked());
    EXPECT_EQ(label("Label2").toStdString(), text::kFolderParametersMissingTwoBlanks);
    EXPECT_EQ(w.pathBox(4)->text(), QString());

    // All four set again and RunAtStartup on: the timer runs, whatever it did before.
    ctx.settings.RejectFolder = dir / "rej";
    // Setting the reject folder again makes all four folders present, and the timer is re-enabled.
    w.ApplyConfiguration();
    EXPECT_TRUE(w.scanPass().timRun().enabled());
    EXPECT_FALSE(ctx.flags.FormLoading);
}

// Each click toggles the txtDebug box and switches the window height between 9600 and 6780 twips.
TEST_F(MainWindowTest, ViewCurrentLogTogglesTheBox) {
    frmMain& w = load();
    auto* box = w.findChild<QWidget*>("txtDebug");
    EXPECT_TRUE(box->isHidden());
    w.mnviewCL_Click();
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(w.height(), twipsToPixels(9600));
    w.mnviewCL_Click();
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(w.height(), twipsToPixels(6780));
}

// An empty ProgramFiles makes Form_Load return EndSilently before any window, tray icon or
// settings file exists.
TEST_F(MainWindowTest, EmptyProgramFilesEndsBeforeAnyWindow) {
    env.set({"ProgramFiles=", "ALLUSERSPROFILE=" + dir.path()});
    window = std::make_unique<frmMain>(ctx, tray);
    EXPECT_EQ(window->Form_Load(), frmMain::LoadResult::EndSilently);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tray.added);
    EXPECT_FALSE(exists(dataFolder() + "/Orvex.cfg"));
}
