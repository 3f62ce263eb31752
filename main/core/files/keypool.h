#pragma once
// Keys derived ahead of need.
//
// Every file is encrypted under a key of its own, derived from the password and a fresh salt by PBKDF2 with
// 100,000 iterations; for a small file that derivation costs far more than the encryption. A key depends
// only on the password and the salt, not on the file, so while a pass runs worker threads (one per core)
// keep a small queue of ready (salt, key) pairs for the password in use, and the encryption of each file
// takes the next pair instead of deriving one.
//
// The pool runs only between expect() and empty(): the scan pass arms it for the files it has listed and
// empties it when it ends, so no thread and no key exists while no pass runs. Each salt comes from the
// system's random source and each pair is handed out once. The pairs and the pool's copy of the password
// live in memory locked out of swap (where the system allows it) and left out of core dumps; each pair is
// cleansed as soon as it has been handed out, and everything is cleansed when the pool is emptied.

#include "core/files/aesfileencryptor.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvex::aes {

using Salt = std::array<unsigned char, kSaltSize>;

// A fresh salt from the system's random source; false when none can be had.
bool freshSalt(Salt& salt);

class KeyPool {
public:
    // The one pool of the process, used by every AesFileEncryptor.
    static KeyPool& shared();

    // `workers`: the number of deriving threads; 0 for one per core available to the process.
    explicit KeyPool(unsigned workers = 0);
    ~KeyPool(); // empties the pool
    KeyPool(const KeyPool&) = delete;
    KeyPool& operator=(const KeyPool&) = delete;

    // Arms the pool for `count` more encryptions under `password` (a pass about to take that many files).
    // A pool running for another password is emptied first; what it still expected carries over.
    void expect(const std::string& password, size_t count);

    enum class Take { Keyed, NotRunning };
    // Keys `cipher` for encryption (with padding) with the next ready key for `password` and sets `salt`
    // to that key's salt, waiting for a derivation in progress where none is ready. A pool running for
    // another password is emptied and goes on for this one. NotRunning when the pool is not armed (or
    // cannot derive): the caller then derives the key itself.
    Take take(const std::string& password, Salt& salt, EcbCipher& cipher);

    // The active password is now `active` (empty: none): a pool running for another password is emptied
    // and, while it is armed, goes on for `active` with what it still expected.
    void passwordChanged(const std::string& active);

    // Stops the workers and cleanses every key, salt and the password. Waits for a derivation in progress.
    void empty();

    // What the pool holds now, for checks: keys ready or being derived, and running workers.
    size_t keysHeld() const;
    size_t workersRunning() const;
    // True when the pool's secrets are locked out of swap (false when not running or not allowed).
    bool memoryLocked() const;

private:
    struct Pair {
        Salt salt;
        std::array<unsigned char, kKeySize> key;
    };
    class LockedBytes;

    void start(const std::string& password, size_t count);
    std::string_view passwordLocked() const;
    bool servesLocked(const std::string& password) const;
    size_t outstandingLocked() const;
    void work();
    Pair& pair(size_t slot) const;

    const unsigned workers_;
    mutable std::mutex mutex_;
    std::condition_variable wantWork_; // workers: a key is wanted and a slot is free, or stop
    std::condition_variable keyReady_; // take: a key is ready, or the workers failed
    std::vector<std::thread> threads_;
    std::unique_ptr<LockedBytes> secrets_; // the pairs, then the password
    size_t passwordSize_ = 0;
    std::vector<bool> slotBusy_; // deriving or ready
    std::deque<size_t> ready_;   // ready slots, oldest first
    size_t wanted_ = 0;          // keys still to derive beyond those ready or in progress
    size_t deriving_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    bool failed_ = false; // a salt or a derivation failed: take() leaves the work to the caller
};

} // namespace orvex::aes
