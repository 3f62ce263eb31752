#include "core/scan/workingfolders.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/runlog.h"
#include "core/scan/scantexts.h"
#include "core/scan/workingfoldertexts.h"
#include "platform/files.h"
#include "platform/safelevels.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the folder open as `fd` is `wanted` or lies below it, folder by folder up to "/".
bool liesIn(int fd, const struct stat& wanted) {
    UniqueFd level(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    struct stat st {};
    while (level.get() >= 0 && ::fstat(level.get(), &st) == 0) {
        if (sameFile(st, wanted))
            return true;
        UniqueFd parent(::openat(level.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (parent.get() < 0 || ::fstat(parent.get(), &above) != 0 || sameFile(above, st))
            return false; // "/"
        level.reset(parent.release());
    }
    return false;
}

// The data folder as it is held (or, where it is not held, as its path names it).
bool dataFolderIdentity(const Context& ctx, struct stat& st, UniqueFd& fd) {
    fd.reset(::open(dataFolderAccessPath(ctx).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0;
}

// Why the source folder open as `source` would hand the program's own files to the pass; null when it would
// not.
const char* takesOwnFiles(const Context& ctx, int source) {
    struct stat data {};
    UniqueFd dataFd;
    struct stat st {};
    if (!dataFolderIdentity(ctx, data, dataFd) || ::fstat(source, &st) != 0)
        return nullptr;
    if (liesIn(source, data))
        return text::kSourceIsInDataFolder;
    if (ctx.settings.IncludeSubfolders && liesIn(dataFd.get(), st))
        return text::kSourceHoldsDataFolder;
    return nullptr;
}

} // namespace

bool workingFoldersUsable(Context& ctx) {
    const Settings& s = ctx.settings;
    const struct {
        const char* prefix;
        const std::string& path;
        bool source;
    } folders[] = {
        {text::kSourceFolderPrefix, s.SourceFolder, true},
        {text::kDestinationFolderPrefix, s.DestinationFolder, false},
        {text::kDoneFolderPrefix, s.DoneFolder, false},
        {text::kRejectFolderPrefix, s.RejectFolder, false},
    };
    for (const auto& folder : folders) {
        if (folder.path.empty())
            continue;
        SafeLevelsRequest request;
        request.path = folder.path;
        request.last = LastLevel::SharedFolder;
        const SafeLevels found = openSafeLevels(request);
        const UniqueFd fd(found.fd);
        if (found.unsafe) {
            statusLine(ctx, StatusDisplay::Label2,
                       folder.prefix + folder.path + text::kWorkingFolderNotUsed + found.level + ": " + found.reason);
            return false;
        }
        if (const char* why = folder.source && fd.get() >= 0 ? takesOwnFiles(ctx, fd.get()) : nullptr) {
            statusLine(ctx, StatusDisplay::Label2, folder.prefix + folder.path + why);
            return false;
        }
    }
    return true;
}

} // namespace orvex
