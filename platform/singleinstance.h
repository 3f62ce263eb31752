#pragma once
// One running Orvex per user: an flock(2) on a lock file, held by the kernel for the life of the process
// and taken before anything else runs. The file lies in a folder only the user can write: the runtime
// folder ($XDG_RUNTIME_DIR) when it is a folder of the user's own that no one else may enter, else the
// user's cache folder ($XDG_CACHE_HOME, default ~/.cache). A lock file left behind, whatever it holds,
// never blocks a start, and no other user can block it.

#include <string>

namespace orvex {

class SingleInstance {
public:
    enum class Result {
        Locked,    // this process now holds the lock
        Held,      // another running instance holds it
        Unusable,  // no lock file could be opened; lastError() says why
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result tryLock();

    // Gives the lock up (the program is about to end).
    void release();

    // Where the lock file is: the runtime folder when it is usable, else the user's cache folder.
    static std::string lockPath();

    const std::string& lastError() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace orvex
