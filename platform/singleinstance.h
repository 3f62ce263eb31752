#pragma once
// One running Orvex per user: a lock file in the user's runtime folder, taken before anything else runs.

#include <QLockFile>
#include <memory>

namespace orvex {

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock; false when another live instance holds it.
    bool tryLock();

    // Gives the lock up (the program is about to end).
    void release();

    static QString lockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace orvex
