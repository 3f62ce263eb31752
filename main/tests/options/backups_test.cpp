// Backups of the settings file and the password database, and the restores from them, on a real data
// folder; the sqlite3 command reads what ends up in the database files.
#include "core/base/datafoldertexts.h"
#include "core/config/settingsfile.h"
#include "core/options/backups.h"
#include "core/options/optiontexts.h"
#include "core/passwords/passwordstore.h"
#include "tests/options/optionsfixture.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <filesystem>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::test;

namespace {

class BackupTest : public OptionsFixture {
protected:
    BackupTest() {
        settings = data + "/Orvex.cfg";
        db = data + "/ZIVavevazud.mdb";
        backup = data + "/Config Backup";
        lastBackup = data + "/Last Config Backup";
        ctx.settings.SourceFolder = "/live/src";
        ctx.settings.ScanInterval = 65535;
    }

    // The rows as the sqlite3 command lists them.
    std::string rowsOf(const std::string& path) {
        return sqlite(path, "SELECT Password || '|' || Active FROM EncDecPasswords ORDER BY rowid;").out;
    }
    // A settings file for a backup folder, with a source folder of its own.
    void makeSettingsBackup(const std::string& folder, const std::string& source) {
        Settings s;
        s.SourceFolder = source;
        s.ScanInterval = 131070;
        s.RunAtStartup = true;
        std::filesystem::create_directories(folder);
        writeFile(folder + "/Orvex.cfg", lineOf(s));
    }

    std::string settings, db, backup, lastBackup;
};

// ---- The manual and the exit backup ----

TEST_F(BackupTest, ManualBackupCopiesBothFilesAndSaysSo) {
    saveNow();
    seedPasswordDb(db, {{"alpha", 1}});
    BackupConfig(ctx);
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Current config file is backed up.", "Password file is backed up."}));
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.title, text::kProductName);
        EXPECT_EQ(box.buttons, Buttons::Ok);
        EXPECT_EQ(box.icon, Icon::None);
    }
    EXPECT_EQ(readFile(backup + "/Orvex.cfg"), readFile(settings));
    EXPECT_EQ(rowsOf(backup + "/ZIVavevazud.mdb"), "alpha|1\n");
    EXPECT_EQ(modeOf(backup + "/ZIVavevazud.mdb"), 0600u);
    EXPECT_EQ(modeOf(backup), 0700u);

    // A second backup replaces the copies.
    seedPasswordDb(data + "/new.mdb", {{"beta", 1}});
    std::filesystem::rename(data + "/new.mdb", db);
    boxes.clear();
    BackupConfig(ctx);
    EXPECT_EQ(rowsOf(backup + "/ZIVavevazud.mdb"), "beta|1\n");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(BackupTest, ManualBackupSkipsAMissingFileSilently) {
    saveNow(); // no password database
    BackupConfig(ctx);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kConfigBackedUp});
    EXPECT_FALSE(exists(backup + "/ZIVavevazud.mdb"));

    std::filesystem::remove(settings);
    seedPasswordDb(db, {{"alpha", 0}});
    boxes.clear();
    BackupConfig(ctx);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kPasswordBackedUp});
}

TEST_F(BackupTest, ManualBackupReportsACopyThatFailed) {
    saveNow();
    seedPasswordDb(db, {{"alpha", 1}});
    // Something that is not a file stands where each copy should go.
    std::filesystem::create_directories(backup + "/Orvex.cfg/x");
    std::filesystem::create_directories(backup + "/ZIVavevazud.mdb/x");
    BackupConfig(ctx);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Configruation file has NOT been saveed to the backup folder.",
                                                       "Password file has NOT been saveed to the backup folder."}));
}

TEST_F(BackupTest, ExitBackupRemakesItsFolderAndShowsNothing) {
    saveNow();
    seedPasswordDb(db, {{"alpha", 1}, {"beta", 0}});
    ASSERT_EQ(::chmod(db.c_str(), 0644), 0); // even then the copy is private
    OnCloseConfigBackup(ctx);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(readFile(lastBackup + "/Orvex.cfg"), readFile(settings));
    EXPECT_EQ(rowsOf(lastBackup + "/ZIVavevazud.mdb"), "alpha|1\nbeta|0\n");
    EXPECT_EQ(modeOf(lastBackup + "/ZIVavevazud.mdb"), 0600u);

    std::filesystem::remove_all(lastBackup);
    OnCloseConfigBackup(ctx);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(exists(lastBackup + "/Orvex.cfg"));
    EXPECT_TRUE(exists(lastBackup + "/ZIVavevazud.mdb"));

    // With nothing to copy and nowhere to put it, it still says nothing.
    std::filesystem::remove(settings);
    std::filesystem::remove(db);
    std::filesystem::remove_all(lastBackup);
    writeFile(lastBackup, "a file in the way");
    OnCloseConfigBackup(ctx);
    EXPECT_TRUE(boxes.shown.empty());
}

// A damaged data file (an emptied database, a garbled settings file) never replaces its last good backup,
// neither at exit nor from the menu; one log line says why, and the manual backup says it was not saved.
TEST_F(BackupTest, ADamagedFileNeverReplacesItsBackup) {
    saveNow();
    seedPasswordDb(db, {{"alpha", 1}});
    OnCloseConfigBackup(ctx);
    BackupConfig(ctx);
    const std::string goodSettings = readFile(settings);
    writeFile(settings, "\"garbled");
    writeFile(db, "");
    boxes.clear();
    ctx.runLog = RunLog();

    OnCloseConfigBackup(ctx);
    BackupConfig(ctx);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Configruation file has NOT been saveed to the backup folder.",
                                                       "Password file has NOT been saveed to the backup folder."}));
    for (const auto& folder : {lastBackup, backup}) {
        EXPECT_EQ(readFile(folder + "/Orvex.cfg"), goodSettings);
        EXPECT_EQ(rowsOf(folder + "/ZIVavevazud.mdb"), "alpha|1\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary is left";
    }
    const std::string stamp = "2026-03-14 09:30:00 ";
    EXPECT_EQ(ctx.runLog.lines(),
              (std::vector<std::string>{stamp + text::kSettingsNotBackedUpUnusable + lastBackup + "/Orvex.cfg",
                                        stamp + text::kDatabaseNotBackedUpUnusable + lastBackup + "/ZIVavevazud.mdb",
                                        stamp + text::kSettingsNotBackedUpUnusable + backup + "/Orvex.cfg",
                                        stamp + text::kDatabaseNotBackedUpUnusable + backup + "/ZIVavevazud.mdb"}));

    // Settings that took the place of an unreadable file are not backed up at exit either: not in the run
    // that kept that file aside, nor in a later run while it lies beside the settings file.
    saveNow(); // keeps the garbled file as Orvex.cfg.unreadable
    ASSERT_TRUE(ctx.flags.unreadableSettingsKept);
    const std::string keptWhile = stamp + text::kSettingsBackupKeptWhileUnreadable + settings + ".unreadable" +
                                  text::kSettingsBackupKeptUntilRemoved + lastBackup + "/Orvex.cfg";
    for (const bool thisRun : {true, false}) {
        ctx.flags.unreadableSettingsKept = thisRun;
        OnCloseConfigBackup(ctx);
        EXPECT_EQ(readFile(lastBackup + "/Orvex.cfg"), goodSettings);
        EXPECT_EQ(ctx.runLog.lines()[ctx.runLog.size() - 2], keptWhile);
    }
    // A numbered one counts too; other names beside it do not.
    std::filesystem::rename(settings + ".unreadable", settings + ".unreadable.2");
    writeFile(settings + ".unreadable.old", "x");
    OnCloseConfigBackup(ctx);
    EXPECT_EQ(readFile(lastBackup + "/Orvex.cfg"), goodSettings);
    EXPECT_EQ(ctx.runLog.lines()[ctx.runLog.size() - 2], stamp + text::kSettingsBackupKeptWhileUnreadable + settings +
                                                             ".unreadable.2" + text::kSettingsBackupKeptUntilRemoved +
                                                             lastBackup + "/Orvex.cfg");
    // Removed by the operator during the run that kept it: that run's settings are still not a backup.
    std::filesystem::remove(settings + ".unreadable.2");
    ctx.flags.unreadableSettingsKept = true;
    OnCloseConfigBackup(ctx);
    EXPECT_EQ(readFile(lastBackup + "/Orvex.cfg"), goodSettings);
    EXPECT_EQ(ctx.runLog.lines()[ctx.runLog.size() - 2], stamp + text::kSettingsBackupKept + lastBackup + "/Orvex.cfg");
    // The next run, with the file gone, backs the settings up again.
    ctx.flags.unreadableSettingsKept = false;
    OnCloseConfigBackup(ctx);
    EXPECT_EQ(readFile(lastBackup + "/Orvex.cfg"), readFile(settings));
}

// ---- Settings restores ----

class SettingsRestoreTest : public BackupTest {
protected:
    BackupCommands commands{ctx, {[this] { ++applied; }, nullptr, nullptr}};
    int applied = 0;
};

TEST_F(SettingsRestoreTest, EachRestoreCopiesItsBackupThenReloadsAndReapplies) {
    struct Case {
        void (BackupCommands::*command)();
        std::string folder;
    };
    const Case cases[] = {{&BackupCommands::mnONLBackup_Click, lastBackup}, {&BackupCommands::mnuNBU_Click, backup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        saveNow();
        makeSettingsBackup(c.folder, "/from/" + c.folder);
        boxes.clear();
        applied = 0;
        const std::string live = readFile(settings);
        (commands.*c.command)();
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Configruation file has been restored from backup."});
        EXPECT_EQ(readFile(settings + ".before-restore"), live) << "the live file before the latest restore is kept";
        EXPECT_FALSE(exists(settings + ".before-restore.2")) << "one kept file, not one per restore";
        EXPECT_EQ(readFile(settings), readFile(c.folder + "/Orvex.cfg"));
        EXPECT_EQ(ctx.settings.SourceFolder, "/from/" + c.folder); // reloaded
        EXPECT_TRUE(ctx.settings.RunAtStartup);
        EXPECT_EQ(applied, 1); // and re-applied
        ctx.settings.SourceFolder = "/live/src";
    }
}

TEST_F(SettingsRestoreTest, AMissingBackupCopiesAndSaysNothingButStillReapplies) {
    saveNow();
    const std::string before = readFile(settings);
    commands.mnuNBU_Click();
    commands.mnONLBackup_Click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(readFile(settings), before);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(ctx.settings.SourceFolder, "/live/src");

    // A backup folder without the settings file is the same.
    std::filesystem::create_directories(backup);
    commands.mnuNBU_Click();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SettingsRestoreTest, ABackupThatDoesNotReadIsNotPutOverTheLiveFile) {
    saveNow();
    const std::string before = readFile(settings);
    std::filesystem::create_directories(backup);
    std::filesystem::create_directories(lastBackup);
    writeFile(backup + "/Orvex.cfg", "\"/cut/short\",#TRUE#\r\n");
    writeFile(lastBackup + "/Orvex.cfg", std::string("\0\0garbage", 9));

    commands.mnuNBU_Click();
    commands.mnONLBackup_Click();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Configuration file has NOT been restored from backup.",
                                                       "Configruation file has NOT been restored from backup."}));
    EXPECT_EQ(readFile(settings), before);
    EXPECT_EQ(ctx.settings.SourceFolder, "/live/src");
    EXPECT_EQ(applied, 2);
}

// ---- Password restores ----

class PasswordRestoreTest : public BackupTest {
protected:
    PasswordRestoreTest() {
        seedPasswordDb(db, {{"live-one", 1}});
        store.setCommandTimeoutMs(200);
    }

    // The program's store holds the live database open, as it does after a lookup.
    void holdOpen() {
        ASSERT_TRUE(store.OpenPasswordDatabase());
        ASSERT_TRUE(store.PasswordConnection.isOpen());
    }

    PasswordStore store{ctx};
    std::vector<std::string> steps;
    BackupCommands commands{ctx,
                            {nullptr,
                             [this] {
                                 steps.push_back("close:" + rowsOf(db));
                                 store.close();
                             },
                             [this] {
                                 steps.push_back("reload");
                                 ctx.CurrentPassword.clear();
                                 store.FindCurrentPassword();
                             }}};
};

TEST_F(PasswordRestoreTest, RestoresWhileTheProgramHoldsTheDatabaseOpen) {
    struct Case {
        void (BackupCommands::*command)();
        std::string folder;
    };
    const Case cases[] = {{&BackupCommands::mnuRPassOn_Click, lastBackup},
                          {&BackupCommands::mnuPassNormal_Click, backup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directories(c.folder);
        seedPasswordDb(c.folder + "/ZIVavevazud.mdb", {{"old", 0}, {"from " + c.folder, 1}});
        holdOpen();
        // A journal left by a crash must not be applied to the restored file.
        writeFile(db + "-journal", "stale journal");
        boxes.clear();
        steps.clear();

        (commands.*c.command)();

        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Password file has been restored from backup."});
        // The connection was closed before the file was replaced, and the reload came after.
        EXPECT_EQ(steps, (std::vector<std::string>{"close:live-one|1\n", "reload"}));
        EXPECT_EQ(rowsOf(db), "old|0\nfrom " + c.folder + "|1\n");
        EXPECT_EQ(modeOf(db), 0600u);
        EXPECT_FALSE(exists(db + "-journal"));
        EXPECT_EQ(ctx.CurrentPassword, "from " + c.folder);
        // The database is usable afterwards, through the program and through the sqlite3 command.
        EXPECT_TRUE(store.SavePasswordRecord("new", false));
        EXPECT_EQ(sqlite(db, "PRAGMA integrity_check;").out, "ok\n");

        // Put the live file back for the next case.
        store.close();
        std::filesystem::remove(db);
        seedPasswordDb(db, {{"live-one", 1}});
    }
    // No temporary file is left in the data folder.
    for (const auto& e : std::filesystem::directory_iterator(data))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(PasswordRestoreTest, AMissingBackupCopiesNothingButTheReloadStillRuns) {
    holdOpen();
    commands.mnuPassNormal_Click();
    commands.mnuRPassOn_Click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(steps, (std::vector<std::string>{"close:live-one|1\n", "reload", "close:live-one|1\n", "reload"}));
    EXPECT_EQ(rowsOf(db), "live-one|1\n");
    EXPECT_EQ(ctx.CurrentPassword, "live-one");
}

TEST_F(PasswordRestoreTest, ABackupThatIsNotAPasswordDatabaseIsRefused) {
    std::filesystem::create_directories(backup);
    const std::string copy = backup + "/ZIVavevazud.mdb";
    const std::string header("SQLite format 3\0", 16);
    const std::string notDatabases[] = {
        "plain text, not a database",       // no header
        header + std::string(4000, '\x5A'), // the header and garbage
        "",                                 // empty
    };
    for (const auto& content : notDatabases) {
        writeFile(copy, content);
        holdOpen();
        boxes.clear();
        commands.mnuPassNormal_Click();
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Password file has NOT been restored from backup."});
        EXPECT_EQ(rowsOf(db), "live-one|1\n");
        EXPECT_EQ(ctx.CurrentPassword, "live-one");
    }
    // A database without the password table is refused too.
    std::filesystem::remove(copy);
    ASSERT_EQ(sqlite(copy, "CREATE TABLE Other (x);").exitCode, 0);
    boxes.clear();
    commands.mnuPassNormal_Click();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kPasswordNotRestored});
    EXPECT_EQ(rowsOf(db), "live-one|1\n");
    EXPECT_TRUE(isPasswordDatabase(db));
    EXPECT_FALSE(isPasswordDatabase(copy));
    EXPECT_FALSE(exists(db + ".before-restore")) << "nothing was replaced, so nothing is kept";
}

// A restore never replaces the live file without a way back: the live password list (holding a password
// the backup lacks) is kept beside it, 0600; a later restore keeps the file it replaces there instead, so one
// file, the live file before the latest restore, is kept (a list of passwords in the clear is never piled up).
TEST_F(PasswordRestoreTest, TheLiveDatabaseIsKeptBeforeARestoreReplacesIt) {
    std::filesystem::create_directories(backup);
    std::filesystem::create_directories(lastBackup);
    seedPasswordDb(backup + "/ZIVavevazud.mdb", {{"older", 1}});
    seedPasswordDb(lastBackup + "/ZIVavevazud.mdb", {{"oldest", 1}});
    seedPasswordDb(data + "/new.mdb", {{"live-one", 0}, {"newest", 1}});
    std::filesystem::rename(data + "/new.mdb", db);
    commands.mnuRPassOn_Click();
    EXPECT_EQ(rowsOf(db), "oldest|1\n");
    EXPECT_EQ(rowsOf(db + ".before-restore"), "live-one|0\nnewest|1\n");
    EXPECT_EQ(modeOf(db + ".before-restore"), 0600u);

    commands.mnuPassNormal_Click();
    EXPECT_EQ(rowsOf(db), "older|1\n");
    EXPECT_EQ(rowsOf(db + ".before-restore"), "oldest|1\n");
    EXPECT_EQ(modeOf(db + ".before-restore"), 0600u);
    EXPECT_FALSE(exists(db + ".before-restore.2")) << "one kept file, not one per restore";
}

TEST_F(PasswordRestoreTest, WithoutAConnectionHookTheRestoreStillWorks) {
    std::filesystem::create_directories(backup);
    seedPasswordDb(backup + "/ZIVavevazud.mdb", {{"restored", 1}});
    RestoreNormalPassword(ctx, nullptr);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kPasswordRestored});
    EXPECT_EQ(rowsOf(db), "restored|1\n");
}

} // namespace
