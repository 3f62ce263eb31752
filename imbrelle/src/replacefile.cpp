#include "replacefile.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>

namespace imbrelle {
namespace {

std::string randomName() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".imbrelle-%016llx.tmp", static_cast<unsigned long long>(generator()));
    return name;
}

// What stands at `path` (no link followed) when it is free or a regular file that the process may write, as
// its effective user and groups: that file's status, zeroed when nothing stands there. Nothing otherwise.
std::optional<struct stat> freeOrWritable(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::optional(status) : std::nullopt;
    if (!S_ISREG(status.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return status;
}

// The file a name finally stands for: a symbolic link is written through, not replaced, to the file its
// chain of links ends at, existing or not.
std::filesystem::path fileOf(const std::string& name) {
    return orvex::followSymlinks(name).value_or(name);
}

bool usableName(const std::string& name) {
    return !name.empty() && name.back() != '/' && name.find('\0') == std::string::npos;
}

} // namespace

bool mayReplace(const std::string& name) {
    return usableName(name) && freeOrWritable(fileOf(name)).has_value();
}

// Not the platform layer's AtomicFile: that one gives a new file exact permission bits whatever the umask,
// and a replaced file's owner and group to its new content.
bool replaceFile(const std::string& name, const std::vector<uint8_t>& bytes, mode_t permissions) {
    if (!usableName(name))
        return false;
    const std::filesystem::path path = fileOf(name);
    const std::optional<struct stat> existing = freeOrWritable(path);
    if (!existing)
        return false;
    // A file about to be replaced lends its mode; until then the temporary one is its owner's alone.
    const bool replacing = S_ISREG(existing->st_mode);
    const mode_t createMode = replacing ? 0600 : permissions & 0666;
    const std::filesystem::path folder = path.parent_path();
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = folder / randomName();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = !replacing || ::fchmod(fd, existing->st_mode & 07777) == 0;
    ok = ok && orvex::writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // Whatever came to stand at the name meanwhile is looked at again: only a regular file the process may
    // write is replaced.
    ok = ok && freeOrWritable(path) && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name reaches the disk with the folder.
    orvex::syncFolder(folder.empty() ? "." : folder);
    return true;
}

} // namespace imbrelle
