#include "replacefile.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>

namespace imbrelle {
namespace {

std::string randomName() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".imbrelle-%016llx.tmp", static_cast<unsigned long long>(generator()));
    return name;
}

std::string folderPrefixOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at, existing or not, so that a link is written through and
// not replaced.
std::string linkTarget(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) > target.size())
            return path;
        target.resize(static_cast<size_t>(length));
        path = target.front() == '/' ? target : folderPrefixOf(path) + target;
    }
    return path;
}

} // namespace

// Not the platform layer's AtomicFile: that one gives a new file exact permission bits whatever the umask,
// and a replaced file's owner and group to its new content.
bool replaceFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (name.empty() || name.back() == '/' || name.find('\0') != std::string::npos)
        return false;
    const std::string path = linkTarget(name);
    const std::string folderPrefix = folderPrefixOf(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = folderPrefix + randomName();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && orvex::writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name reaches the disk with the folder.
    orvex::syncFolder(folderPrefix.empty() ? "." : folderPrefix);
    return true;
}

} // namespace imbrelle
