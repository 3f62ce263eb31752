// The key derivation: PBKDF2-HMAC-SHA256 with 100,000 iterations, one 32-byte block.
//
// OpenSSL's own PBKDF2 sets up a new HMAC context for every iteration (allocations, context copies,
// cleansing), which makes it slow on one core and slower still when every core derives at once. Here the
// HMAC key's inner and outer states are computed once and each iteration is exactly two SHA-256 block
// operations on a fixed, pre-padded block, through OpenSSL's SHA-256 block function (its assembly,
// with the processor's SHA instructions where present). The result is the same bytes; the tests compare it
// with OpenSSL's PKCS5_PBKDF2_HMAC and with what `openssl enc -pbkdf2` decrypts.

// The SHA-256 block function is part of OpenSSL's low-level interface, which OpenSSL 3 marks deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "core/files/aesfileencryptor.h"

#include <cstdint>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace orvex::aes {

namespace {

constexpr size_t kShaBlock = SHA256_CBLOCK;      // 64
constexpr size_t kDigest = SHA256_DIGEST_LENGTH; // 32
static_assert(kDigest == kKeySize, "one PBKDF2 block is the whole key");

void storeBigEndian(const SHA_LONG (&h)[8], unsigned char* out) {
    for (size_t i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(h[i]);
    }
}

void loadBigEndian(const unsigned char* in, SHA_LONG (&h)[8]) {
    for (size_t i = 0; i < 8; ++i)
        h[i] = static_cast<SHA_LONG>(in[4 * i]) << 24 | static_cast<SHA_LONG>(in[4 * i + 1]) << 16 |
               static_cast<SHA_LONG>(in[4 * i + 2]) << 8 | static_cast<SHA_LONG>(in[4 * i + 3]);
}

// Cleanses every secret of one derivation when it goes.
struct Scratch {
    unsigned char pad[kShaBlock];
    SHA256_CTX inner, outer, work;
    unsigned char block[kShaBlock]; // one digest, then SHA-256 padding for a 64 + 32 byte message
    SHA_LONG sum[8];
    ~Scratch() { OPENSSL_cleanse(this, sizeof *this); }
};

} // namespace

bool deriveKey(std::string_view password, const unsigned char* salt, std::array<unsigned char, kKeySize>& key) {
    Scratch s{};

    // The HMAC key: the password, or its digest when longer than a block; zero-padded.
    unsigned char* hmacKey = s.block;
    std::memset(hmacKey, 0, kShaBlock);
    if (password.size() > kShaBlock) {
        if (!SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), hmacKey))
            return false;
    } else {
        std::memcpy(hmacKey, password.data(), password.size());
    }
    for (size_t i = 0; i < kShaBlock; ++i)
        s.pad[i] = hmacKey[i] ^ 0x36;
    if (!SHA256_Init(&s.inner) || !SHA256_Update(&s.inner, s.pad, kShaBlock))
        return false;
    for (size_t i = 0; i < kShaBlock; ++i)
        s.pad[i] = hmacKey[i] ^ 0x5c;
    if (!SHA256_Init(&s.outer) || !SHA256_Update(&s.outer, s.pad, kShaBlock))
        return false;

    // U1 = HMAC(password, salt || INT(1)).
    static const unsigned char kBlockIndex[4] = {0, 0, 0, 1};
    s.work = s.inner;
    if (!SHA256_Update(&s.work, salt, kSaltSize) || !SHA256_Update(&s.work, kBlockIndex, sizeof kBlockIndex) ||
        !SHA256_Final(s.block, &s.work))
        return false;
    s.work = s.outer;
    if (!SHA256_Update(&s.work, s.block, kDigest) || !SHA256_Final(s.block, &s.work))
        return false;
    loadBigEndian(s.block, s.sum);

    // U2..Un: each HMAC of a 32-byte message is one block after the key's block, padded for 96 bytes.
    std::memset(s.block + kDigest, 0, kShaBlock - kDigest);
    s.block[kDigest] = 0x80;
    s.block[kShaBlock - 2] = (8 * (kShaBlock + kDigest)) >> 8; // the length in bits: 768
    for (int n = 1; n < kPbkdf2Iterations; ++n) {
        std::memcpy(s.work.h, s.inner.h, sizeof s.work.h);
        SHA256_Transform(&s.work, s.block);
        storeBigEndian(s.work.h, s.block);
        std::memcpy(s.work.h, s.outer.h, sizeof s.work.h);
        SHA256_Transform(&s.work, s.block);
        storeBigEndian(s.work.h, s.block);
        for (size_t i = 0; i < 8; ++i)
            s.sum[i] ^= s.work.h[i];
    }
    storeBigEndian(s.sum, key.data());
    return true;
}

} // namespace orvex::aes
