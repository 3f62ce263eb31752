#include "core/files/aesfileencryptor.h"

#include "core/files/keypool.h"

#include "core/files/filetexts.h"
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace aes {

namespace {

constexpr size_t kBlock = 16;

EVP_CIPHER_CTX* asCtx(void* p) {
    return static_cast<EVP_CIPHER_CTX*>(p);
}

} // namespace

EcbCipher::EcbCipher() : ctx_(EVP_CIPHER_CTX_new()) {}

EcbCipher::~EcbCipher() {
    EVP_CIPHER_CTX_free(asCtx(ctx_));
} // also wipes the key schedule

bool EcbCipher::init(const unsigned char* key, bool padding) {
    if (!ctx_ || EVP_EncryptInit_ex(asCtx(ctx_), EVP_aes_256_ecb(), nullptr, key, nullptr) != 1)
        return false;
    return EVP_CIPHER_CTX_set_padding(asCtx(ctx_), padding ? 1 : 0) == 1;
}

bool EcbCipher::update(const unsigned char* in, size_t size, unsigned char* out, size_t& outSize) {
    outSize = 0;
    while (size > 0) {
        // EVP counts in int; feed large inputs in pieces.
        const int piece = static_cast<int>(std::min<size_t>(size, INT_MAX - kBlock));
        int written = 0;
        if (EVP_EncryptUpdate(asCtx(ctx_), out + outSize, &written, in, piece) != 1)
            return false;
        outSize += static_cast<size_t>(written);
        in += piece;
        size -= static_cast<size_t>(piece);
    }
    return true;
}

bool EcbCipher::final(unsigned char* out, size_t& outSize) {
    int written = 0;
    if (EVP_EncryptFinal_ex(asCtx(ctx_), out, &written) != 1)
        return false;
    outSize = static_cast<size_t>(written);
    return true;
}

std::vector<unsigned char> encryptBlocks(const std::array<unsigned char, kKeySize>& key,
                                         const std::vector<unsigned char>& blocks) {
    EcbCipher cipher;
    std::vector<unsigned char> out(blocks.size() + kBlock);
    size_t n = 0;
    size_t tail = 0;
    if (blocks.size() % kBlock != 0 || !cipher.init(key.data(), false) ||
        !cipher.update(blocks.data(), blocks.size(), out.data(), n) || !cipher.final(out.data() + n, tail))
        return {};
    out.resize(n + tail);
    return out;
}

} // namespace aes

namespace {

constexpr size_t kStreamBlock = 1 << 20;
constexpr size_t kPage = 4096;
constexpr char kMagic[] = "Salted__";
// Dirty output is pushed to the disk every this many bytes, so the final sync has little left to do.
constexpr off_t kWritebackEvery = 16 << 20;

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

// Why a text cannot be used as key material under the "ascii" encoding; empty when it can.
std::string asciiProblem(const std::string& text, const char* notAscii) {
    switch (keyTextFault(text)) {
    case KeyTextFault::NotAscii:
        return notAscii;
    case KeyTextFault::Nul:
        return text::kAesErrKeyNul;
    case KeyTextFault::None:
        break;
    }
    return {};
}

void wipe(std::string& s) {
    if (!s.empty())
        OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

// The process's file mode creation mask, read without changing it (changing it, even for a moment, would
// touch the files other threads create meanwhile).
mode_t currentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    return 022;
}

std::string errnoText(const char* prefix, int error) {
    return prefix + systemErrorText(error);
}

} // namespace

AesFileEncryptor::~AesFileEncryptor() {
    wipeKey();
}

void AesFileEncryptor::wipeKey() {
    wipe(keyText_);
    keySet_ = false;
}

bool AesFileEncryptor::fail(const std::string& why) {
    lastError_ = why;
    return false;
}

int32_t AesFileEncryptor::fail(int32_t status, const std::string& why) {
    lastError_ = why;
    return status;
}

bool AesFileEncryptor::setAlgorithm(const std::string& name) {
    algorithmOk_ = equalsIgnoringCase(name, text::kAesAlgorithm);
    return algorithmOk_ || fail(text::kAesErrAlgorithm);
}

bool AesFileEncryptor::setMode(const std::string& mode) {
    modeOk_ = equalsIgnoringCase(mode, text::kAesMode);
    return modeOk_ || fail(text::kAesErrMode);
}

bool AesFileEncryptor::setKeyLength(int32_t bits) {
    keyLengthOk_ = bits == text::kAesKeyLength;
    return keyLengthOk_ || fail(text::kAesErrKeyLength);
}

bool AesFileEncryptor::setKeyFromText(const std::string& text, const std::string& encoding) {
    wipeKey();
    keySet_ = true;
    if (!equalsIgnoringCase(encoding, text::kAesEncoding))
        keyProblem_ = text::kAesErrEncoding;
    else if (text.empty())
        keyProblem_ = text::kAesErrEmptyKey;
    else
        keyProblem_ = asciiProblem(text, text::kAesErrKeyNotAscii);
    if (!keyProblem_.empty())
        return fail(keyProblem_);
    keyText_ = text;
    return true;
}

bool AesFileEncryptor::setIvFromText(const std::string& text, const std::string& encoding) {
    ivProblem_ = equalsIgnoringCase(encoding, text::kAesEncoding) ? asciiProblem(text, text::kAesErrIvNotAscii)
                                                                  : std::string(text::kAesErrEncoding);
    return ivProblem_.empty() || fail(ivProblem_);
}

bool AesFileEncryptor::settingsUsable() {
    if (!algorithmOk_)
        return fail(text::kAesErrAlgorithm);
    if (!modeOk_)
        return fail(text::kAesErrMode);
    if (!keyLengthOk_)
        return fail(text::kAesErrKeyLength);
    if (!keySet_)
        return fail(text::kAesErrNoKey);
    if (!keyProblem_.empty())
        return fail(keyProblem_);
    if (!ivProblem_.empty())
        return fail(ivProblem_);
    return true;
}

int32_t AesFileEncryptor::encryptFile(const std::string& source, const std::string& target, bool replaceExisting) {
    return encryptFileAt({AT_FDCWD, source}, target, replaceExisting);
}

int32_t AesFileEncryptor::encryptFileAt(const FileInFolder& source, const std::string& target, bool replaceExisting) {
    lastError_.clear();
    encryptedSource_.reset();
    writtenOutput_.reset();
    if (!settingsUsable())
        return kBadSettings;

    // A name the file system cannot hold fails here, before any work is done.
    const std::filesystem::path targetPath(target);
    const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : ".";
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (targetPath.filename().string().size() > static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX))
        return fail(kTargetError, text::kAesErrTargetName);

    // Only a regular file is read; a FIFO or a device is never opened, a link never followed. A file whose
    // open folder is gone cannot be reached at all.
    if (source.folderFd < 0 && source.folderFd != AT_FDCWD)
        return fail(kSourceError, errnoText(text::kAesErrSourceOpen, ENOENT));
    struct stat st {};
    if (::fstatat(source.folderFd, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(kSourceError, errnoText(text::kAesErrSourceOpen, errno));
    if (!S_ISREG(st.st_mode))
        return fail(kSourceError, text::kAesErrSourceNotRegular);
    UniqueFd in(::openat(source.folderFd, source.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return fail(kSourceError, errnoText(text::kAesErrSourceOpen, errno));
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(kSourceError, text::kAesErrSourceNotRegular);
    const FileStamp before = FileStamp::of(st);
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // Never put the encryption in place of the plain file itself.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
            return fail(kTargetError, text::kAesErrTargetIsSource);
        if (!replaceExisting)
            return fail(kTargetError, text::kAesErrTargetExists);
    }

    // The key comes ready from the pool while a pass runs; otherwise it is derived here.
    aes::Salt salt{};
    aes::EcbCipher cipher;
    if (aes::KeyPool::shared().take(keyText_, salt, cipher) != aes::KeyPool::Take::Keyed) {
        if (!aes::freshSalt(salt))
            return fail(kCipherError, text::kAesErrRandom);
        std::array<unsigned char, aes::kKeySize> key{};
        const bool keyed = aes::deriveKey(keyText_, salt.data(), key) && cipher.init(key.data(), true);
        OPENSSL_cleanse(key.data(), key.size());
        if (!keyed)
            return fail(kCipherError, text::kAesErrCipher);
    }

    // The output takes the plain file's read and write bits, never wider than a new file of this user's
    // (another user's 0666 file gives an output only its owner can change) and without special bits.
    AtomicFile out;
    if (!out.open(target, st.st_mode & 0666 & ~currentUmask()))
        return fail(kTargetError, errnoText(text::kAesErrTargetWrite, errno));
    if (!out.write(kMagic, sizeof kMagic - 1) || !out.write(salt.data(), salt.size()))
        return fail(kTargetError, errnoText(text::kAesErrTargetWrite, errno));

    // A small file gets a buffer of its own size (and one page more, to meet its end in one read).
    const size_t blockSize = std::min(kStreamBlock, (static_cast<size_t>(st.st_size) / kPage + 1) * kPage);
    std::vector<unsigned char> plain(blockSize);
    std::vector<unsigned char> sealed(blockSize + 32);
    off_t total = 0;                                 // bytes read
    off_t written = sizeof kMagic - 1 + sizeof salt; // bytes written
    off_t flushedTo = 0;
    for (;;) {
        const ssize_t bytesRead = readSome(in.get(), plain.data(), plain.size());
        if (bytesRead < 0)
            return fail(kSourceError, errnoText(text::kAesErrSourceRead, errno));
        if (bytesRead == 0)
            break;
        const auto got = static_cast<size_t>(bytesRead);
        total += static_cast<off_t>(got);
        size_t n = 0;
        if (!cipher.update(plain.data(), got, sealed.data(), n))
            return fail(kCipherError, text::kAesErrCipher);
        if (!out.write(sealed.data(), n))
            return fail(kTargetError, errnoText(text::kAesErrTargetWrite, errno));
        written += static_cast<off_t>(n);
        if (written - flushedTo >= kWritebackEvery) {
            ::sync_file_range(out.fd(), flushedTo, written - flushedTo, SYNC_FILE_RANGE_WRITE);
            flushedTo = written;
        }
    }
    size_t n = 0;
    if (!cipher.final(sealed.data(), n))
        return fail(kCipherError, text::kAesErrCipher);
    if (!out.write(sealed.data(), n))
        return fail(kTargetError, errnoText(text::kAesErrTargetWrite, errno));

    // What was read must be the file as it still is: same inode at the path, same size and time.
    struct stat after {};
    const auto atPath = stampOfAt(source.folderFd, source.name);
    if (::fstat(in.get(), &after) != 0 || FileStamp::of(after) != before || total != before.size || !atPath ||
        *atPath != before)
        return fail(kSourceChanged, text::kAesErrSourceChanged);

    // The output keeps its inode, size and time when it takes its name.
    struct stat made {};
    if (::fstat(out.fd(), &made) != 0)
        return fail(kTargetError, errnoText(text::kAesErrTargetWrite, errno));
    if (!(replaceExisting ? out.commit() : out.commitNoReplace()))
        return fail(kTargetError, errno == EEXIST ? std::string(text::kAesErrTargetExists)
                                                  : errnoText(text::kAesErrTargetWrite, errno));
    encryptedSource_ = before;
    writtenOutput_ = FileStamp::of(made);
    return kOk;
}

KeyTextFault keyTextFault(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return KeyTextFault::NotAscii;
        if (c == '\0')
            return KeyTextFault::Nul;
    }
    return KeyTextFault::None;
}

} // namespace orvex
