#pragma once
// Backups of the two data files, the settings file and the password database, and the restores from
// them. The data folder holds two backup folders with copies under the same names: "Config Backup",
// made from the menu, and "Last Config Backup", made at every real exit.
//
// Every copy replaces its target atomically, and the password database and every copy of it are
// 0600. A restore never puts a copy in place that the program could not use: a settings backup must
// read as a whole settings record and a database backup must be a readable password database;
// otherwise the restore reports that the file was not restored and the live file stays as it was. Before
// a restore replaces a live file, that file is kept beside it as "<name>.before-restore" (one: the live file
// before the latest restore; 0600 for the database). A backup copies a data file only when it is usable in the same
// way; otherwise the earlier backup stays and one log line says why.

#include <functional>
#include <string>

namespace orvex {

struct Context;

// DataFolder/<backup folder>
std::string configBackupFolder(const Context& ctx);     // "Config Backup"
std::string lastConfigBackupFolder(const Context& ctx); // "Last Config Backup"

// "Backup Current Configuration Files": copies both data files into "Config Backup" and says for each
// whether it was backed up. A data file that does not exist is skipped without a message.
void BackupConfig(Context& ctx);

// The exit backup: copies both data files, each when it exists, into "Last Config Backup" (made
// again when missing). Shows nothing and never fails the caller. While a settings file that did not read
// whole lies beside the settings file (see keptUnreadableSettings), or when this run kept one, the settings
// were read from a damaged file: the earlier settings backup stays and one log line says why.
void OnCloseConfigBackup(Context& ctx);

// Copy the settings file back from "Last Config Backup" / "Config Backup". A missing backup copies
// and shows nothing. The caller then reloads and re-applies the settings.
void RestoreOnCloseConfig(Context& ctx);
void RestoreNormalConfig(Context& ctx);

// Copy the password database back from "Last Config Backup" / "Config Backup". `closeDatabase`
// closes the program's connection to the database first (it may be empty when nothing holds it open).
// A stale journal beside the live database is removed before the copy takes its place.
void RestoreOnClosePassword(Context& ctx, const std::function<void()>& closeDatabase);
void RestoreNormalPassword(Context& ctx, const std::function<void()>& closeDatabase);

// The backup and restore commands of the "Start Up Options" menu with their follow-ups.
class BackupCommands {
public:
    struct Hooks {
        // Re-applies the settings record to the main window (frmMain::ApplyConfiguration).
        std::function<void()> applyConfiguration;
        // Closes the password connection and its working recordset when they are open.
        std::function<void()> closePasswordDatabase;
        // The password reload: clears the cached password and looks it up again through the hidden
        // password window; with no active password it says so and stops the scan timer.
        std::function<void()> reloadPassword;
    };

    BackupCommands(Context& ctx, Hooks hooks) : ctx_(ctx), hooks_(std::move(hooks)) {}

    // "Backup Current Configuration Files"
    void mnBackup_Click();
    // The settings restores, then LoadConfig and ApplyConfiguration whatever the restore did.
    void mnONLBackup_Click();
    void mnuNBU_Click();
    // The password restores, then the password reload whatever the restore did.
    void mnuRPassOn_Click();
    void mnuPassNormal_Click();

private:
    void reloadSettings();
    void reloadPassword();

    Context& ctx_;
    Hooks hooks_;
};

} // namespace orvex
