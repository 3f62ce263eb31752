#include "platform/singleinstance.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr char kLockName[] = "Varn-Orvex.lock";

std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = absoluteEnv("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    return home;
}

// A real folder (not a link) of the user's own that no one else may write; with `privateOnly`, that no
// one else may enter either.
bool ownFolder(const std::string& path, bool privateOnly) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & (privateOnly ? 077 : 022)) == 0;
}

std::string cacheFolder() {
    std::string cache = absoluteEnv("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = homeFolder();
        if (!home.empty())
            cache = home + "/.cache";
    }
    if (!cache.empty())
        ::mkdir(cache.c_str(), 0700); // an existing folder is left as it is
    return cache;
}

} // namespace

SingleInstance::~SingleInstance() {
    release();
}

std::string SingleInstance::lockPath() {
    const std::string runtime = absoluteEnv("XDG_RUNTIME_DIR");
    const std::string folder = ownFolder(runtime, true) ? runtime : cacheFolder();
    return folder.empty() ? std::string() : folder + "/" + kLockName;
}

SingleInstance::Result SingleInstance::tryLock() {
    if (fd_ >= 0)
        return Result::Locked;
    error_.clear();
    const std::string path = lockPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    if (path.empty() || !ownFolder(folder, false)) {
        error_ = "No folder of the user's own that others cannot write holds the lock file" +
                 (folder.empty() ? std::string(".") : ": " + folder);
        return Result::Unusable;
    }
    // Only the lock matters, not what the file holds; reading is enough to lock it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = path + ": " + (fd < 0 ? systemErrorText(errno) : std::string("not a regular file."));
        if (fd >= 0)
            ::close(fd);
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::Held;
        error_ = path + ": " + systemErrorText(error);
        return Result::Unusable;
    }
    fd_ = fd;
    return Result::Locked;
}

void SingleInstance::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace orvex
