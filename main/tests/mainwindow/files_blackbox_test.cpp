// The built Orvex run as a process on its own temporary folders: what becomes of the files it is given and
// of the files a killed run left behind. Every .enc file is checked with the openssl command the README
// gives for decrypting.
#include "core/files/leftovers.h"
#include "platform/files.h"
#include "platform/temporaryrecord.h"
#include "testing/killedwrite.h"
#include "testing/standins.h"
#include "tests/support/orvexprocess.h"
#include "tests/support/peers.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvex::test;
namespace fs = std::filesystem;
namespace temporaries = orvex::temporaries;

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

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The entry the record holds for the temporary at `path`, written for `target` beside it.
std::optional<temporaries::Entry> entryOf(const std::string& path, const std::string& target) {
    const orvex::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    return temporaries::entryFor(fs::path(path).parent_path(), fs::path(path).filename().string(), target, fd.get());
}

// Puts a user's new file at `path`, where the leftover recorded as `made` was, with the leftover's inode number
// where the file system gives it again (it gives freed numbers to new files); where it does not within a few
// hundred new files, the record is made to name the user's file's inode number, as it would after such a reuse.
void takeLeftoversPlaceAndNumber(const std::string& path, const temporaries::Entry& made, const std::string& content) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const fs::path folder = fs::path(path).parent_path();
    std::vector<std::string> tries;
    bool reused = false;
    for (int i = 0; i < 500 && !reused; ++i) {
        tries.push_back(folder / ("user file " + std::to_string(i)));
        writeFile(tries.back(), content);
        if (inodeOf(tries.back()) == made.ino) {
            ASSERT_EQ(::rename(tries.back().c_str(), path.c_str()), 0);
            tries.pop_back();
            reused = true;
        }
    }
    for (const auto& t : tries)
        ::unlink(t.c_str());
    if (reused)
        return;
    writeFile(path, content);
    temporaries::forget(made);
    temporaries::Entry entry = made;
    entry.ino = inodeOf(path);
    ASSERT_TRUE(temporaries::note(entry));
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

// A run killed while it wrote (on a file system without nameless files) left its temporary files wherever it
// writes: the done and reject folders, the data folder, its log folder and its two backup folders. The next
// start removes them, as the program's record of temporaries holds them, and nothing else: files of the very
// same look that the program did not make, folders, links, and (as root) a recorded file that is now another
// user's, all stay.
TEST(FilesBlackBox, StartUpRemovesLeftoverTemporariesFromEveryFolderItWrites) {
    Orvex o;
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
    const std::vector<std::string> folders = {o.dir / "done",
                                              o.dir / "rej",
                                              o.data(),
                                              o.data() + "/Daily Activity Logs",
                                              o.data() + "/Config Backup",
                                              o.data() + "/Last Config Backup"};
    const std::vector<std::string> lookAlikes = {".IMG_0001.JPG.q1W2e3.part",
                                                 ".Orvex.cfg.000000.part",
                                                 ".r\xE9sum\xE9.txt.ZZZZZZ.part",
                                                 "notes.part",
                                                 ".x.part",
                                                 ".y.abc.part",
                                                 ".z.Ab3dE9.part.bak",
                                                 "x.Ab3dE9.part",
                                                 "..Ab3dE9.part",
                                                 ".a.Ab3-E9.part",
                                                 ".notes.2024ab.tmp"};
    orvex::setTemporaryRecord(o.data() + "/" + orvex::kTemporaryRecordName);
    std::map<std::string, std::vector<std::string>> leftovers;
    for (const std::string& folder : folders) {
        fs::create_directories(folder);
        for (const char* target : {"IMG_0001.JPG", "Orvex.cfg", "r\xE9sum\xE9.txt"})
            leftovers[folder].push_back(leaveKilledWrite(folder + "/" + target, "half a copy"));
        for (const auto& name : lookAlikes)
            writeFile(folder + "/" + name, name);
        makeDir(folder + "/.folder.Ab3dE9.part");
        fs::create_symlink(folder + "/" + lookAlikes.front(), folder + "/.link.Ab3dE9.part");
    }
    // A recorded file that is now another user's is not ours to remove (only root can make one).
    std::string theirs;
    if (::geteuid() == 0) {
        theirs = leaveKilledWrite(o.dir / "done/theirs.txt", "theirs");
        EXPECT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    orvex::setTemporaryRecord(fs::path());

    o.start();
    // The folders are there already: the start is through once it has said what it removed.
    const auto toldAll = [&] {
        const std::string log = readFile(o.dayLog());
        return std::all_of(folders.begin(), folders.end(), [&](const std::string& folder) {
            return log.find("Leftover temporary files removed from " + folder + ": ") != std::string::npos;
        });
    };
    EXPECT_TRUE(waitFor(toldAll)) << readFile(o.dayLog());
    EXPECT_EQ(o.terminate(), 0);

    const std::string log = readFile(o.dayLog());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(leftovers[folder].size(), 3u);
        for (const auto& path : leftovers[folder]) {
            EXPECT_FALSE(path.empty());
            EXPECT_FALSE(exists(path)) << path;
        }
        for (const auto& name : lookAlikes)
            EXPECT_EQ(readFile(folder + "/" + name), name);
        EXPECT_TRUE(isDirectory(folder + "/.folder.Ab3dE9.part"));
        EXPECT_TRUE(fs::is_symlink(folder + "/.link.Ab3dE9.part"));
        EXPECT_EQ(occurrences(log, "Leftover temporary files removed from " + folder + ": 3\r\n"), 1u) << log;
    }
    if (!theirs.empty()) {
        EXPECT_EQ(readFile(theirs), "theirs");
    }
}

// A user's files named like temporaries (".x.XXXXXX.part", ".x.XXXXXX.tmp") that a pass moved into the done
// folder, or into the reject folder (their .enc stood there already as the very file, a hard link), are the
// user's: they survive the starts after it, and no start says it removed anything.
TEST(FilesBlackBox, AUsersFilesThatLookLikeTemporariesSurviveTheStartsAfterAPass) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done", rej = o.dir / "rej";
    const std::vector<std::string> taken = {".notes.2024ab.part", ".notes.2024ab.tmp"};
    const std::vector<std::string> rejected = {".draft.v2abcd.part", ".draft.v2abcd.tmp"};
    for (const auto& name : taken)
        writeRestingFile(src + "/" + name, "taken " + name);
    for (const auto& name : rejected) {
        writeRestingFile(src + "/" + name, "rejected " + name);
        ASSERT_EQ(::link((src + "/" + name).c_str(), (dst + "/" + name + ".enc").c_str()), 0);
    }

    o.start();
    ASSERT_TRUE(waitFor([&] { return countFiles(done) == 2 && countFiles(rej) == 2; })) << readFile(o.dayLog());
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(countFiles(src), 0u);
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        o.start();
        ASSERT_TRUE(waitFor([&] { return occurrences(readFile(o.dayLog()), " Loaded\r\n") == size_t(start); }));
        EXPECT_EQ(o.terminate(), 0);
    }

    for (const auto& name : taken) {
        EXPECT_EQ(readFile(done + "/" + name), "taken " + name);
        EXPECT_EQ(decrypted(o, dst + "/" + name + ".enc", "pw"), "taken " + name);
    }
    for (const auto& name : rejected)
        EXPECT_EQ(readFile(rej + "/" + name), "rejected " + name);
    EXPECT_EQ(readFile(o.dayLog()).find("Leftover temporary files removed"), std::string::npos) << readFile(o.dayLog());
}

// The day's log as a start finds it: one that ends with a whole line and is the user's own (0600) gets the
// new lines appended, the same file, its bytes untouched; any other file there (another mode, a last line
// without its end) is rewritten whole, its lines kept, and the day log is the user's, mode 0600.
TEST(FilesBlackBox, AStartAppendsToTodaysLogOrRewritesItPrivate) {
    struct Case {
        const char* what;
        std::string tail; // after the earlier run's lines
        unsigned mode;
        bool appended;
        std::string keptTail; // how the day log keeps the tail
    };
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "2026-01-01 00:00:00 an earlier run's line " + std::to_string(i) + "\r\n";
        return text;
    }();
    const Case cases[] = {
        {"the user's own, ending with a whole line", "", 0600, true, ""},
        {"planted readable and writable by anyone", "", 0666, false, ""},
        {"readable by the group", "", 0640, false, ""},
        {"a last line without its end", "cut sho", 0600, false, "cut sho\r\n"},
        {"a last line ended by LF alone", "lf line\n", 0600, false, "lf line\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orvex o;
        seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/false);
        makeDir(o.data() + "/Daily Activity Logs");
        writeFile(o.dayLog(), lines + c.tail);
        ASSERT_EQ(::chmod(o.dayLog().c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(o.dayLog().c_str(), &before), 0);

        o.start();
        // The folders are there already: the start is through once its lines are in the day log.
        ASSERT_TRUE(waitFor([&] { return readFile(o.dayLog()).find(" Loaded\r\n") != std::string::npos; }));
        EXPECT_EQ(o.terminate(), 0);

        struct stat after {};
        ASSERT_EQ(::stat(o.dayLog().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.appended);
        EXPECT_EQ(modeOf(o.dayLog()), 0600u);
        EXPECT_EQ(after.st_uid, ::geteuid());
        const std::string log = readFile(o.dayLog());
        const std::string kept = lines + c.keptTail;
        ASSERT_GT(log.size(), kept.size());
        EXPECT_TRUE(log.starts_with(kept));
        EXPECT_NE(log.find(" Loading\r\n", kept.size()), std::string::npos);
        EXPECT_TRUE(log.ends_with("\r\n"));
        EXPECT_EQ(occurrences(log, "an earlier run's line 19999\r\n"), 1u);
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

// A run killed while it wrote left named temporaries in the done folder and in the data folder. The user then
// removed one of each and saved a file of their own under its name, which got its inode number. The next start
// removes the leftovers that are still there and leaves the user's files: they were born later.
TEST(FilesBlackBox, AUsersFileBornLaterAtARecordedNameAndInodeNumberSurvivesTheStart) {
    Orvex o;
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
    const std::vector<std::string> folders = {o.dir / "done", o.data()};
    orvex::setTemporaryRecord(o.data() + "/" + orvex::kTemporaryRecordName);
    std::vector<std::string> users, leftovers;
    for (const std::string& folder : folders) {
        fs::create_directories(folder);
        const std::string taken = leaveKilledWrite(folder + "/IMG_0001.JPG", "half a copy");
        const std::string left = leaveKilledWrite(folder + "/IMG_0002.JPG", "half a copy");
        ASSERT_FALSE(taken.empty());
        ASSERT_FALSE(left.empty());
        const auto made = entryOf(taken, "IMG_0001.JPG");
        ASSERT_TRUE(made);
        takeLeftoversPlaceAndNumber(taken, *made, "the user's own");
        users.push_back(taken);
        leftovers.push_back(left);
    }
    orvex::setTemporaryRecord(fs::path());

    // Each folder had one leftover to remove.
    const auto removedOne = [&](const std::string& folder) {
        return occurrences(readFile(o.dayLog()), "Leftover temporary files removed from " + folder + ": 1\r\n") == 1;
    };
    o.start();
    EXPECT_TRUE(waitFor([&] { return removedOne(folders[0]) && removedOne(folders[1]); })) << readFile(o.dayLog());
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(occurrences(readFile(o.dayLog()), "Leftover temporary files removed from "), 2u);
    for (const auto& path : users)
        EXPECT_EQ(readFile(path), "the user's own") << path;
    for (const auto& path : leftovers)
        EXPECT_FALSE(exists(path)) << path;
}

// The record's place holds a folder (empty or not), a FIFO or a link: the start moves it aside whole, says so once in
// the day's log, and records its named temporaries again; the next start has nothing to say of it.
TEST(FilesBlackBox, ARecordsPlaceHoldingSomethingElseIsMovedAsideAndToldOnce) {
    for (const StandIn& c : standIns()) {
        SCOPED_TRACE(c.what);
        Orvex o;
        seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
        const std::string record = o.data() + "/" + orvex::kTemporaryRecordName;
        c.make(record, o.dir.path());
        const std::string told =
            "The record of temporary files was not a file of the user's own and was moved aside to " + record +
            ".moved-aside\r\n";

        o.start();
        EXPECT_TRUE(waitFor([&] { return occurrences(readFile(o.dayLog()), told) == 1; })) << readFile(o.dayLog());
        EXPECT_EQ(o.terminate(), 0);
        EXPECT_TRUE(c.isIt(record + ".moved-aside"));

        // The record serves again: a killed write there is removed at the next start, and nothing more is said.
        orvex::setTemporaryRecord(record);
        const std::string leftover = leaveKilledWrite(o.dir / "done/a.txt", "half");
        orvex::setTemporaryRecord(fs::path());
        ASSERT_FALSE(leftover.empty());
        o.start();
        EXPECT_TRUE(waitFor([&] {
            return readFile(o.dayLog()).find("Leftover temporary files removed from " + o.dir / "done" + ": 1") !=
                   std::string::npos;
        })) << readFile(o.dayLog());
        EXPECT_EQ(o.terminate(), 0);
        EXPECT_FALSE(exists(leftover));
        EXPECT_EQ(occurrences(readFile(o.dayLog()), told), 1u) << readFile(o.dayLog());
        EXPECT_EQ(occurrences(readFile(o.dayLog()), "The record of temporary files"), 1u);
    }
}
