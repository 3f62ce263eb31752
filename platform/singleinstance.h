#pragma once
// One running Orvex per data folder: an flock(2) on the lock file "Orvex.lock" in the data folder, held by
// the kernel for the life of the process and taken before anything else runs. The data folder must be a
// folder of the user's own that no one else may write, so no one else can take or move the lock.
//
// A lock file left behind never blocks a start: only the lock counts, never what the file holds, and a
// file that cannot be opened or used (no permission, not a regular file, a link) is replaced by a fresh
// one; a folder in its place that is not empty is moved aside as "Orvex.lock.moved-aside", never emptied. The
// replacement is made under a temporary name, locked, and swapped into place atomically; when the
// entry it swapped out is no longer the one that could not be used (another start got there first), it is
// swapped back and the lock taken anew, so two starts can never both think they hold it.

#include <string>

namespace orvex {

class SingleInstance {
public:
    enum class Result {
        Locked,   // this process now holds the lock
        Held,     // another running instance holds it
        Unusable, // no lock could be taken; lastError() says why
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock of `folder` (the data folder).
    Result tryLock(const std::string& folder);

    // Gives the lock up (the program is about to end).
    void release();

    // The lock file of a folder: folder/Orvex.lock.
    static std::string lockPath(const std::string& folder);

    const std::string& lastError() const { return error_; }

private:
    Result unusable(const std::string& what, const std::string& why);

    int fd_ = -1;
    std::string error_;
};

} // namespace orvex
