/*
 * Finds, builds and holds the program's data folder. ReadEnvironmentFolder fills
 * ProgramFilesFolder, AllUsersDataFolder and OSShortName, and dataFolderPath and openDataFolder
 * build on AllUsersDataFolder, so it runs first. openDataFolder checks the folder level by level
 * and returns a descriptor. holdDataFolder records that descriptor in ctx.paths.dataFolderFd only
 * when the descriptor's path still reaches the same folder. From then on dataFolderAccessPath,
 * dataFolderFile and createDataFolderLevels go through the held descriptor, and shownPath turns
 * descriptor-based paths back into DataFolder for display.
 */
#include "core/base/datafolder.h"

#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/safelevels.h"
#include "platform/systeminfo.h"

#include <QCoreApplication>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

void ReadEnvironmentFolder(Context& ctx, const std::string& name) {
    // Search by name prefix; only ProgramFiles and ALLUSERSPROFILE get a second lookup through
    // standIn.
    std::optional<std::string> value = findByPrefix(ctx.services.env, name);
    if (!value && (name == "ProgramFiles" || name == "ALLUSERSPROFILE"))
        value = standIn(ctx.services.env, name);
    // With no value the context keeps whatever it held before.
    if (!value)
        return;
    if (name == "ProgramFiles") {
        ctx.paths.ProgramFilesFolder = *value;
    } else if (name == "OS") {
        ctx.names.OSShortName = *value;
    } else if (name == "ALLUSERSPROFILE") {
        ctx.paths.AllUsersDataFolder = *value;
        // The OS name is taken from the system info here, so it overwrites any value that an
        // earlier "OS" read set.
        ctx.names.OSShortName = ctx.services.sysInfo.osShortName();
        if (ctx.names.OSShortName == text::kWinXP)
            ctx.paths.AllUsersDataFolder += text::kXpAppData;
    }
}

void FindOutWhoAmI(Context& ctx) {
    ctx.names.AppTitle = text::kProductName;
    // Checked so that the call still works when no application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(QString::fromUtf8(text::kProductName));
}

std::string dataFolderPath(const Context& ctx) {
    return ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName + "/" + text::kProductName + "/" + text::kBinFolder;
}

void createDataFolderLevels(const Context& ctx) {
    // A held descriptor means every level was already made and checked by openDataFolder.
    if (ctx.paths.dataFolderFd >= 0)
        return; // made and checked level by level before it was held
    const std::string company = ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName;
    const std::string product = company + "/" + text::kProductName;
    for (const std::string& level : {company, product, product + "/" + text::kBinFolder}) {
        // Levels are made parent first, so each creation has its parent in place.
        if (!IsFolderPresent(level))
            CreateFolderIfMissing(level);
    }
}

CheckedDataFolder openDataFolder(const Context& ctx) {
    SafeLevelsRequest request;
    // An empty all-users folder makes the check start at "/".
    request.path = ctx.paths.AllUsersDataFolder.empty() ? "/" : ctx.paths.AllUsersDataFolder;
    request.ownLevels = {text::kCompanyName, text::kProductName, text::kBinFolder};
    // As for the user's other data folders: where the all-users folder lies in the user's home, its missing
    // levels below the home are made (a fresh account has no ~/.local/share yet).
    const std::string home = findExact(ctx.services.env, "HOME").value_or("");
    // A relative or empty HOME is ignored, so no missing levels are made.
    if (!home.empty() && home[0] == '/')
        request.makeBelow = home;
    const SafeLevels found = openSafeLevels(request);
    return {found.fd, found.level, found.reason, found.unsafe};
}

void holdDataFolder(Context& ctx, int fd) {
    struct stat held {};
    struct stat reached {};
    const std::string path = pathOfOpenFile(fd);
    // Device and inode must match between the descriptor and its path; otherwise dataFolderFd
    // stays -1 and every access path falls back to DataFolder.
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &reached) == 0 && held.st_dev == reached.st_dev &&
        held.st_ino == reached.st_ino)
        ctx.paths.dataFolderFd = fd;
}

std::string dataFolderAccessPath(const Context& ctx) {
    if (ctx.paths.dataFolderFd >= 0)
        return pathOfOpenFile(ctx.paths.dataFolderFd);
    return ctx.paths.DataFolder;
}

std::string dataFolderFile(const Context& ctx, const std::string& name) {
    return dataFolderAccessPath(ctx) + "/" + name;
}

std::string dataFolderRealPath(const Context& ctx) {
    if (ctx.paths.dataFolderFd < 0)
        return ctx.paths.DataFolder;
    std::error_code ec;
    // An error, or a link that is not absolute, gives DataFolder instead.
    const std::filesystem::path real = std::filesystem::read_symlink(pathOfOpenFile(ctx.paths.dataFolderFd), ec);
    return ec || !real.is_absolute() ? ctx.paths.DataFolder : real.string();
}

std::string shownPath(const Context& ctx, const std::string& text) {
    const std::string access = dataFolderAccessPath(ctx);
    // Text that does not start with the access path is returned unchanged.
    if (ctx.paths.dataFolderFd < 0 || text.rfind(access, 0) != 0)
        return text;
    // Match only at a path boundary: with access "/d/7", the text "/d/71" is left alone, while
    // "/d/7/log.txt" becomes DataFolder + "/log.txt".
    if (text.size() > access.size() && text[access.size()] != '/' && text[access.size()] != ':')
        return text;
    return ctx.paths.DataFolder + text.substr(access.size());
}

StartupStatus CreateAppDataFolder(Context& ctx) {
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    // An empty ProgramFilesFolder ends start-up quietly, before any folder is made.
    if (ctx.paths.ProgramFilesFolder.empty())
        return StartupStatus::EndSilently;
    createDataFolderLevels(ctx);
    return StartupStatus::Continue;
}

const char* programVersion() {
    return ORVEX_VERSION;
}

} // namespace orvex
