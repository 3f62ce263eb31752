// The built Orvex run as a process on its own temporary folders: what becomes of the files it is given and
// of the files a killed run left behind. Every .enc file is checked with the openssl command the README
// gives for decrypting.
#include "tests/support/orvexprocess.h"
#include "tests/support/peers.h"

#include <QRegularExpression>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace orvex::test;
namespace fs = std::filesystem;

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The names in a folder other than `except`.
std::vector<std::string> othersIn(const std::string& folder, const std::string& except) {
    std::vector<std::string> out;
    for (const std::string& name : folderListing(folder))
        if (name != except)
            out.push_back(name);
    return out;
}

// True when `text` is `expected`; else says how long each is (the texts are too long to show).
::testing::AssertionResult isText(const std::string& text, const std::string& expected) {
    if (text == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text.size() << " bytes, not the " << expected.size() << " expected";
}

// What the .enc file decrypts to with the README's openssl command; "<fails: ...>" when it does not.
std::string decrypted(const Orvex& o, const std::string& encPath, const std::string& password) {
    const std::string out = o.dir / "decrypted";
    const auto r = opensslDecrypt(encPath, out, password);
    return r.exitCode == 0 ? readFile(out) : "<fails: " + r.err + ">";
}

} // namespace

// A writer appends to a file by opening it anew for each piece, every 0.3 s, while the program scans every
// second: no pass takes a piece of it. Once the writer has rested 2 seconds, one pass takes the whole file.
TEST(FilesBlackBox, AFileAppendedByReopeningIsTakenWholeOnceItRests) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.ScanInterval = 1000;
        s.OverwriteFiles = true; // a piece taken early would go in beside the first without a question
    });
    const std::string growing = o.dir / "src/card.log";
    o.start();
    ASSERT_TRUE(waitFor([&] { return readFile(o.dayLog()).find("Orvex Is PAUSED at ") != std::string::npos; }));

    std::string whole;
    auto longestGap = std::chrono::steady_clock::duration::zero();
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < 16; ++i) {
        const std::string piece(1024, static_cast<char>('a' + i));
        const int fd = ::open(growing.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        ::close(fd);
        whole += piece;
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(waitFor([&] { return !exists(growing); })) << "the file was not taken once the writer rested";
    EXPECT_EQ(o.terminate(), 0);
    if (longestGap >= std::chrono::milliseconds(1800))
        GTEST_SKIP() << "the writer itself stalled for "
                     << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count()
                     << " ms; the machine is too busy for this run to tell anything";

    EXPECT_EQ(folderListing(o.dir / "done"), std::vector<std::string>{"card.log"});
    EXPECT_TRUE(isText(readFile(o.dir / "done/card.log"), whole));
    EXPECT_EQ(folderListing(o.dir / "dst"), std::vector<std::string>{"card.log.enc"});
    EXPECT_TRUE(isText(decrypted(o, o.dir / "dst/card.log.enc", "pw"), whole));
    EXPECT_TRUE(folderListing(o.dir / "rej").empty());
    const std::string log = readFile(o.dayLog());
    EXPECT_GE(occurrences(log, "Still being written, left for the next pass: " + growing + "\r\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "Encryped:  card.log - Sucessful: "), 1u) << log;
}

// A run killed while it wrote left its hidden temporary files in the done and reject folders and in the
// two backup folders; the next start removes them. Only regular files of the exact temporary form go.
TEST(FilesBlackBox, StartUpRemovesLeftoverTemporariesFromEveryFolderItWrites) {
    Orvex o;
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
    const std::vector<std::string> folders = {o.dir / "done", o.dir / "rej", o.data() + "/Config Backup",
                                              o.data() + "/Last Config Backup"};
    const std::vector<std::string> leftovers = {".IMG_0001.JPG.q1W2e3.part", ".Orvex.cfg.000000.part",
                                                ".r\xE9sum\xE9.txt.ZZZZZZ.part"};
    const std::vector<std::string> kept = {"notes.part",    ".x.part",       ".y.abc.part",    ".z.Ab3dE9.part.bak",
                                           "x.Ab3dE9.part", "..Ab3dE9.part", ".a.Ab3-E9.part", "IMG_0001.JPG"};
    for (const std::string& folder : folders) {
        fs::create_directories(folder);
        for (const auto& name : leftovers)
            writeFile(folder + "/" + name, "half a copy");
        for (const auto& name : kept)
            writeFile(folder + "/" + name, name);
        makeDir(folder + "/.folder.Ab3dE9.part");
        fs::create_symlink(folder + "/IMG_0001.JPG", folder + "/.link.Ab3dE9.part");
        // Another user's file of that form is not ours to remove (only root can make one here).
        if (::geteuid() == 0) {
            writeFile(folder + "/.theirs.Ab3dE9.part", "theirs");
            ASSERT_EQ(::chown((folder + "/.theirs.Ab3dE9.part").c_str(), 65534, 65534), 0);
        }
    }

    o.start();
    ASSERT_TRUE(waitFor([&] { return o.started(); }));
    EXPECT_EQ(o.terminate(), 0);

    const std::string log = readFile(o.dayLog());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        for (const auto& name : leftovers)
            EXPECT_FALSE(exists(folder + "/" + name)) << name;
        for (const auto& name : kept)
            EXPECT_EQ(readFile(folder + "/" + name), name);
        EXPECT_TRUE(isDirectory(folder + "/.folder.Ab3dE9.part"));
        EXPECT_TRUE(fs::is_symlink(folder + "/.link.Ab3dE9.part"));
        if (::geteuid() == 0) {
            EXPECT_EQ(readFile(folder + "/.theirs.Ab3dE9.part"), "theirs");
        }
        EXPECT_EQ(occurrences(log, "Leftover temporary files removed from " + folder + ": 3\r\n"), 1u) << log;
    }
}

// "Include Sub Directories" and "Overwrite Existing Files" on, two cameras' IMG_0001.JPG dropped together,
// and an IMG_0001.JPG.enc left by an earlier pass: the first photo's copy replaces the earlier one, as the
// option says; the second photo's copy never replaces the first's: it goes in beside it under the
// time-stamped name its original gets in the done folder.
TEST(FilesBlackBox, TwoCamerasFilesOfOneNameEachKeepTheirOwnEncryptedCopy) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.IncludeSubfolders = true;
        s.OverwriteFiles = true;
    });
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done";
    writeFile(dst + "/IMG_0001.JPG.enc", "an earlier pass's copy");
    const std::string photo1 = "\xFF\xD8\xFF\xE0 camera one " + std::string(5000, '1');
    const std::string photo2 = "\xFF\xD8\xFF\xE0 camera two " + std::string(7000, '2');
    makeDir(src + "/cam1");
    makeDir(src + "/cam2");
    // Copied from the cards a while ago, so the first pass takes both.
    writeRestingFile(src + "/cam1/IMG_0001.JPG", photo1);
    writeRestingFile(src + "/cam2/IMG_0001.JPG", photo2);

    o.start();
    ASSERT_TRUE(waitFor([&] { return countFiles(done) == 2; }));
    EXPECT_EQ(o.terminate(), 0);

    // Both originals in done: the first under its own name, the second under the time-stamped one.
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), photo1);
    const auto doneOthers = othersIn(done, "IMG_0001.JPG");
    ASSERT_EQ(doneOthers.size(), 1u);
    const std::string stamped = doneOthers[0];
    EXPECT_TRUE(QRegularExpression("^\\d{8} \\d{6}_IMG_0001\\.JPG$").match(QString::fromStdString(stamped)).hasMatch())
        << stamped;
    EXPECT_EQ(readFile(done + "/" + stamped), photo2);

    // Two .enc files, each decrypting to its own original, under the names of the originals.
    EXPECT_EQ(folderListing(dst), (std::vector<std::string>{stamped + ".enc", "IMG_0001.JPG.enc"}));
    EXPECT_EQ(decrypted(o, dst + "/IMG_0001.JPG.enc", "pw"), photo1);
    EXPECT_EQ(decrypted(o, dst + "/" + stamped + ".enc", "pw"), photo2);

    const std::string log = readFile(o.dayLog());
    EXPECT_NE(log.find("Encryped:  IMG_0001.JPG - Sucessful: \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Encryped:  IMG_0001.JPG - Sucessful: saved as " + stamped +
                       ".enc; IMG_0001.JPG.enc holds another file of that name, encrypted earlier in this pass.\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("File " + src + "/cam2/IMG_0001.JPG File exists rename file to " + stamped + "\r\n"),
              std::string::npos)
        << log;
}
