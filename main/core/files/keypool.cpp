/*
 * Derives AES keys ahead of time for one password on a pool of worker threads, so that a file can
 * take a ready key instead of deriving its own. Each key comes with its own fresh random salt and
 * sits in a slot of page-aligned memory, locked where allowed and left out of core dumps, after
 * which the block holds a copy of the password. start fills the slots and launches the workers;
 * work waits until a key is wanted and a slot is free, derives outside the lock and queues the
 * slot in ready_; take hands the oldest ready slot's salt and key to the caller, then wipes and
 * frees the slot. expect and passwordChanged restart the pool for a different password and carry
 * the keys still owed over to it. empty stops and joins every worker before the memory goes, and
 * all shared state is guarded by mutex_.
 */
#include "core/files/keypool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <openssl/crypto.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <system_error>
#include <unistd.h>

namespace orvex::aes {

// Loops because getrandom may return fewer bytes than asked; an interrupted call is retried, and
// any other error or a zero return gives false.
bool freshSalt(Salt& salt) {
    size_t got = 0;
    while (got < salt.size()) {
        const ssize_t n = ::getrandom(salt.data() + got, salt.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Counts the CPUs this process may run on from its affinity mask; when that fails, falls back to
// hardware_concurrency, and never gives less than 1.
unsigned coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// Whole pages of their own, locked out of swap where the limit allows, left out of core dumps, cleansed
// before they are given back.
class KeyPool::LockedBytes {
public:
    explicit LockedBytes(size_t size) {
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages, at least one: with 4096-byte pages a request of 70 bytes maps
        // 4096, and 4097 bytes maps 8192.
        size_ = (std::max<size_t>(size, 1) + page - 1) / page * page;
        void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<unsigned char*>(p);
        // A failed mlock is not fatal; locked_ records it so the destructor unlocks only what was
        // locked.
        locked_ = ::mlock(data_, size_) == 0;
        ::madvise(data_, size_, MADV_DONTDUMP);
    }
    ~LockedBytes() {
        OPENSSL_cleanse(data_, size_);
        if (locked_)
            ::munlock(data_, size_);
        ::munmap(data_, size_);
    }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;

    unsigned char* data() const { return data_; }
    bool locked() const { return locked_; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool locked_ = false;
};

KeyPool& KeyPool::shared() {
    static KeyPool pool;
    return pool;
}

// A worker count of 0 means one worker per available core.
KeyPool::KeyPool(unsigned workers) : workers_(workers ? workers : coresAvailable()) {
    // OpenSSL sets up its own clean-up at exit on first use; doing that now makes it run after this
    // pool's destructor when the pool is a static.
    OPENSSL_init_crypto(0, nullptr);
}

KeyPool::~KeyPool() {
    empty();
}

KeyPool::Pair& KeyPool::pair(size_t slot) const {
    // Slot n starts at n * sizeof(Pair) in the block; launder is needed because each Pair was
    // placement-new'd there.
    return *std::launder(reinterpret_cast<Pair*>(secrets_->data() + slot * sizeof(Pair)));
}

std::string_view KeyPool::passwordLocked() const {
    // The password copy follows the last slot, so its offset is the slot count times sizeof(Pair).
    return {reinterpret_cast<const char*>(secrets_->data()) + slotBusy_.size() * sizeof(Pair), passwordSize_};
}

bool KeyPool::servesLocked(const std::string& password) const {
    // The sizes are compared first; the bytes are then compared in constant time.
    return running_ && password.size() == passwordSize_ &&
           CRYPTO_memcmp(password.data(), passwordLocked().data(), passwordSize_) == 0;
}

size_t KeyPool::outstandingLocked() const {
    // Keys still owed: those wanted, those being derived, and those ready.
    return running_ ? wanted_ + deriving_ + ready_.size() : 0;
}

void KeyPool::start(const std::string& password, size_t count) {
    // Nothing is derived for a password the encryption refuses.
    if (password.empty() || keyTextFault(password) != KeyTextFault::None || count == 0)
        return;
    // Two slots per worker, so each worker can have a key waiting while it derives the next.
    const size_t slots = 2 * static_cast<size_t>(workers_);
    try {
        auto secrets = std::make_unique<LockedBytes>(slots * sizeof(Pair) + password.size());
        for (size_t i = 0; i < slots; ++i)
            new (secrets->data() + i * sizeof(Pair)) Pair{};
        std::memcpy(secrets->data() + slots * sizeof(Pair), password.data(), password.size());
        std::lock_guard lock(mutex_);
        secrets_ = std::move(secrets);
        passwordSize_ = password.size();
        slotBusy_.assign(slots, false);
        ready_.clear();
        wanted_ = count;
        deriving_ = 0;
        stopping_ = false;
        failed_ = false;
        running_ = true;
    } catch (const std::bad_alloc&) {
        return; // without the pool every file derives its own key
    }
    // No more threads than keys wanted: with 8 workers and a count of 3, three threads start.
    const size_t threads = std::min<size_t>(workers_, count);
    std::unique_lock lock(mutex_);
    try {
        for (size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // If some threads started, the pool runs with those; if none did, it is torn down, with
        // the lock released first because empty takes the mutex itself.
        if (threads_.empty()) {
            lock.unlock();
            empty();
        }
    }
}

void KeyPool::expect(const std::string& password, size_t count) {
    std::unique_lock lock(mutex_);
    if (servesLocked(password)) {
        wanted_ += count;
        lock.unlock();
        wantWork_.notify_all();
        return;
    }
    // For a different password, the keys already owed are carried to the new pool along with this
    // count.
    count += outstandingLocked();
    lock.unlock();
    empty();
    start(password, count);
}

void KeyPool::passwordChanged(const std::string& active) {
    std::unique_lock lock(mutex_);
    if (!running_ || servesLocked(active))
        return;
    const size_t carried = outstandingLocked();
    lock.unlock();
    empty();
    start(active, carried);
}

KeyPool::Take KeyPool::take(const std::string& password, Salt& salt, EcbCipher& cipher) {
    std::unique_lock lock(mutex_);
    if (!running_)
        return Take::NotRunning;
    if (!servesLocked(password)) {
        lock.unlock();
        // passwordChanged takes the lock itself, so it is released around the call; the password
        // is checked again afterwards because the pool may have been restarted meanwhile.
        passwordChanged(password);
        lock.lock();
        if (!servesLocked(password))
            return Take::NotRunning;
    }
    // With nothing owed, one more key is asked for so that the wait below can end.
    if (ready_.empty() && deriving_ == 0 && wanted_ == 0) {
        wanted_ = 1; // more files than were expected
        wantWork_.notify_one();
    }
    keyReady_.wait(lock, [this] { return !ready_.empty() || failed_ || stopping_; });
    // Ends with NotRunning on stopping, or on a failed derivation when no key is ready.
    if (ready_.empty() || stopping_)
        return Take::NotRunning;
    const size_t slot = ready_.front();
    ready_.pop_front();
    Pair& p = pair(slot);
    salt = p.salt;
    const bool keyed = cipher.init(p.key.data(), true);
    // The slot is wiped as soon as its salt and key have been handed over, before the slot can be
    // reused.
    OPENSSL_cleanse(&p, sizeof p);
    slotBusy_[slot] = false;
    lock.unlock();
    wantWork_.notify_one();
    return keyed ? Take::Keyed : Take::NotRunning;
}

void KeyPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        size_t slot = slotBusy_.size();
        wantWork_.wait(lock, [&] {
            if (stopping_)
                return true;
            // Takes the first free slot; the wait ends only when a key is wanted and a slot is
            // free, or when the pool is stopping.
            slot = static_cast<size_t>(std::find(slotBusy_.begin(), slotBusy_.end(), false) - slotBusy_.begin());
            return wanted_ > 0 && slot < slotBusy_.size();
        });
        if (stopping_)
            return;
        slotBusy_[slot] = true;
        --wanted_;
        ++deriving_;
        // The password and the slot stay put until this thread has been joined.
        const std::string_view password = passwordLocked();
        Pair& p = pair(slot);
        // The derivation runs unlocked so that take and the other workers can proceed; the busy
        // mark keeps the slot to this thread.
        lock.unlock();
        const bool ok = freshSalt(p.salt) && deriveKey(password, p.salt.data(), p.key);
        lock.lock();
        --deriving_;
        if (ok) {
            ready_.push_back(slot);
        } else {
            OPENSSL_cleanse(&p, sizeof p);
            slotBusy_[slot] = false;
            // failed_ wakes the waiting takers, which return NotRunning when no key is ready.
            failed_ = true;
        }
        keyReady_.notify_all();
    }
}

void KeyPool::empty() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set before the join so that waiting workers leave their loop, and it stays
        // set so that woken takers return.
        stopping_ = true;
        threads.swap(threads_);
    }
    wantWork_.notify_all();
    for (auto& t : threads)
        t.join();
    std::lock_guard lock(mutex_);
    // The memory goes only after every worker has been joined, since the workers hold views into
    // it.
    secrets_.reset(); // cleansed as it goes
    passwordSize_ = 0;
    slotBusy_.clear();
    ready_.clear();
    wanted_ = 0;
    deriving_ = 0;
    running_ = false;
    failed_ = false;
    keyReady_.notify_all();
}

size_t KeyPool::keysHeld() const {
    std::lock_guard lock(mutex_);
    return running_ ? deriving_ + ready_.size() : 0;
}

size_t KeyPool::workersRunning() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

bool KeyPool::memoryLocked() const {
    std::lock_guard lock(mutex_);
    return secrets_ && secrets_->locked();
}

} // namespace orvex::aes
