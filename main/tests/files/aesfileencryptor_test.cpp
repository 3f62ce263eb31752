/*
 * Tests AesFileEncryptor, which encrypts one file into another with AES-256 in ECB mode under a
 * key derived by PBKDF2-HMAC-SHA256 from a password and a fresh salt. The output starts with a
 * 16-byte "Salted__" header holding that salt. Key derivation is checked against OpenSSL's
 * PKCS5_PBKDF2_HMAC, and the block cipher against a known-answer vector and the file output. The
 * output is checked by decrypting it with the opensslDecrypt helper. Further tests cover the
 * output's mode bits, refused settings with their messages, source and target errors that must
 * leave the folder as it was, and a source that grows during encryption. Each case configures a
 * fresh encryptor through configure() and works in a TempDir.
 */
#include "core/files/aesfileencryptor.h"
#include "core/files/filetexts.h"
#include "platform/files.h"
#include "testing/tempdir.h"
#include "tests/support/peers.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvex;
using orvex::test::folderListing;
using orvex::test::opensslDecrypt;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

namespace {

// configure() uses this as both the key text and the IV text, so its blanks must survive as part
// of the password.
constexpr char kPassword[] = "Tr0ub4dor&3 with blanks";
using KeyBytes = std::array<unsigned char, aes::kKeySize>;
using SaltBytes = std::array<unsigned char, aes::kSaltSize>;

// Deterministic for each seed, so a failing case repeats with the same bytes. Each byte is the low
// 8 bits of one mt19937 output.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen());
    return out;
}

// Reads two hex digits per byte; an odd trailing digit is dropped.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Applies the settings every passing case uses. Tests that expect a refusal spoil exactly one
// setting afterwards, so the error seen can come only from that setting.
void configure(AesFileEncryptor& aes, const std::string& password = kPassword) {
    aes.setAlgorithm("aes");
    aes.setMode("ecb");
    aes.setKeyLength(256);
    aes.setKeyFromText(password, "ascii");
    aes.setIvFromText(password, "ascii");
}

// Reference key from OpenSSL with the encryptor's own salt size, iteration count and key size. The
// EXPECT checks that the call reported success (1).
KeyBytes opensslKey(const std::string& password, const unsigned char* salt) {
    KeyBytes key{};
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, aes::kSaltSize,
                                aes::kPbkdf2Iterations, EVP_sha256(), aes::kKeySize, key.data()),
              1);
    return key;
}

} // namespace

// The derivation is openssl's: passwords shorter and longer than a hash block (the HMAC key is then the
// password's digest), blanks and quotes, and salts with zero and high bytes.
TEST(AesFileEncryptor, KeyDerivationGivesTheKeysOfOpensslPbkdf2) {
    const std::vector<std::string> passwords = {"a",
                                                "Tr0ub4dor&3 \"quoted\"",
                                                std::string(63, 'x'),
                                                std::string(64, 'y'),
                                                std::string(65, 'z'),
                                                std::string(200, '~')};
    const std::vector<SaltBytes> salts = {SaltBytes{}, SaltBytes{1, 2, 3, 4, 5, 6, 7, 8},
                                          SaltBytes{0xff, 0x80, 0, 0x7f, 0xfe, 1, 0, 0x36}};
    for (const auto& password : passwords)
        for (const auto& salt : salts) {
            SCOPED_TRACE(password.size());
            KeyBytes key{};
            ASSERT_TRUE(aes::deriveKey(password, salt.data(), key));
            EXPECT_EQ(key, opensslKey(password, salt.data()));
        }
}

TEST(AesFileEncryptor, OpensslDecryptsWhatItWrites) {
    TempDir dir;
    for (const size_t size :
         {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{65537}, size_t{3} * 1024 * 1024 + 5}) {
        SCOPED_TRACE(size);
        // Seeding with the size gives each size different content.
        const std::string plain = randomBytes(size, static_cast<unsigned>(size));
        writeFile(dir / "plain", plain);
        AesFileEncryptor aes;
        configure(aes);
        ASSERT_EQ(aes.encryptFile(dir / "plain", dir / "plain.enc"), AesFileEncryptor::kOk) << aes.lastError();
        EXPECT_EQ(aes.lastError(), "");

        const std::string enc = readFile(dir / "plain.enc");
        EXPECT_EQ(enc.substr(0, 8), "Salted__");
        // Padding always adds 1 to 16 bytes, so the body is the next multiple of 16 above size: 0
        // bytes gives 16, 15 gives 16, 16 gives 32 and 17 gives 32. The 16-byte header is added to
        // that.
        EXPECT_EQ(enc.size(), 16 + (size / 16 + 1) * 16) << "salt header plus PKCS#7-padded blocks";
        const auto result = opensslDecrypt(dir / "plain.enc", dir / "decrypted", kPassword);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(readFile(dir / "decrypted") == plain);
        // The listing shows that no temporary file remains beside the output and the decrypted
        // copy.
        EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"decrypted", "plain", "plain.enc"}));
    }
}

// The output takes the plain file's read and write bits, limited by the umask: never wider than a new file
// of the user's (another user's 0666 file in a shared inbox gives no output anyone may change), never with
// special or execute bits.
TEST(AesFileEncryptor, TheOutputsModeIsThePlainFilesReadWriteBitsLimitedByTheUmask) {
    TempDir dir;
    // Each output is the plain file's read and write bits masked by the umask. For example, 0660
    // with umask 027 gives 0640, and 06777 with umask 022 loses its special and execute bits,
    // giving 0644.
    const struct {
        mode_t plain;
        mode_t umask;
        mode_t output;
    } cases[] = {
        {0666, 022, 0644}, {0644, 022, 0644},  {0600, 022, 0600}, {0666, 077, 0600},
        {0666, 002, 0664}, {06777, 022, 0644}, {0444, 0, 0444},   {0660, 027, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "plain " << c.plain << ", umask " << c.umask);
        writeFile(dir / "plain", "content");
        ASSERT_EQ(::chmod((dir / "plain").c_str(), c.plain), 0);
        // umask is process-wide, so it is set only around encryptFile and restored before any
        // ASSERT can leave the loop early.
        const mode_t before = ::umask(c.umask);
        AesFileEncryptor aes;
        configure(aes);
        const int32_t status = aes.encryptFile(dir / "plain", dir / "plain.enc");
        ::umask(before);
        ASSERT_EQ(status, AesFileEncryptor::kOk) << aes.lastError();
        struct stat st {};
        ASSERT_EQ(::stat((dir / "plain.enc").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.output) << std::oct << (st.st_mode & 07777);
        ::unlink((dir / "plain.enc").c_str());
        ::unlink((dir / "plain").c_str());
    }
}

TEST(AesFileEncryptor, EverySaltIsFreshAndAWrongPasswordDoesNotDecrypt) {
    TempDir dir;
    const std::string plain = randomBytes(1000, 7);
    writeFile(dir / "plain", plain);
    AesFileEncryptor aes;
    configure(aes);
    ASSERT_EQ(aes.encryptFile(dir / "plain", dir / "one.enc"), 1);
    ASSERT_EQ(aes.encryptFile(dir / "plain", dir / "two.enc"), 1);
    // Bytes 8 to 15 hold the salt after "Salted__", and two encryptions of the same file must
    // differ there.
    EXPECT_NE(readFile(dir / "one.enc").substr(8, 8), readFile(dir / "two.enc").substr(8, 8));

    // The password differs in one character. openssl may fail on the padding or may, by chance,
    // write bytes, so either a non-zero exit or output unlike the plain text passes.
    const auto wrong = opensslDecrypt(dir / "one.enc", dir / "out", "Tr0ub4dor&4 with blanks");
    EXPECT_TRUE(wrong.exitCode != 0 || readFile(dir / "out") != plain);
}

// NIST SP 800-38A, F.1.5 ECB-AES256.Encrypt.
TEST(AesFileEncryptor, KnownAnswersOfTheBlockCipher) {
    const auto keyBytes = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::array<unsigned char, aes::kKeySize> key{};
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    const auto plain = fromHex("6bc1bee22e409f96e93d7e117393172a"
                               "ae2d8a571e03ac9c9eb76fac45af8e51"
                               "30c81c46a35ce411e5fbc1191a0a52ef"
                               "f69f2445df4f9b17ad2b417be66c3710");
    const auto cipher = fromHex("f3eed1bdb5d2a03c064b5a7e3db181f8"
                                "591ccb10d410ed26dc5ba74a31362870"
                                "b6ed21b99ca6f4f9f153e7b1beafed1d"
                                "23304b7a39f9f3ff067d8d8f9e24ecc7");
    // encryptBlocks works only on whole 16-byte blocks with no padding. A 15-byte input gives an
    // empty result.
    EXPECT_EQ(aes::encryptBlocks(key, plain), cipher);
    EXPECT_TRUE(aes::encryptBlocks(key, std::vector<unsigned char>(15)).empty()) << "only whole blocks";
}

TEST(AesFileEncryptor, FilesGoThroughTheSameBlockCipher) {
    TempDir dir;
    const std::string plain = randomBytes(32, 3);
    writeFile(dir / "plain", plain);
    AesFileEncryptor aes;
    configure(aes);
    ASSERT_EQ(aes.encryptFile(dir / "plain", dir / "plain.enc"), 1);
    const std::string enc = readFile(dir / "plain.enc");
    // 32 plain bytes plus one full padding block make 48 bytes after the 16-byte header.
    ASSERT_EQ(enc.size(), 16u + 48u);

    std::array<unsigned char, aes::kKeySize> key{};
    // The key is derived from the salt the file itself stores at offset 8. Padding is then added
    // by hand as sixteen bytes of value 16, so the file body must equal encryptBlocks applied to
    // that.
    ASSERT_TRUE(aes::deriveKey(kPassword, reinterpret_cast<const unsigned char*>(enc.data() + 8), key));
    std::vector<unsigned char> padded(plain.begin(), plain.end());
    padded.insert(padded.end(), 16, 16);
    const auto expected = aes::encryptBlocks(key, padded);
    EXPECT_EQ(std::vector<unsigned char>(enc.begin() + 16, enc.end()), expected);
}

TEST(AesFileEncryptor, UnsupportedSettingsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(AesFileEncryptor&)> spoil;
        const char* error;
    };
    const std::string secret = "s3cret-Key";
    const Case cases[] = {
        {"algorithm", [](AesFileEncryptor& a) { a.setAlgorithm("des"); }, text::kAesErrAlgorithm},
        {"mode", [](AesFileEncryptor& a) { a.setMode("cbc"); }, text::kAesErrMode},
        {"key length", [](AesFileEncryptor& a) { a.setKeyLength(128); }, text::kAesErrKeyLength},
        {"key encoding", [&](AesFileEncryptor& a) { a.setKeyFromText(secret, "utf-8"); }, text::kAesErrEncoding},
        {"IV encoding", [&](AesFileEncryptor& a) { a.setIvFromText(secret, "unicode"); }, text::kAesErrEncoding},
        {"empty key", [](AesFileEncryptor& a) { a.setKeyFromText("", "ascii"); }, text::kAesErrEmptyKey},
        {"key outside ASCII", [&](AesFileEncryptor& a) { a.setKeyFromText(secret + "\xc3\xa9", "ascii"); },
         text::kAesErrKeyNotAscii},
        {"key with NUL", [&](AesFileEncryptor& a) { a.setKeyFromText(secret + std::string(1, '\0'), "ascii"); },
         text::kAesErrKeyNul},
        {"IV outside ASCII", [&](AesFileEncryptor& a) { a.setIvFromText("\x80" + secret, "ascii"); },
         text::kAesErrIvNotAscii},
    };
    TempDir dir;
    writeFile(dir / "plain", "data");
    // For each spoiled setting, the setter sets lastError at once, and encryptFile then returns
    // kBadSettings with the same message. The message never contains the key text "s3cret", and no
    // file is created.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AesFileEncryptor aes;
        configure(aes, secret);
        c.spoil(aes);
        EXPECT_EQ(aes.lastError(), c.error) << "the setter reports it at once";
        EXPECT_EQ(aes.encryptFile(dir / "plain", dir / "plain.enc"), AesFileEncryptor::kBadSettings);
        EXPECT_EQ(aes.lastError(), c.error);
        EXPECT_EQ(aes.lastError().find("s3cret"), std::string::npos);
        EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"plain"});
    }

    // An encryptor with no key set refuses with its own message.
    AesFileEncryptor noKey;
    EXPECT_EQ(noKey.encryptFile(dir / "plain", dir / "plain.enc"), AesFileEncryptor::kBadSettings);
    EXPECT_EQ(noKey.lastError(), text::kAesErrNoKey);

    AesFileEncryptor anyCase;
    // Setting names are matched in any letter case, and an empty IV text is accepted.
    EXPECT_TRUE(anyCase.setAlgorithm("AES") && anyCase.setMode("ECB") && anyCase.setKeyLength(256) &&
                anyCase.setKeyFromText("k", "ASCII") && anyCase.setIvFromText("", "Ascii"));
    EXPECT_EQ(anyCase.encryptFile(dir / "plain", dir / "plain.enc"), 1);
}

TEST(AesFileEncryptor, SourceAndTargetProblemsLeaveNothingBehind) {
    TempDir dir;
    writeFile(dir / "plain", "data");
    writeFile(dir / "old.enc", "previous output");
    orvex::test::makeDir(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A symbolic link to a regular file is still refused as not regular, so the source is never
    // read through a link.
    ASSERT_EQ(::symlink((dir / "plain").c_str(), (dir / "link").c_str()), 0);
    // hardlink.enc shares plain's inode, so writing to it would change the source; it is refused
    // as the source itself.
    ASSERT_EQ(::link((dir / "plain").c_str(), (dir / "hardlink.enc").c_str()), 0);
    const std::string longName(252, 'n'); // with ".enc" one more than a file name may hold
    writeFile(dir / longName, "data");
    const auto before = folderListing(dir.path());

    struct Case {
        std::string source, target;
        bool replace;
        int32_t status;
        std::string error;
    };
    // Every case fails before anything is created, so the listing matches the one taken before and
    // old.enc keeps its content. Open and write errors end with the system's message, such as "No
    // such file or directory.", and replace = false with an existing target gives
    // kAesErrTargetExists.
    const Case cases[] = {
        {dir / "missing", dir / "missing.enc", true, AesFileEncryptor::kSourceError,
         std::string(text::kAesErrSourceOpen) + "No such file or directory."},
        {dir / "folder", dir / "folder.enc", true, AesFileEncryptor::kSourceError, text::kAesErrSourceNotRegular},
        {dir / "fifo", dir / "fifo.enc", true, AesFileEncryptor::kSourceError, text::kAesErrSourceNotRegular},
        {dir / "link", dir / "link.enc", true, AesFileEncryptor::kSourceError, text::kAesErrSourceNotRegular},
        {dir / "plain", dir / "no-folder/plain.enc", true, AesFileEncryptor::kTargetError,
         std::string(text::kAesErrTargetWrite) + "No such file or directory."},
        {dir / longName, dir / (longName + ".enc"), true, AesFileEncryptor::kTargetError, text::kAesErrTargetName},
        {dir / "plain", dir / "old.enc", false, AesFileEncryptor::kTargetError, text::kAesErrTargetExists},
        {dir / "plain", dir / "hardlink.enc", true, AesFileEncryptor::kTargetError, text::kAesErrTargetIsSource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        AesFileEncryptor aes;
        configure(aes);
        EXPECT_EQ(aes.encryptFile(c.source, c.target, c.replace), c.status);
        EXPECT_EQ(aes.lastError(), c.error);
        EXPECT_EQ(folderListing(dir.path()), before);
    }
    EXPECT_EQ(readFile(dir / "old.enc"), "previous output");
    EXPECT_EQ(readFile(dir / "plain"), "data");
}

namespace {

// The output being written, as a test sees it: a temporary name in `folder` other than `except`, or a
// nameless file there that this process holds open ("#<inode> (deleted)" under /proc/self/fd). Empty
// while there is none.
std::string outputBeingWritten(const std::string& folder, const std::string& except) {
    for (const auto& name : folderListing(folder))
        if (name != except)
            return name;
    std::error_code ec;
    // Errors from listing /proc/self/fd, or from a link that vanishes mid-scan, go into
    // error_codes, so the scan never throws while the worker runs.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const std::string link = std::filesystem::read_symlink(fd.path(), linkError).string();
        if (!linkError && link.starts_with(folder + "/#") && link.ends_with(" (deleted)"))
            return "(nameless)";
    }
    return {};
}

} // namespace

// The source grows while it is read: nothing is written, and the temporary file (nameless where the file
// system allows it; else a name that never ends in ".enc") is gone afterwards.
TEST(AesFileEncryptor, AFileThatChangesWhileEncryptedGivesNoOutput) {
    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "nameless temporary" : "named temporary");
        // The setting is global: one pass runs with nameless temporaries and one with named ones,
        // and it is put back to true once the worker has joined.
        orvex::setNamelessTemporariesAllowed(nameless);
        TempDir dir;
        orvex::test::makeDir(dir / "out");
        writeFile(dir / "out/big.enc", "previous output");
        {
            const int fd = ::open((dir / "big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0); // sparse: quick to make, slow enough to encrypt
            ::close(fd);
        }
        AesFileEncryptor aes;
        configure(aes);
        std::atomic<int32_t> status{0};
        // The worker stores its status when encryptFile returns. Polling it lets the wait end even
        // if encryption finishes before any temporary is seen.
        std::thread worker([&] { status = aes.encryptFile(dir / "big", dir / "out/big.enc"); });

        // Wait (without sleeping) for the temporary output to appear, then append to the source.
        std::string temp;
        while (temp.empty() && status == 0)
            temp = outputBeingWritten(dir / "out", "big.enc");
        if (!temp.empty()) {
            const int fd = ::open((dir / "big").c_str(), O_WRONLY | O_APPEND);
            // Appending one byte changes the source while it is being read, which must make
            // encryptFile give up with kSourceChanged.
            ASSERT_EQ(::write(fd, "x", 1), 1);
            ::close(fd);
        }
        worker.join();
        orvex::setNamelessTemporariesAllowed(true);
        ASSERT_FALSE(temp.empty()) << "the encryption finished before its temporary file was seen";
        if (!nameless) {
            // A named temporary starts with a dot and never ends in ".enc", so it cannot be taken
            // for a finished output.
            EXPECT_EQ(temp.front(), '.');
            EXPECT_NE(temp.substr(temp.size() - 4), ".enc");
        }
        EXPECT_EQ(status, AesFileEncryptor::kSourceChanged);
        EXPECT_EQ(aes.lastError(), text::kAesErrSourceChanged);
        // After the refusal, no encrypted source is recorded, the earlier big.enc keeps its
        // content, and no temporary file is left in the folder.
        EXPECT_FALSE(aes.encryptedSource().has_value());
        EXPECT_EQ(folderListing(dir / "out"), std::vector<std::string>{"big.enc"});
        EXPECT_EQ(readFile(dir / "out/big.enc"), "previous output");
    }
}
