// The main window's menus and editor, driven the way the operator drives them, down to the files.
#include "core/config/daylog.h"
#include "core/options/optiontexts.h"
#include "core/passwords/passwordstore.h"
#include "core/passwords/passwordtexts.h"
#include "core/scan/scanpass.h"
#include "gui/main/frmmain.h"
#include "gui/main/numericedit.h"
#include "gui/passwords/passwordwindow.h"
#include "platform/fakes/fakes.h"
#include "platform/fakes/faketray.h"
#include "platform/registry.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// Members are built in the order declared, so `dir` must come before `registry`: building the
// registry calls `startedEnvironment`, which reads `dir.path()` together with the clock and
// environment of the `FakeServices` base.
struct CommandsTest : FakeServices, ::testing::Test {
    TempDir dir;
    FakeTray tray;
    DayLog dayLog{ctx};
    FileRegistry registry{startedEnvironment()}; // reads the environment as it is built
    PasswordStore store{ctx};
    PasswordWindow passwords{ctx, store};
    // Held by pointer so it can be built in `SetUp`, after the data folder is seeded, and
    // destroyed first in `TearDown`, before the run log is checked.
    std::unique_ptr<frmMain> window;

    // The start time and environment, set before the registry reads them.
    const Environment& startedEnvironment() {
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        // `XDG_CONFIG_HOME` points into the temporary folder, so the autostart entry lands at
        // `dir/config/autostart` and is removed with it.
        env.set({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path(), "XDG_CONFIG_HOME=" + (dir / "config")});
        // The space and the dollar sign test quoting: the autostart test expects the Exec line in
        // quotes, with the `$` preceded by two backslashes.
        env.setProgramFolder(dir / "prog dir $x");
        return env;
    }

    std::string data() const { return dir.path() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"; }
    std::string db() const { return data() + "/ZIVavevazud.mdb"; }
    // Reads the file again on every call, so each check sees what the last command wrote to disk.
    std::string cfg() const { return readFile(data() + "/Orvex.cfg"); }

    void SetUp() override {
        // Set before the window is built, so anything logged while loading goes through `dayLog`.
        ctx.services.logWriter = &dayLog;
        seedConfiguredDataFolder(dir.path(), data(), /*runAtStartup=*/true, /*runNormalAtStartup=*/true);
        // One password, `pw-one`, stored as active (1); the restore and lookup tests read it back.
        seedPasswordDb(db(), {{"pw-one", 1}});

        window = std::make_unique<frmMain>(ctx, tray);
        // A command that would end the program only calls this empty lambda, so the test process
        // keeps running.
        window->endProgram = [] {};
        window->connectCommands(registry, store, passwords);
        ASSERT_EQ(window->Form_Load(), frmMain::LoadResult::Loaded);
        // Boxes shown while loading are dropped, so each test counts only the boxes its own
        // commands raise.
        boxes.clear();
    }

    void TearDown() override {
        window.reset();
        // The seeded password begins with `pw-`, so any line containing it means the password text
        // reached the run log.
        for (const auto& line : ctx.runLog.lines())
            EXPECT_EQ(line.find("pw-"), std::string::npos) << line;
    }

    // Triggers a menu item as a click does: the item flips its own mark first.
    void click(const char* name) { window->action(name)->trigger(); }
};

} // namespace

TEST_F(CommandsTest, OverwriteOptionAskedAndSaved) {
    ASSERT_FALSE(window->action("mnOW")->isChecked());
    boxes.answer(Answer::No);
    // The click flips the mark first, and the No answer flips it back.
    click("mnOW");
    EXPECT_FALSE(window->action("mnOW")->isChecked());
    EXPECT_FALSE(ctx.settings.OverwriteFiles);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, text::kOverwriteOptionsTitle);

    boxes.answer(Answer::Yes);
    click("mnOW");
    EXPECT_TRUE(window->action("mnOW")->isChecked());
    EXPECT_NE(cfg().find("#TRUE#,#FALSE#\r\n"), std::string::npos); // fields 14 and 15

    click("mnOW"); // off: no question
    // Still two boxes in all: switching the option off asks nothing.
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_FALSE(ctx.settings.OverwriteFiles);
}

TEST_F(CommandsTest, CheckBoxAndIntervalEditorSaveAtOnce) {
    window->includeSubfolders()->click();
    EXPECT_TRUE(ctx.settings.IncludeSubfolders);
    // The subfolder flag is the field right after the first comma of the saved file.
    EXPECT_EQ(cfg().substr(cfg().find(",") + 1, 6), "#TRUE#");

    // One step takes the editor from 1 to 2, and the timer interval becomes 2 × 65535 = 131070.
    window->intervalEditor()->stepBy(1);
    EXPECT_EQ(window->intervalEditor()->text(), "2");
    EXPECT_EQ(window->scanPass().timRun().interval(), 131070);
    EXPECT_NE(cfg().find(",131070,"), std::string::npos);
    EXPECT_TRUE(window->scanPass().timRun().enabled()); // the interval does not switch the timer
}

TEST_F(CommandsTest, IntervalEditorTakesTheNextDigitAfterPuttingOneBack) {
    NumericEdit* editor = window->intervalEditor();
    const auto key = [editor](Qt::Key k, const char* text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(editor, &release);
    };
    editor->selectAll();
    key(Qt::Key_Backspace, ""); // emptied: the editor puts 1 back
    EXPECT_EQ(editor->text(), "1");
    key(Qt::Key_5, "5"); // replaces the 1
    EXPECT_EQ(editor->text(), "5");
    key(Qt::Key_2, "2"); // typed on
    EXPECT_EQ(editor->text(), "52");
    // Each unit in the editor is 65535 of the timer's units: 52 × 65535 = 3407820.
    EXPECT_EQ(window->scanPass().timRun().interval(), 52 * 65535);
}

TEST_F(CommandsTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
    // Lies under the `XDG_CONFIG_HOME` set in `startedEnvironment`.
    const std::string entry = dir / "config/autostart/Varn-Orvex.desktop";
    click("mnAddtoStartup");
    ASSERT_TRUE(exists(entry));
    EXPECT_NE(readFile(entry).find("Exec=\"" + (dir / "prog dir \\\\$x") + "/Orvex\""), std::string::npos)
        << readFile(entry);
    EXPECT_EQ(boxes.texts().back(), text::kAddedToStartup);

    click("mnuRemoveFromStartup");
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(boxes.texts().back(), text::kRemovedFromStartup);
}

TEST_F(CommandsTest, BackupThenRestoreReappliesTheSettings) {
    click("mnBackup");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{text::kConfigBackedUp, text::kPasswordBackedUp}));
    // The backup copy of the password database is readable and writable by its owner only.
    EXPECT_EQ(modeOf(data() + "/Config Backup/ZIVavevazud.mdb"), 0600u);

    boxes.answer(Answer::Yes);
    click("mnOW"); // changes the live settings after the backup
    ASSERT_TRUE(ctx.settings.OverwriteFiles);

    boxes.clear();
    // The restore brings back the settings saved at the backup, so the later Yes is undone.
    click("mnuNBU");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kConfigRestored});
    EXPECT_FALSE(ctx.settings.OverwriteFiles);
    EXPECT_FALSE(window->action("mnOW")->isChecked()); // re-applied to the window
}

TEST_F(CommandsTest, PasswordRestoreWhileTheDatabaseIsOpenReloadsThePassword) {
    click("mnBackup");
    window->action("mnuPasswords")->trigger(); // the operator has the editor open: the database is held
    ASSERT_TRUE(passwords.IsFormLoaded());
    // Made after the backup, so only the restore can make the password active again.
    ASSERT_EQ(sqlite(db(), "UPDATE EncDecPasswords SET Active = 0;").exitCode, 0);

    boxes.clear();
    click("mnuPassNormal");
    EXPECT_EQ(boxes.texts()[0], text::kPasswordRestored);
    EXPECT_EQ(ctx.CurrentPassword, "pw-one");
    EXPECT_FALSE(passwords.IsFormLoaded()); // the lookup closed the editor
    // The row is active again, as it was when the backup was taken.
    EXPECT_EQ(sqlite(db(), "SELECT Password, Active FROM EncDecPasswords;").out, "pw-one|1\n");
}

TEST_F(CommandsTest, ViewCurrentPasswordWithoutAnActivePasswordStopsTheTimer) {
    ASSERT_EQ(sqlite(db(), "UPDATE EncDecPasswords SET Active = 0;").exitCode, 0);
    ASSERT_TRUE(window->scanPass().timRun().enabled());
    click("mnuCurrentPass");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kNoActivePasswordBox});
    // The status line repeats the box text with a period added.
    EXPECT_EQ(window->label2(), std::string(text::kNoActivePasswordBox) + ".");
    EXPECT_FALSE(window->scanPass().timRun().enabled());
}
