#pragma once
// The AES file-encryption component.
//
// Output format (that of `openssl enc -aes-256-ecb -pbkdf2 -iter 100000 -md sha256`): the 8 bytes "Salted__",
// an 8-byte random salt, then the AES-256-ECB ciphertext with PKCS#7 padding. The key comes from the key
// text's ASCII bytes and the salt by PBKDF2-HMAC-SHA256 with 100,000 iterations, derived exactly as openssl
// derives key and IV together (ECB has no IV, so the key is all there is). Such a file decrypts with
//   openssl enc -d -aes-256-ecb -pbkdf2 -iter 100000 -md sha256 -pass env:VAR -in name.enc -out name
//
// While a scan pass runs, the key and salt of each file come ready from the key pool (keypool.h), derived
// ahead on every core; otherwise each file derives its own. Either way every file has its own fresh salt.
//
// The file is streamed in blocks (memory does not grow with its size) into a temporary file beside the
// output whose name does not end in ".enc"; it is renamed into place only when complete and removed on
// failure. Key material is wiped when replaced and when the object goes; it never appears in an error text.

#include "core/files/filestamp.h"
#include "platform/folderfd.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// What keeps a text from being key material under the "ascii" encoding (the first fault found).
enum class KeyTextFault { None, NotAscii, Nul };
KeyTextFault keyTextFault(const std::string& text);

class AesFileEncryptor {
public:
    // Status of encryptFile.
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kBadSettings = 2;   // an unsupported value, or no usable key
    static constexpr int32_t kSourceError = 3;   // the source cannot be opened or read, or is not a file
    static constexpr int32_t kTargetError = 4;   // the output cannot be written or put into place
    static constexpr int32_t kCipherError = 5;   // the salt or the cipher failed
    static constexpr int32_t kSourceChanged = 6; // the source changed while it was read; nothing written

    AesFileEncryptor() = default;
    ~AesFileEncryptor();
    AesFileEncryptor(const AesFileEncryptor&) = delete;
    AesFileEncryptor& operator=(const AesFileEncryptor&) = delete;

    // Each setter returns false, and sets the last error text, for a value it does not support. The
    // supported values: algorithm "aes", mode "ecb" (both in any letter case), key length 256, encoding
    // "ascii". A key text must be non-empty ASCII without NUL.
    bool setAlgorithm(const std::string& name);
    bool setMode(const std::string& mode);
    bool setKeyLength(int32_t bits);
    bool setKeyFromText(const std::string& text, const std::string& encoding);
    // ECB uses no IV; the text is checked like a key text (it may be empty) and kept for nothing else.
    bool setIvFromText(const std::string& text, const std::string& encoding);

    // Encrypts `source` into `target`. With `replaceExisting` false an existing target is never replaced
    // (the call fails instead). Returns kOk (1) on success, another status otherwise, with lastError().
    // The output's permission bits are the source's read and write bits limited by the umask.
    int32_t encryptFile(const std::string& source, const std::string& target, bool replaceExisting = true);
    // The same for a source reached through the open folder it lies in.
    int32_t encryptFileAt(const FileInFolder& source, const std::string& target, bool replaceExisting = true);

    // Why the last failed operation failed; empty after a success.
    const std::string& lastError() const { return lastError_; }

    // The source as it was encrypted by the last successful encryptFile (inode, size, modification time).
    const std::optional<FileStamp>& encryptedSource() const { return encryptedSource_; }
    // The output the last successful encryptFile put in place, as it was written (inode, size, modification
    // time): what tells it from any other file that later comes to bear its name.
    const std::optional<FileStamp>& writtenOutput() const { return writtenOutput_; }

private:
    bool fail(const std::string& why);
    int32_t fail(int32_t status, const std::string& why);
    bool settingsUsable();
    void wipeKey();

    bool algorithmOk_ = true;
    bool modeOk_ = true;
    bool keyLengthOk_ = true;
    std::string keyProblem_; // why the key cannot be used; empty when it can
    std::string ivProblem_;  // the same for the IV
    std::string keyText_;    // the key text's ASCII bytes
    bool keySet_ = false;
    std::string lastError_;
    std::optional<FileStamp> encryptedSource_;
    std::optional<FileStamp> writtenOutput_;
};

namespace aes {

constexpr size_t kKeySize = 32;
constexpr size_t kSaltSize = 8;
constexpr int kPbkdf2Iterations = 100000;

// AES-256-ECB through OpenSSL EVP: the one cipher path every file goes through. `update` may hold back up
// to one block; `out` needs room for the input plus one block.
class EcbCipher {
public:
    EcbCipher();
    ~EcbCipher();
    EcbCipher(const EcbCipher&) = delete;
    EcbCipher& operator=(const EcbCipher&) = delete;

    bool init(const unsigned char* key, bool padding);
    bool update(const unsigned char* in, size_t size, unsigned char* out, size_t& outSize);
    bool final(unsigned char* out, size_t& outSize);

private:
    void* ctx_; // EVP_CIPHER_CTX
};

// The key derived from a password and a salt, as openssl enc -pbkdf2 -iter 100000 -md sha256 derives it
// (PBKDF2-HMAC-SHA256, 100,000 iterations, one 32-byte block).
bool deriveKey(std::string_view password, const unsigned char* salt, std::array<unsigned char, kKeySize>& key);

// Encrypts whole blocks without padding (the raw block cipher, for known-answer checks).
std::vector<unsigned char> encryptBlocks(const std::array<unsigned char, kKeySize>& key,
                                         const std::vector<unsigned char>& blocks);

} // namespace aes

} // namespace orvex
