/*
 * Implements the path helpers: splitting names and extensions, presence checks through stat,
 * one-level folder creation, free-name searches, deletion relative to an open folder, and two
 * error boxes shown through ctx.services.boxes. The free-name searches share nameTaken, so a
 * dangling link counts as taken. timeStampedPath is timeStampedName with a freeness test bound to
 * one folder.
 */
#include "core/base/pathhelpers.h"

#include "core/base/context.h"
#include "core/base/pathtexts.h"
#include "platform/clock.h"
#include "platform/messageboxes.h"

#include <QDateTime>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

std::string GetFileNameFromPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileExtension(const std::string& path) {
    // For n from 1 to 4 it looks at the last n+1 characters; when that tail starts with a dot, the
    // last n are the extension. For "a.txt", n=3 sees ".txt" and returns "txt".
    for (size_t n = 1; n <= 4; ++n) {
        const size_t take = std::min(path.size(), n + 1);
        const std::string tail = path.substr(path.size() - take);
        if (!tail.empty() && tail.front() == '.')
            return path.substr(path.size() - std::min(path.size(), n));
    }
    return text::kUnknownExtension;
}

namespace {

// Trailing slashes are stripped, but a lone "/" is kept; "dir/.cache/" gives ".cache", which is
// hidden.
bool isHiddenName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::string name = GetFileNameFromPath(p);
    return !name.empty() && name.front() == '.';
}

} // namespace

bool IsFolderPresent(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link counts by what it points to.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    return !isHiddenName(path);
}

bool IsFilePresent(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    return !S_ISDIR(st.st_mode);
}

void CreateFolderIfMissing(const std::string& path) {
    struct stat st {};
    // Any existing entry, of whatever kind, leaves the path alone.
    if (path.empty() || ::stat(path.c_str(), &st) == 0)
        return;
    ::mkdir(path.c_str(), 0700);
}

bool nameTaken(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow the link. On error, ec is set and the status reads as not
    // found, so the name counts as free.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string timeStampedPath(const Context& ctx, const std::string& folder, const std::string& name) {
    return folder + "/" + timeStampedName(ctx, name, [&](const std::string& candidate) {
               return !nameTaken(folder + "/" + candidate);
           });
}

std::string timeStampedName(const Context& ctx, const std::string& name,
                            const std::function<bool(const std::string& candidate)>& isFree) {
    // The prefix is taken once, so every numbered candidate carries the same second.
    const std::string prefix =
        ctx.services.clock.now().toString(QString::fromLatin1(text::kRejectStampFormat)).toStdString() + "_";
    std::string candidate = prefix + name;
    // After the 9998th numbered try, the last candidate is returned whether or not it is free.
    for (int k = 2; !isFree(candidate) && k < 10000; ++k)
        candidate = prefix + std::to_string(k) + "_" + name;
    return candidate;
}

std::string firstFreePath(const std::string& path) {
    std::string candidate = path;
    for (int k = 2; nameTaken(candidate) && k < 10000; ++k)
        candidate = path + "." + std::to_string(k);
    return candidate;
}

bool deleteFileAt(int dirFd, const std::string& name) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes the checks below apply to a link itself, not to its target.
    if (name.empty() || ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return false;
    // Flags 0 means unlinkat fails on a folder, which then stays.
    return ::unlinkat(dirFd, name.c_str(), 0) == 0;
}

void KillFile(Context& ctx, const std::string& path) {
    if (!deleteFileAt(AT_FDCWD, path))
        ShowKillFileError(ctx);
}

void ShowKillFileError(Context& ctx) {
    ctx.services.boxes.show({text::kErrorDeletingFile, ctx.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
}

void ShowModuleError(Context& ctx, const std::string& module, const std::string& procedure, int32_t number,
                     const std::string& description) {
    if (number == 58)
        return;
    const std::string message = text::kModuleErrorModule + module + text::kModuleErrorProcedure + procedure +
                                text::kModuleErrorNumber + std::to_string(number) + ": " + description;
    ctx.services.boxes.show({message, text::kModuleErrorTitle, Buttons::Ok, Answer::Ok, Icon::Critical});
}

} // namespace orvex
