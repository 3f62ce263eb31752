#include "core/base/datafolder.h"

#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/systeminfo.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvex {

void ReadEnvironmentFolder(Context& ctx, const std::string& name) {
    std::optional<std::string> value = findByPrefix(ctx.services.env, name);
    if (!value && (name == "ProgramFiles" || name == "ALLUSERSPROFILE"))
        value = standIn(ctx.services.env, name);
    if (!value)
        return;
    if (name == "ProgramFiles") {
        ctx.paths.ProgramFilesFolder = *value;
    } else if (name == "OS") {
        ctx.names.OSShortName = *value;
    } else if (name == "ALLUSERSPROFILE") {
        ctx.paths.AllUsersDataFolder = *value;
        ctx.names.OSShortName = ctx.services.sysInfo.osShortName();
        if (ctx.names.OSShortName == text::kWinXP)
            ctx.paths.AllUsersDataFolder += text::kXpAppData;
    }
}

void FindOutWhoAmI(Context& ctx) {
    ctx.names.AppTitle = text::kProductName;
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(QString::fromUtf8(text::kProductName));
}

std::string dataFolderPath(const Context& ctx) {
    return ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName + "/" + text::kProductName + "/" + text::kBinFolder;
}

void createDataFolderLevels(const Context& ctx) {
    const std::string company = ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName;
    const std::string product = company + "/" + text::kProductName;
    for (const std::string& level : {company, product, product + "/" + text::kBinFolder}) {
        if (!IsFolderPresent(level))
            CreateFolderIfMissing(level);
    }
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens (and where missing creates) the level `name` inside `parent` without following a link.
int openLevel(int parent, const std::string& name) {
    int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && (::mkdirat(parent, name.c_str(), 0700) == 0 || errno == EEXIST))
        fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
    return fd;
}

// True when `group` is the user's private group: the user's primary group, named after the user, with no
// other member, as systems that give every user a group of its own make it (and a umask of 002 then makes
// the user's folders writable by that group). Writing for that group is writing for the user alone.
bool isPrivateGroupOf(gid_t group, uid_t user) {
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* account = nullptr;
    if (::getpwuid_r(user, &pw, buffer.data(), buffer.size(), &account) != 0 || !account || pw.pw_gid != group)
        return false;
    const std::string login = pw.pw_name;
    struct group gr {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &gr, buffer.data(), buffer.size(), &found) != 0 || !found || login != gr.gr_name)
        return false;
    for (char** member = gr.gr_mem; *member; ++member) {
        if (login != *member)
            return false;
    }
    return true;
}

// True when someone other than the user may write the level.
bool othersMayWrite(const struct stat& st, uid_t user) {
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !isPrivateGroupOf(st.st_gid, user));
}

} // namespace

CheckedDataFolder openDataFolder(const Context& ctx) {
    const std::string top = ctx.paths.AllUsersDataFolder.empty() ? "/" : ctx.paths.AllUsersDataFolder;
    const std::string names[] = {text::kCompanyName, text::kProductName, text::kBinFolder};
    const uid_t user = ::geteuid();
    std::string path = top;
    int level = ::open(top.c_str(), kFolderFlags); // the variable's own value may name a link
    int openError = errno;
    bool ownFromHere = false; // a sticky level others may write lies above: only the user's own levels follow
    for (size_t i = 0;; ++i) {
        struct stat st {};
        if (level < 0 || ::fstat(level, &st) != 0) {
            const int error = level < 0 ? openError : errno;
            if (level >= 0)
                ::close(level);
            return {-1, path, error == ELOOP || error == ENOTDIR ? text::kLevelNotAFolder : systemErrorText(error)};
        }
        const bool last = i == std::size(names);
        const char* reason = nullptr;
        if (st.st_uid != user && (st.st_uid != 0 || ownFromHere))
            reason = text::kLevelOthersOwn;
        else if (othersMayWrite(st, user) && (last || (st.st_mode & S_ISVTX) == 0))
            reason = text::kLevelOthersWrite;
        if (reason) {
            ::close(level);
            return {-1, path, reason};
        }
        if (last)
            return {level, {}, {}};
        ownFromHere = ownFromHere || othersMayWrite(st, user);
        path = (path == "/" ? "" : path) + "/" + names[i];
        const int next = openLevel(level, names[i]);
        openError = errno;
        ::close(level);
        level = next;
    }
}

void holdDataFolder(Context& ctx, int fd) {
    struct stat held {};
    struct stat reached {};
    const std::string path = pathOfOpenFile(fd);
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &reached) == 0 && held.st_dev == reached.st_dev &&
        held.st_ino == reached.st_ino)
        ctx.paths.dataFolderFd = fd;
}

std::string dataFolderAccessPath(const Context& ctx) {
    if (ctx.paths.dataFolderFd >= 0)
        return pathOfOpenFile(ctx.paths.dataFolderFd);
    return ctx.paths.DataFolder;
}

std::string shownPath(const Context& ctx, const std::string& text) {
    const std::string access = dataFolderAccessPath(ctx);
    if (ctx.paths.dataFolderFd < 0 || text.rfind(access, 0) != 0)
        return text;
    if (text.size() > access.size() && text[access.size()] != '/' && text[access.size()] != ':')
        return text;
    return ctx.paths.DataFolder + text.substr(access.size());
}

StartupStatus CreateAppDataFolder(Context& ctx) {
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    if (ctx.paths.ProgramFilesFolder.empty())
        return StartupStatus::EndSilently;
    createDataFolderLevels(ctx);
    return StartupStatus::Continue;
}

const char* programVersion() {
    return ORVEX_VERSION;
}

} // namespace orvex
