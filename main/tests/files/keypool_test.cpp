/*
 * Tests the key pool, which derives keys ahead of time for a password, each with its own salt, and
 * hands one out per take together with an already-keyed cipher. Every handed-out cipher is checked
 * by `keyedFor`. That helper encrypts a fixed block with the cipher and compares the result with
 * the same block encrypted under a key derived here, independently, from the password and the
 * returned salt. A pool does nothing until `expect` arms it. `passwordChanged` and `empty` change
 * what it holds and how many worker threads run, and a later take must reflect that.
 */
#include "core/files/keypool.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace orvex::aes;

namespace {

using Key = std::array<unsigned char, kKeySize>;

// What the keyed cipher makes of one block, against what the key derived here from `salt` makes of it.
::testing::AssertionResult keyedFor(EcbCipher& cipher, const std::string& password, const Salt& salt) {
    // Sixteen bytes of 0x5a make one whole block. The 48-byte output leaves room for that block
    // plus whatever `final` appends.
    const std::vector<unsigned char> block(16, 0x5a);
    std::vector<unsigned char> out(48);
    size_t n = 0, tail = 0;
    if (!cipher.update(block.data(), block.size(), out.data(), n) || !cipher.final(out.data() + n, tail))
        return ::testing::AssertionFailure() << "the cipher failed";
    Key key{};
    if (!deriveKey(password, salt.data(), key))
        return ::testing::AssertionFailure() << "no key";
    // Only the first 16 output bytes are compared, so any padding block from `final` plays no part
    // in the check.
    if (std::vector<unsigned char>(out.begin(), out.begin() + 16) != encryptBlocks(key, block))
        return ::testing::AssertionFailure() << "the key is not that of \"" << password << "\" and its salt";
    return ::testing::AssertionSuccess();
}

// Memory locking is only expected when the lock limit is unlimited or at least four pages. Below
// that, the test skips the `memoryLocked` check instead of failing.
bool lockingAllowed() {
    rlimit limit{};
    return ::getrlimit(RLIMIT_MEMLOCK, &limit) == 0 &&
           (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 4 * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)));
}

} // namespace

TEST(KeyPool, EveryTakeHasAFreshSaltAndTheKeyOfThatSalt) {
    KeyPool pool(4);
    const std::string password = "pool password";
    constexpr int kFiles = 24;
    pool.expect(password, kFiles);
    std::set<Salt> salts;
    // With 24 expected, 27 takes are made. All of them must come back Keyed.
    for (int i = 0; i < kFiles + 3; ++i) { // a few more than expected are derived on demand
        Salt salt{};
        EcbCipher cipher;
        ASSERT_EQ(pool.take(password, salt, cipher), KeyPool::Take::Keyed) << i;
        EXPECT_TRUE(keyedFor(cipher, password, salt)) << i;
        salts.insert(salt);
    }
    // Every salt must differ from every other: 27 takes give 27 distinct set entries.
    EXPECT_EQ(salts.size(), size_t{kFiles + 3});
    pool.empty();
}

// A change of the active password while keys are ready and others are being derived: no key of the old
// password is handed out afterwards, whether the change is announced or only seen in the next take.
TEST(KeyPool, AfterAPasswordChangeNoKeyOfTheOldPasswordIsHandedOut) {
    KeyPool pool(4);
    const std::string before = "before", after = "after";
    // Both passes run on the same pool. Each ends with `empty`, so the second pass starts from a
    // freshly armed pool.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "seen in the take");
        pool.expect(before, 30);
        for (int i = 0; i < 3; ++i) {
            Salt salt{};
            EcbCipher cipher;
            ASSERT_EQ(pool.take(before, salt, cipher), KeyPool::Take::Keyed);
            EXPECT_TRUE(keyedFor(cipher, before, salt));
        }
        if (announced)
            pool.passwordChanged(after);
        // Keys for "before" may still be ready or in progress here. Each take asks for "after" and
        // must get a cipher keyed with "after" and its salt.
        for (int i = 0; i < 10; ++i) {
            Salt salt{};
            EcbCipher cipher;
            ASSERT_EQ(pool.take(after, salt, cipher), KeyPool::Take::Keyed) << "the rest of the pass goes on ahead";
            EXPECT_TRUE(keyedFor(cipher, after, salt)) << i;
        }
        pool.empty();
    }
}

TEST(KeyPool, HoldsNoKeyAndNoThreadUnlessArmed) {
    KeyPool pool(3);
    Salt salt{};
    EcbCipher cipher;
    // Before `expect`, nothing is ready, so the take reports NotRunning instead of deriving.
    EXPECT_EQ(pool.take("pw", salt, cipher), KeyPool::Take::NotRunning) << "the caller derives its own key";
    EXPECT_EQ(pool.workersRunning(), 0u);

    pool.expect("pw", 10);
    EXPECT_EQ(pool.workersRunning(), 3u) << "one thread per worker";
    if (lockingAllowed()) {
        EXPECT_TRUE(pool.memoryLocked());
    }
    ASSERT_EQ(pool.take("pw", salt, cipher), KeyPool::Take::Keyed);

    pool.empty();
    EXPECT_EQ(pool.keysHeld(), 0u);
    EXPECT_EQ(pool.workersRunning(), 0u);
    EXPECT_FALSE(pool.memoryLocked());
    EXPECT_EQ(pool.take("pw", salt, cipher), KeyPool::Take::NotRunning);

    pool.expect("pw", 2);
    // Workers are capped by the keys expected: a pool of 3 expecting 2 runs 2 threads, while
    // expecting 10 ran all 3.
    EXPECT_EQ(pool.workersRunning(), 2u) << "no more threads than keys expected";
    // An empty password stops every worker and drops every held key.
    pool.passwordChanged("");
    EXPECT_EQ(pool.workersRunning(), 0u) << "no active password: nothing to derive";
    EXPECT_EQ(pool.keysHeld(), 0u);

    pool.expect("caf\xc3\xa9", 5);
    EXPECT_EQ(pool.workersRunning(), 0u) << "nothing is derived for a password the encryption refuses";
}
