#include "core/options/backups.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/config/configtexts.h"
#include "core/config/settingsfile.h"
#include "core/options/optiontexts.h"
#include "core/passwords/database.h"
#include "core/passwords/passwordtexts.h"
#include "platform/files.h"
#include "platform/messageboxes.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace orvex {

namespace {

constexpr mode_t kDatabaseMode = 0600;

std::string settingsFileIn(const std::string& folder) {
    return folder + "/" + text::kSettingsFileName;
}
std::string databaseIn(const std::string& folder) {
    return folder + "/" + text::kPasswordFileName;
}

void tell(Context& ctx, const std::string& message) {
    ctx.services.boxes.show({message, ctx.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
}

// "<number>  <description>" for an error that reached a backup or restore procedure.
std::string errorText(const std::exception& e) {
    int number = 0;
    if (const auto* se = dynamic_cast<const std::system_error*>(&e))
        number = se->code().value();
    else if (dynamic_cast<const std::bad_alloc*>(&e))
        number = 7; // out of memory
    return std::to_string(number) + "  " + e.what();
}

// What a backup copy of a data file must be: a settings file that reads whole, a usable password database.
bool isUsableCopy(const std::string& path, bool database) {
    return database ? isPasswordDatabase(path) : settingsFileReadsWhole(path);
}

// Copies a data file over its backup copy, atomically; the password database and its copies are 0600
// whatever the source's permission bits. A copy that is not a usable data file never replaces the backup:
// the earlier backup stays and one log line says why.
bool backUpCopy(Context& ctx, const std::string& source, const std::string& target, bool database) {
    bool unusable = false;
    const bool copied = copyReplace(source, target, database ? std::optional<mode_t>(kDatabaseMode) : std::nullopt,
                                    [&](const std::filesystem::path& copy) {
                                        unusable = !isUsableCopy(copy.string(), database);
                                        return !unusable;
                                    });
    if (unusable)
        logLine(ctx, (database ? text::kDatabaseNotBackedUpUnusable : text::kSettingsNotBackedUpUnusable) +
                         shownPath(ctx, target));
    return copied;
}

// One data file of the manual backup with its three messages.
void backUpOne(Context& ctx, const std::string& file, const std::string& folder, bool database) {
    if (!IsFilePresent(file))
        return;
    const std::string copy = database ? databaseIn(folder) : settingsFileIn(folder);
    if (!backUpCopy(ctx, file, copy, database))
        tell(ctx, database ? text::kPasswordNotSavedToBackup : text::kConfigNotSavedToBackup);
    else if (IsFilePresent(copy))
        tell(ctx, database ? text::kPasswordBackedUp : text::kConfigBackedUp);
    else
        tell(ctx, database ? text::kPasswordNotBackedUp : text::kConfigNotBackedUp);
}

// Removes what SQLite may have left beside a database file after a crash, so that it is never applied
// to a different file put in its place.
void removeStaleJournals(const std::string& database) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        ::unlink((database + suffix).c_str());
}

// Keeps the live file beside itself as "<name>.before-restore", replacing the one an earlier restore kept,
// so the latest restore can be undone; the password database's copy is 0600. True when there was nothing
// to keep.
bool keepBeforeRestore(const std::string& live, bool database) {
    if (!IsFilePresent(live))
        return true;
    return copyReplace(live, live + text::kBeforeRestoreSuffix,
                       database ? std::optional<mode_t>(kDatabaseMode) : std::nullopt);
}

// Puts a backup copy in place of a live data file: the copy is made beside the live file under a temporary
// name, and only when it is a usable data file, and the live file has been kept beside as
// "<name>.before-restore", is it renamed over the live file.
bool restoreCopy(const std::string& copy, const std::string& live, bool database) {
    return copyReplace(copy, live, database ? std::optional<mode_t>(kDatabaseMode) : std::nullopt,
                       [&](const std::filesystem::path& staged) {
                           if (!isUsableCopy(staged.string(), database) || !keepBeforeRestore(live, database))
                               return false;
                           if (database)
                               removeStaleJournals(live);
                           return true;
                       });
}

void restoreConfigFrom(Context& ctx, const std::string& folder, const char* copyFailedText) {
    try {
        const std::string copy = settingsFileIn(folder);
        if (!IsFolderPresent(folder) || !IsFilePresent(copy))
            return;
        const std::string live = dataFolderFile(ctx, text::kSettingsFileName);
        if (!restoreCopy(copy, live, false)) {
            tell(ctx, copyFailedText);
            return;
        }
        tell(ctx, IsFilePresent(live) ? text::kConfigRestored : text::kConfigNotRestored);
    } catch (const std::exception& e) {
        tell(ctx, errorText(e) + text::kConfigRestoreErrorSuffix);
    }
}

void restorePasswordFrom(Context& ctx, const std::string& folder, const std::function<void()>& closeDatabase,
                         const char* errorSuffix) {
    try {
        // The file must not be held open while it is replaced.
        if (closeDatabase)
            closeDatabase();
        const std::string copy = databaseIn(folder);
        if (!IsFolderPresent(folder) || !IsFilePresent(copy))
            return;
        const std::string live = dataFolderFile(ctx, text::kPasswordFileName);
        if (!restoreCopy(copy, live, true)) {
            tell(ctx, text::kPasswordNotRestored);
            return;
        }
        tell(ctx, IsFilePresent(live) ? text::kPasswordRestored : text::kPasswordNotRestored);
    } catch (const std::exception& e) {
        tell(ctx, errorText(e) + errorSuffix);
    }
}

} // namespace

std::string configBackupFolder(const Context& ctx) {
    return dataFolderFile(ctx, text::kConfigBackupFolder);
}

std::string lastConfigBackupFolder(const Context& ctx) {
    return dataFolderFile(ctx, text::kLastConfigBackupFolder);
}

void BackupConfig(Context& ctx) {
    try {
        const std::string folder = configBackupFolder(ctx);
        if (!IsFolderPresent(folder))
            CreateFolderIfMissing(folder);
        backUpOne(ctx, dataFolderFile(ctx, text::kSettingsFileName), folder, false);
        backUpOne(ctx, dataFolderFile(ctx, text::kPasswordFileName), folder, true);
    } catch (const std::exception& e) {
        tell(ctx, errorText(e));
    }
}

void OnCloseConfigBackup(Context& ctx) {
    const size_t logged = ctx.runLog.size();
    try {
        const std::string folder = lastConfigBackupFolder(ctx);
        if (!IsFolderPresent(folder))
            CreateFolderIfMissing(folder);
        const std::string settings = dataFolderFile(ctx, text::kSettingsFileName);
        // Settings that took the place of a file that did not read whole, this run or an earlier one, are
        // no better a backup than the last one: it stays while the unreadable file lies beside the settings.
        const std::string unreadable = keptUnreadableSettings(settings);
        const bool haveBackup = IsFilePresent(settingsFileIn(folder));
        if (haveBackup && !unreadable.empty())
            logLine(ctx, text::kSettingsBackupKeptWhileUnreadable + shownPath(ctx, unreadable) +
                             text::kSettingsBackupKeptUntilRemoved + shownPath(ctx, settingsFileIn(folder)));
        else if (haveBackup && ctx.flags.unreadableSettingsKept)
            logLine(ctx, text::kSettingsBackupKept + shownPath(ctx, settingsFileIn(folder)));
        else if (IsFilePresent(settings))
            backUpCopy(ctx, settings, settingsFileIn(folder), false);
        const std::string database = dataFolderFile(ctx, text::kPasswordFileName);
        if (IsFilePresent(database))
            backUpCopy(ctx, database, databaseIn(folder), true);
        // The exit steps have written the day's log already.
        if (ctx.runLog.size() > logged)
            ctx.writeLogUnlessOff();
    } catch (...) {
        // The exit goes on whatever happened here.
    }
}

void RestoreOnCloseConfig(Context& ctx) {
    restoreConfigFrom(ctx, lastConfigBackupFolder(ctx), text::kConfigNotRestored);
}

void RestoreNormalConfig(Context& ctx) {
    restoreConfigFrom(ctx, configBackupFolder(ctx), text::kConfigNotRestoredNormal);
}

void RestoreOnClosePassword(Context& ctx, const std::function<void()>& closeDatabase) {
    restorePasswordFrom(ctx, lastConfigBackupFolder(ctx), closeDatabase, text::kPasswordRestoreErrorSuffix);
}

void RestoreNormalPassword(Context& ctx, const std::function<void()>& closeDatabase) {
    restorePasswordFrom(ctx, configBackupFolder(ctx), closeDatabase, text::kPasswordNormalRestoreErrorSuffix);
}

void BackupCommands::mnBackup_Click() {
    BackupConfig(ctx_);
}

void BackupCommands::mnONLBackup_Click() {
    RestoreOnCloseConfig(ctx_);
    reloadSettings();
}

void BackupCommands::mnuNBU_Click() {
    RestoreNormalConfig(ctx_);
    reloadSettings();
}

void BackupCommands::mnuRPassOn_Click() {
    RestoreOnClosePassword(ctx_, hooks_.closePasswordDatabase);
    reloadPassword();
}

void BackupCommands::mnuPassNormal_Click() {
    RestoreNormalPassword(ctx_, hooks_.closePasswordDatabase);
    reloadPassword();
}

void BackupCommands::reloadSettings() {
    // A settings file that does not read whole leaves the record as far as it was read, as at start-up;
    // the window shows what the record then holds.
    LoadConfig(ctx_);
    if (hooks_.applyConfiguration)
        hooks_.applyConfiguration();
}

void BackupCommands::reloadPassword() {
    if (hooks_.reloadPassword)
        hooks_.reloadPassword();
}

} // namespace orvex
