// The built Orvex run as a process on its own temporary folders: what a pass does with files that other
// programs write, files of other users, same-named files met in passes one after another, and a subfolder
// swapped for a link while the pass works. Every .enc file is checked with the openssl command the README
// gives for decrypting.
#include "tests/support/orvexprocess.h"
#include "tests/support/peers.h"

#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvex::test;
namespace fs = std::filesystem;

namespace {

constexpr int kNobody = 65534;

// What the .enc file decrypts to with the README's openssl command; "<fails: ...>" when it does not.
std::string decrypted(const Orvex& o, const std::string& encPath, const std::string& password) {
    const std::string out = o.dir / "decrypted";
    const auto r = opensslDecrypt(encPath, out, password);
    return r.exitCode == 0 ? readFile(out) : "<fails: " + r.err + ">";
}

// Sets the modification time of `path` to `secondsAgo` before now.
void setModifiedAgo(const std::string& path, int secondsAgo) {
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - secondsAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// True when the running program has the file `path` open.
bool hasOpen(const Orvex& o, const std::string& path) {
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(o.process.processId()) + "/fd";
    for (const auto& e : fs::directory_iterator(fds, ec))
        if (fs::read_symlink(e.path(), ec) == path)
            return true;
    return false;
}

// True once the program has ended (polled: the test runs no event loop that would tell).
bool ended(Orvex& o) {
    return o.process.state() == QProcess::NotRunning || o.process.waitForFinished(1);
}

bool logHas(const Orvex& o, const std::string& text) {
    return readFile(o.dayLog()).find(text) != std::string::npos;
}

// Opens `path` for writing over and over, without waiting for a lease, until stopped.
class Writer {
public:
    explicit Writer(std::string path)
        : path_(std::move(path)), thread_([this] {
              while (!stop_) {
                  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0)
                      ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~Writer() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// Every read lease the check takes is held half a second (a slowed lease call), while a writer keeps
// opening the file: the lease is broken while it is held, every time. The program lives on, the file
// waits in the source folder; once the writer has gone, a pass takes it.
TEST(ScanBlackBox, ALeaseBrokenDuringTheCheckLeavesTheFileAndEndsNothing) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) { s.ScanInterval = 1000; });
    o.envChanges["LD_PRELOAD"] = ORVEX_SLOW_LEASE;
    o.envChanges["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    const std::string busy = o.dir / "src/busy.txt";
    writeRestingFile(busy, "being written");

    Writer writer(busy);
    o.start();
    const std::string waits = "Still being written, left for the next pass: " + busy + "\r\n";
    ASSERT_TRUE(waitFor([&] { return logHas(o, waits) || ended(o); }, 30000));
    // A few more passes under the writer.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_FALSE(ended(o)) << "the program ended, exit status " << o.process.exitCode();
    EXPECT_EQ(readFile(busy), "being written");
    EXPECT_TRUE(folderListing(o.dir / "done").empty());

    writer.stop();
    ASSERT_TRUE(waitFor([&] { return !exists(busy); }, 30000)) << "the file was not taken once the writer went";
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(readFile(o.dir / "done/busy.txt"), "being written");
    EXPECT_EQ(decrypted(o, o.dir / "dst/busy.txt.enc", "pw"), "being written");
}

// Orvex run as an ordinary user on a shared inbox: a file of another user cannot be leased, so nothing
// tells whether it is still open for writing. One changed 10 seconds ago stays in the source folder; one
// unchanged for minutes is taken.
TEST(ScanBlackBox, AnotherUsersFileIsTakenOnlyOnceItHasRestedAMinute) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root to make";
    Orvex o;
    o.runAsUid = kNobody;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) { s.ScanInterval = 1000; });
    o.start();
    ASSERT_TRUE(waitFor([&] { return logHas(o, "Orvex Is PAUSED at "); }));

    // The test's own files (root's): another user's, for the program.
    const std::string fresh = o.dir / "src/fresh.txt", rested = o.dir / "src/rested.txt";
    writeFile(fresh, "still growing");
    writeFile(rested, "long finished");
    for (const auto& path : {fresh, rested})
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    setModifiedAgo(fresh, 10);
    setModifiedAgo(rested, 5 * 60);

    ASSERT_TRUE(waitFor([&] { return !exists(rested); }, 20000)) << readFile(o.dayLog());
    const std::string waits = "Still being written, left for the next pass: " + fresh + "\r\n";
    ASSERT_TRUE(waitFor([&] { return logHas(o, waits); }, 10000)) << readFile(o.dayLog());
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_EQ(readFile(fresh), "still growing");
    EXPECT_EQ(folderListing(o.dir / "done"), std::vector<std::string>{"rested.txt"});
    EXPECT_EQ(readFile(o.dir / "done/rested.txt"), "long finished");
    EXPECT_EQ(folderListing(o.dir / "dst"), std::vector<std::string>{"rested.txt.enc"});
    EXPECT_EQ(decrypted(o, o.dir / "dst/rested.txt.enc", "pw"), "long finished");
}

// "Overwrite Existing Files" on, a photo of one name in two passes: the later one's .enc replaces the
// earlier one's, and the plain file under that name in the done folder is the later photo, the original of
// that .enc; the earlier photo is still in the done folder, under the time-stamped name.
TEST(ScanBlackBox, WithOverwriteOnTheDoneFileUnderANameIsTheOriginalOfItsEnc) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.ScanInterval = 1000;
        s.OverwriteFiles = true;
    });
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done";
    const std::string earlier = "\xFF\xD8\xFF\xE0 the earlier photo " + std::string(6000, 'e');
    const std::string later = "\xFF\xD8\xFF\xE0 the later photo " + std::string(9000, 'l');
    writeRestingFile(src + "/IMG_0001.JPG", earlier);

    o.start();
    ASSERT_TRUE(waitFor([&] { return countFiles(done) == 1 && !exists(src + "/IMG_0001.JPG"); }));
    writeRestingFile(src + "/IMG_0001.JPG", later);
    ASSERT_TRUE(waitFor([&] { return countFiles(done) == 2 && !exists(src + "/IMG_0001.JPG"); }));
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_EQ(folderListing(dst), std::vector<std::string>{"IMG_0001.JPG.enc"});
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), later);
    EXPECT_EQ(decrypted(o, dst + "/IMG_0001.JPG.enc", "pw"), later);
    std::string aside;
    for (const std::string& name : folderListing(done))
        if (name != "IMG_0001.JPG")
            aside = name;
    EXPECT_TRUE(QRegularExpression("^\\d{8} \\d{6}_IMG_0001\\.JPG$").match(QString::fromStdString(aside)).hasMatch())
        << aside;
    EXPECT_EQ(readFile(done + "/" + aside), earlier);
    EXPECT_TRUE(logHas(o, "File " + done + "/IMG_0001.JPG File exists rename file to " + aside + "\r\n"));
}

// "Include Sub Directories" on, a shared inbox: while the pass encrypts a large file listed before it,
// another user swaps the subfolder m/d (whose secret.txt the pass listed) for a link to the owner's private
// folder. The pass never follows the link: the private file stays where it was, byte for byte, and the
// listed file is reported as one that vanished.
TEST(ScanBlackBox, ASubfolderSwappedForALinkDuringThePassIsNeverFollowed) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.IncludeSubfolders = true;
        s.ScanInterval = 600000; // one pass
    });
    const std::string src = o.dir / "src", dst = o.dir / "dst", priv = o.dir / "private";
    makeDir(priv);
    const std::string secret = "the owner's own secret\n" + std::string(3000, 's');
    writeFile(priv + "/secret.txt", secret);
    ASSERT_EQ(::chmod((priv + "/secret.txt").c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat((priv + "/secret.txt").c_str(), &before), 0);
    {
        // A large file, listed first (a folder's files come before its subfolders).
        const int fd = ::open((src + "/big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(1 << 20, 'b');
        for (int i = 0; i < 384; ++i)
            ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        ::close(fd);
        setModifiedAgo(src + "/big.bin", 60);
    }
    makeDir(src + "/m");
    makeDir(src + "/m/d");
    writeRestingFile(src + "/m/d/secret.txt", "a file of the same name, planted");

    o.start();
    // The program has the large file open: the listing is made and the pass is at its first file.
    const std::string big = src + "/big.bin";
    ASSERT_TRUE(waitFor([&] { return hasOpen(o, big); }, 30000));
    ASSERT_TRUE(exists(big)) << "the large file was done before the swap; nothing was shown";
    ASSERT_EQ(::rename((src + "/m/d").c_str(), (src + "/m/d.old").c_str()), 0);
    ASSERT_EQ(::symlink(priv.c_str(), (src + "/m/d").c_str()), 0);

    const std::string vanished = "File " + src + "/m/d/secret.txt did not encrypt!\r\n";
    ASSERT_TRUE(waitFor([&] { return logHas(o, vanished); }, 60000)) << readFile(o.dayLog());
    ASSERT_TRUE(waitFor([&] { return logHas(o, "Orvex Is PAUSED at "); }));
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_EQ(folderListing(priv), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(readFile(priv + "/secret.txt"), secret);
    struct stat after {};
    ASSERT_EQ(::stat((priv + "/secret.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE(exists(dst + "/secret.txt.enc"));
    EXPECT_FALSE(exists(o.dir / "done/secret.txt"));
    EXPECT_FALSE(exists(o.dir / "rej/secret.txt"));
    // The planted file was left where it went; the large file went through.
    EXPECT_EQ(readFile(src + "/m/d.old/secret.txt"), "a file of the same name, planted");
    EXPECT_TRUE(exists(o.dir / "done/big.bin"));
    EXPECT_TRUE(exists(dst + "/big.bin.enc"));
}

// "Overwrite Existing Files" off, on a display with a window manager. p.txt has an earlier output and an
// earlier original in the done folder, so its pass asks both questions. While the first one is on screen,
// another program opens p.txt and writes "NEW-PART1 "; the operator answers Yes with the keyboard to each
// question shown; then the writer writes "NEW-PART2-END" and closes the file. The file is found being written
// after the answer and waits for a later pass, which takes all it holds: the output and the done file hold the
// same.
TEST(ScanBlackBox, AFileOpenedWhileTheOverwriteQuestionIsOnScreenGoesToDoneAsEncrypted) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.ScanInterval = 1000;
        s.OverwriteFiles = false;
    });
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done";
    const std::string path = src + "/p.txt";
    writeRestingFile(path, "as listed");
    writeRestingFile(dst + "/p.txt.enc", "an earlier output");
    writeRestingFile(done + "/p.txt", "an earlier p.txt");

    Display display;
    display.startWindowManager();
    o.display = display.name;
    o.start();
    const std::string title = "Overwrite Files";
    std::string box;
    ASSERT_TRUE(waitFor([&] { return !(box = display.visibleWindow(title)).empty() || ended(o); }, 60000))
        << display.windows();
    ASSERT_FALSE(box.empty()) << o.process.readAllStandardError().toStdString();

    const int writer = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "NEW-PART1 ", 10), 10);
    ASSERT_TRUE(display.pressKey(box, "y"));

    // The done-folder question comes next, or the file is left for a later pass.
    const std::string doneQuestion = " Moving orginal file " + done + "/p.txt already exists in the folder!.";
    const std::string waits = "Still being written, left for the next pass: " + path + "\r\n";
    ASSERT_TRUE(waitFor([&] { return logHas(o, doneQuestion) || logHas(o, waits); }, 30000)) << readFile(o.dayLog());
    if (logHas(o, doneQuestion)) {
        std::string second;
        ASSERT_TRUE(waitFor([&] { return !(second = display.visibleWindow(title, box)).empty(); }, 30000));
        ASSERT_TRUE(display.pressKey(second, "y"));
        ASSERT_TRUE(waitFor([&] { return !exists(path) || logHas(o, waits); }, 30000)) << readFile(o.dayLog());
    }
    ASSERT_EQ(::write(writer, "NEW-PART2-END", 13), 13);
    ::close(writer);

    // Every question from now on is answered Yes, until the file has left the source folder.
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string next = display.visibleWindow(title);
            if (!next.empty())
                display.pressKey(next, "y");
            return !exists(path);
        },
        60000))
        << readFile(o.dayLog());
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_TRUE(logHas(o, waits)) << readFile(o.dayLog());
    EXPECT_EQ(readFile(done + "/p.txt"), "NEW-PART1 NEW-PART2-END");
    EXPECT_EQ(decrypted(o, dst + "/p.txt.enc", "pw"), readFile(done + "/p.txt"));
    EXPECT_EQ(folderListing(dst), std::vector<std::string>{"p.txt.enc"});
    EXPECT_EQ(countFiles(done), 2u); // and the earlier p.txt, moved aside
}

// "Overwrite Existing Files" and "Include Sub Directories" on; IMG_0001.JPG and cam2/IMG_0001.JPG, and a
// done folder the program cannot write into. Pass after pass both stay in the source folder, and no output
// made for them piles up: at most one per original.
TEST(ScanBlackBox, OriginalsThatCannotLeaveTheSourcePileUpNoOutputs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the run as another user needs root";
    Orvex o;
    o.runAsUid = kNobody;
    seedConfigured(o, {{"pw", 1}});
    changeSettings(o, [](orvex::Settings& s) {
        s.ScanInterval = 1000;
        s.OverwriteFiles = true;
        s.IncludeSubfolders = true;
    });
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done";
    makeDir(src + "/cam2");
    writeRestingFile(src + "/IMG_0001.JPG", "\xFF\xD8\xFF\xE0 the first camera");
    writeRestingFile(src + "/cam2/IMG_0001.JPG", "\xFF\xD8\xFF\xE0 the second camera");
    ASSERT_EQ(::chmod(done.c_str(), 0555), 0);

    o.start();
    const auto passesEnded = [&] { return split(readFile(o.dayLog()), "Orvex Is PAUSED at ").size() - 1; };
    ASSERT_TRUE(waitFor([&] { return exists(o.dayLog()) && passesEnded() >= 5; }, 60000))
        << (exists(o.dayLog()) ? readFile(o.dayLog()) : "no log");
    EXPECT_EQ(o.terminate(), 0);

    const std::string log = readFile(o.dayLog());
    EXPECT_NE(log.find("File " + src + "/cam2/IMG_0001.JPG did not move to done folder! Permission denied."),
              std::string::npos)
        << log;
    EXPECT_EQ(readFile(src + "/IMG_0001.JPG"), "\xFF\xD8\xFF\xE0 the first camera");
    EXPECT_EQ(readFile(src + "/cam2/IMG_0001.JPG"), "\xFF\xD8\xFF\xE0 the second camera");
    EXPECT_LE(folderListing(dst).size(), 2u) << ::testing::PrintToString(folderListing(dst));
    EXPECT_TRUE(folderListing(done).empty());
}
