// The built Orvex as a process: one instance per data folder whatever lock file was left behind, the exit
// backup while a damaged settings file lies beside the settings, and the log lines the day's log cannot take.
// Where the tests run as root, the program runs as an ordinary user (nobody), so permission bits count.
#include "tests/support/orvexprocess.h"

#include <QDateTime>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace orvex::test;
namespace fs = std::filesystem;

namespace {

constexpr int kNobody = 65534;

// The program meets permission bits as an ordinary user does.
void asOrdinaryUser(Orvex& o) {
    if (::geteuid() == 0)
        o.runAsUid = kNobody;
}

// Which file lies at `path`, and when it was made: a file written anew differs in the time even where it
// gets back the inode number of one it replaced (a start-up may save twice, and the second new file can
// take the number the first freed).
std::pair<ino_t, std::int64_t> versionOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {0, 0};
    return {st.st_ino, std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// Starts the program and waits until its start-up has rewritten the settings file (so it has loaded).
void startAndWaitLoaded(Orvex& o) {
    const auto before = versionOf(o.data() + "/Orvex.cfg");
    o.start();
    ASSERT_TRUE(waitFor([&] { return versionOf(o.data() + "/Orvex.cfg") != before; }))
        << o.process.readAllStandardError().toStdString();
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// True when the process `pid` has its handler of SIGTERM in place (so its start is far enough to run the exit
// steps when ended).
bool catchesSigterm(qint64 pid) {
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("SigCgt:\t");
    if (at == std::string::npos)
        return false;
    const unsigned long long caught = std::stoull(status.substr(at + 8, 16), nullptr, 16);
    return (caught >> (SIGTERM - 1)) & 1;
}

// True when a process holds the lock of the lock file at `path`.
bool lockHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::vector<std::string> lockLeftovers(const std::string& data) {
    std::vector<std::string> out;
    for (const auto& name : folderListing(data))
        if (name.find("Orvex.lock") != std::string::npos)
            out.push_back(name);
    return out;
}

} // namespace

// Two desktop sessions of one user differ in their runtime and cache folders; the data folder is what
// they share, and one Orvex runs on it. A second data folder gets an Orvex of its own.
TEST(InstanceBlackBox, OneOrvexPerDataFolder) {
    Orvex o;
    o.start();
    ASSERT_TRUE(waitFor([&] { return o.started(); }));
    EXPECT_TRUE(fs::is_regular_file(o.data() + "/Orvex.lock"));

    makeDir(o.dir / "run2");
    makeDir(o.dir / "cache2");
    o.envChanges["XDG_RUNTIME_DIR"] = QString::fromStdString(o.dir / "run2");
    o.envChanges["XDG_CACHE_HOME"] = QString::fromStdString(o.dir / "cache2");
    EXPECT_TRUE(secondInstanceRefused(o));

    Orvex other;
    other.envChanges["XDG_RUNTIME_DIR"] = QString::fromStdString(o.dir / "run");
    other.envChanges["XDG_CACHE_HOME"] = QString::fromStdString(o.dir / "cache");
    other.start();
    ASSERT_TRUE(waitFor([&] { return other.started(); })) << other.process.readAllStandardError().toStdString();
    EXPECT_EQ(other.process.state(), QProcess::Running);
    EXPECT_EQ(other.terminate(), 0);
    EXPECT_EQ(o.terminate(), 0);
}

// Whatever lies where the lock file goes, and whatever its content or mode, the start goes on: what cannot
// serve as the lock file is replaced, a link is never followed, and a second instance is still refused.
TEST(InstanceBlackBox, ALeftoverLockFileNeverBlocksAStart) {
    struct Leftover {
        const char* what;
        std::function<void(const std::string& lock, const std::string& dir)> make;
    };
    const Leftover leftovers[] = {
        {"empty", [](const std::string& lock, const std::string&) { writeFile(lock, ""); }},
        {"another program's content",
         [](const std::string& lock, const std::string&) { writeFile(lock, "4242\nOrvex\x01\xff\nother-host\n"); }},
        {"mode 000",
         [](const std::string& lock, const std::string&) {
             writeFile(lock, "4242\n");
             fs::permissions(lock, fs::perms::none);
         }},
        {"write-only",
         [](const std::string& lock, const std::string&) {
             writeFile(lock, "");
             fs::permissions(lock, fs::perms::owner_write);
         }},
        {"a link to a file elsewhere",
         [](const std::string& lock, const std::string& dir) {
             writeFile(dir + "/elsewhere", "not the program's");
             fs::permissions(dir + "/elsewhere", fs::perms::owner_read);
             fs::create_symlink(dir + "/elsewhere", lock);
         }},
        {"a dangling link",
         [](const std::string& lock, const std::string& dir) { fs::create_symlink(dir + "/gone", lock); }},
        {"a FIFO", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"an empty folder", [](const std::string& lock, const std::string&) { makeDir(lock); }},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.what);
        Orvex o;
        asOrdinaryUser(o);
        fs::create_directories(o.data());
        fs::permissions(o.data(), fs::perms::owner_all);
        const std::string lock = o.data() + "/Orvex.lock";
        leftover.make(lock, o.dir.path());

        o.start();
        ASSERT_TRUE(waitFor([&] { return o.started() || o.process.state() != QProcess::Running; }));
        ASSERT_EQ(o.process.state(), QProcess::Running) << o.process.readAllStandardError().toStdString();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_TRUE(secondInstanceRefused(o));
        EXPECT_EQ(o.terminate(), 0);
        EXPECT_EQ(lockLeftovers(o.data()), std::vector<std::string>{"Orvex.lock"}) << "no temporary is left";
        if (exists(o.dir / "elsewhere")) {
            EXPECT_EQ(readFile(o.dir / "elsewhere"), "not the program's");
            EXPECT_EQ(modeOf(o.dir / "elsewhere"), 0400u);
        }
    }
}

// A folder that holds something where the lock file goes (a file, a subfolder, a folder nobody may enter)
// never stops a start either: it is moved aside whole as "Orvex.lock.moved-aside", and the next start takes
// the lock file the first one made.
TEST(InstanceBlackBox, AFolderWhereTheLockGoesIsMovedAsideWhole) {
    struct Folder {
        const char* what;
        std::function<void(const std::string& lock)> make;
    };
    const Folder folders[] = {
        {"a folder holding a file",
         [](const std::string& lock) {
             makeDir(lock);
             writeFile(lock + "/note.txt", "kept");
         }},
        {"a folder holding a folder",
         [](const std::string& lock) {
             fs::create_directories(lock + "/inner");
             writeFile(lock + "/inner/note.txt", "kept");
         }},
        {"a folder no one may enter",
         [](const std::string& lock) {
             makeDir(lock);
             writeFile(lock + "/note.txt", "kept");
             fs::permissions(lock, fs::perms::none);
         }},
    };
    for (const Folder& folder : folders) {
        SCOPED_TRACE(folder.what);
        Orvex o;
        asOrdinaryUser(o);
        fs::create_directories(o.data());
        fs::permissions(o.data(), fs::perms::owner_all);
        const std::string lock = o.data() + "/Orvex.lock";
        const std::string aside = lock + ".moved-aside";
        folder.make(lock);

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            o.start();
            ASSERT_TRUE(waitFor([&] {
                return (lockHeld(lock) && catchesSigterm(o.process.processId())) ||
                       o.process.state() != QProcess::Running;
            }));
            ASSERT_EQ(o.process.state(), QProcess::Running) << o.process.readAllStandardError().toStdString();
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
            EXPECT_TRUE(secondInstanceRefused(o));
            EXPECT_EQ(o.terminate(), 0);
            EXPECT_EQ(lockLeftovers(o.data()), (std::vector<std::string>{"Orvex.lock", "Orvex.lock.moved-aside"}));
        }
        fs::permissions(aside, fs::perms::owner_all);
        EXPECT_EQ(readFile(aside + (exists(aside + "/inner") ? "/inner/note.txt" : "/note.txt")), "kept");
    }
}

// After a good run the settings file is garbled. The run that keeps it aside as Orvex.cfg.unreadable writes the
// settings it could read (none); at the next exits, while that file lies beside the settings, the exit backup
// keeps the good settings. Once the operator has removed it, the exit backup follows the settings again.
TEST(InstanceBlackBox, TheGoodSettingsBackupStaysWhileAnUnreadableSettingsFileLiesBeside) {
    Orvex o;
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
    const std::string cfg = o.data() + "/Orvex.cfg";
    const std::string backup = o.data() + "/Last Config Backup/Orvex.cfg";
    startAndWaitLoaded(o);
    EXPECT_EQ(o.terminate(), 0);
    const std::string good = readFile(backup);
    ASSERT_EQ(good, readFile(cfg));

    writeFile(cfg, "garbled,,\r\n");
    startAndWaitLoaded(o);
    EXPECT_EQ(o.terminate(), 0);
    ASSERT_EQ(readFile(cfg + ".unreadable"), "garbled,,\r\n");
    ASSERT_EQ(readFile(cfg), kEmptyRecord) << "what the damaged run could read";
    EXPECT_EQ(readFile(backup), good);

    for (int run = 0; run < 2; ++run) {
        startAndWaitLoaded(o);
        EXPECT_EQ(o.terminate(), 0);
        EXPECT_EQ(readFile(backup), good);
    }
    const std::string kept = "A settings file that did not read whole is kept as " + cfg +
                             ".unreadable; until it is removed, the earlier backup stays: " + backup + "\r\n";
    const std::string log = readFile(o.dayLog());
    EXPECT_EQ(occurrences(log, kept), 3u) << "said at each of the three exits:\n" << log;

    fs::remove(cfg + ".unreadable");
    startAndWaitLoaded(o);
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(readFile(backup), readFile(cfg));
}

// The day's log cannot be written: its folder is blocked by a file, or the data folder is read-only. The
// failure is told on standard error when it happens, and at exit every line of the run that the log lacks
// follows there, so none is lost.
TEST(InstanceBlackBox, LogLinesTheDayLogCannotTakeGoToStandardError) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only data folder" : "log folder blocked");
        Orvex o;
        asOrdinaryUser(o);
        seedConfigured(o, {{"pw", 1}});
        for (const char* name : {"a.txt", "b.txt"})
            writeRestingFile(o.dir / ("src/" + std::string(name)), name);
        const std::string logs = o.data() + "/Daily Activity Logs";
        if (readOnly) {
            writeFile(o.data() + "/Orvex.lock", ""); // left by an earlier run, before the folder became read-only
            fs::permissions(o.data(), fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            writeFile(logs, "in the way");
        }
        const std::string reason = readOnly ? "Permission denied." : "Not a directory.";

        o.start();
        ASSERT_TRUE(waitFor([&] { return exists(o.dir / "done/a.txt") && exists(o.dir / "done/b.txt"); }))
            << o.process.readAllStandardError().toStdString();
        EXPECT_EQ(o.terminate(), 0);
        fs::permissions(o.data(), fs::perms::owner_all);

        const std::string err = o.process.readAllStandardError().toStdString();
        const std::string failed = "The day's log could not be written: " + o.dayLog() + ": " + reason;
        EXPECT_EQ(occurrences(err, failed + " Its lines are kept for the next write.\n"), 1u) << "told once:\n" << err;
        const size_t at = err.find(failed + " These lines were not written to it:\n");
        ASSERT_NE(at, std::string::npos) << err;
        const std::vector<std::string> lines = split(err.substr(at), "\n");
        size_t next = 1;
        for (const std::string text :
             {"Loading", "Loaded", "Orvex Is Running at ", "Encryped:  a.txt", "Encryped:  b.txt"}) {
            while (next < lines.size() && lines[next].find(text) == std::string::npos)
                ++next;
            ASSERT_LT(next, lines.size()) << text << " is missing:\n" << err;
            EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(lines[next].substr(0, 19)), "yyyy-MM-dd HH:mm:ss")
                            .isValid())
                << lines[next];
        }
        EXPECT_FALSE(exists(o.dayLog()));
    }
}
