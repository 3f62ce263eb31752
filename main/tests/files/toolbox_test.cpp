#include "core/base/pathhelpers.h"
#include "core/files/toolbox.h"
#include "platform/files.h"
#include "testing/tempdir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvex;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

namespace {

std::vector<std::string> listAll(ArclabFileIOSystemToolbox& box, const std::string& folder, bool subfolders,
                                 const std::string& mask = "*.*") {
    const int32_t n = box.ToolboxListFiles(folder, mask, subfolders);
    std::vector<std::string> out;
    for (int32_t i = 1; i <= n; ++i)
        out.push_back(box.ToolboxListedFile(i));
    return out;
}

// A folder with one of every kind of entry a listing must pass over.
struct ListingTree : ::testing::Test {
    TempDir dir;
    std::string root = dir.path();

    void SetUp() override {
        for (const char* name : {"b", "a", "B", ".hidden", "\xff-not-utf8", "notes.txt"})
            writeFile(dir / name, name);
        orvex::test::makeDir(dir / "sub");
        orvex::test::makeDir(dir / "sub/inner");
        orvex::test::makeDir(dir / "A");
        writeFile(dir / "sub/z", "z");
        writeFile(dir / "sub/a.txt", "a");
        writeFile(dir / "sub/inner/x", "x");
        writeFile(dir / "A/f", "f");
        ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "link-to-file").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link-to-folder").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); // opening it would block the listing
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sockPath = dir / "socket";
        ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
        std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(sock);
        ::mknod((dir / "device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)); // only where allowed
    }
    // TempDir removes through QString, which cannot name a file whose name is not UTF-8.
    void TearDown() override { ::unlink((dir / "\xff-not-utf8").c_str()); }
};

} // namespace

TEST_F(ListingTree, RegularFilesOnlyInByteOrderFilesBeforeSubfolders) {
    ArclabFileIOSystemToolbox box;
    const std::vector<std::string> top = {root + "/.hidden", root + "/B",         root + "/a",
                                          root + "/b",       root + "/notes.txt", root + "/\xff-not-utf8"};
    EXPECT_EQ(listAll(box, root, false), top);

    std::vector<std::string> deep = top;
    for (const char* rel : {"/A/f", "/sub/a.txt", "/sub/z", "/sub/inner/x"})
        deep.push_back(root + rel);
    EXPECT_EQ(listAll(box, root, true), deep);
    EXPECT_EQ(listAll(box, root + "/", false), top) << "a trailing separator gives the same paths";

    EXPECT_EQ(listAll(box, root, true, "*.txt"), (std::vector<std::string>{root + "/notes.txt", root + "/sub/a.txt"}));
}

TEST_F(ListingTree, EntriesAreOneBasedAndBelongToTheirInstance) {
    ArclabFileIOSystemToolbox mainWindow;
    ArclabFileIOSystemToolbox history;
    ASSERT_EQ(mainWindow.ToolboxListFiles(root, "*.*", false), 6);
    ASSERT_EQ(history.ToolboxListFiles(root + "/sub", "*.*", false), 2);
    EXPECT_EQ(mainWindow.ToolboxListedFile(1), root + "/.hidden");
    EXPECT_EQ(history.ToolboxListedFile(1), root + "/sub/a.txt");
    for (int32_t i : {0, -1, 7})
        EXPECT_EQ(mainWindow.ToolboxListedFile(i), "") << i;

    // A new listing replaces the last one; a folder that cannot be read gives -1 and no entries.
    EXPECT_EQ(mainWindow.ToolboxListFiles(root + "/missing", "*.*", true), -1);
    EXPECT_EQ(mainWindow.ToolboxListedFile(1), "");
    EXPECT_EQ(mainWindow.ToolboxListFiles(root + "/a", "*.*", false), -1); // a file is not a folder
    EXPECT_EQ(history.ToolboxListedFile(2), root + "/sub/z");
}

TEST(Toolbox, UnreadableSubfolderIsSkipped) {
    TempDir dir;
    writeFile(dir / "a", "a");
    orvex::test::makeDir(dir / "locked");
    writeFile(dir / "locked/secret", "s");
    orvex::test::makeDir(dir / "open");
    writeFile(dir / "open/b", "b");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "open").c_str(), 0755);
    ::chmod((dir / "a").c_str(), 0644);
    ::chmod((dir / "open/b").c_str(), 0644);
    ::chmod((dir / "locked").c_str(), 0);

    // Root reads any folder, so the listing runs as an ordinary user in a child process.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ArclabFileIOSystemToolbox box;
        std::string out;
        const int32_t n = box.ToolboxListFiles(dir.path(), "*.*", true);
        for (int32_t i = 1; i <= n; ++i)
            out += box.ToolboxListedFile(i) + "\n";
        const bool written = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod((dir / "locked").c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(got, dir / "a" + "\n" + dir / "open/b" + "\n");
}

TEST(Toolbox, CopyReplacesRenameAndMoveNever) {
    TempDir dir;
    writeFile(dir / "src", "new");
    writeFile(dir / "dst", "old");
    ArclabFileIOSystemToolbox box;

    EXPECT_TRUE(box.ToolboxCopyFile(dir / "src", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "new");
    EXPECT_EQ(readFile(dir / "src"), "new");
    EXPECT_FALSE(box.ToolboxCopyFile(dir / "missing", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "new");

    writeFile(dir / "dst", "keep");
    EXPECT_FALSE(box.ToolboxRenameFile(dir / "src", dir / "dst"));
    EXPECT_FALSE(box.ToolboxMoveFile(dir / "src", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "keep");
    EXPECT_EQ(readFile(dir / "src"), "new");
    EXPECT_FALSE(box.ToolboxMoveFile(dir / "src", dir / "no-such-folder/x"));
    EXPECT_EQ(readFile(dir / "src"), "new");

    EXPECT_TRUE(box.ToolboxRenameFile(dir / "src", dir / "renamed"));
    EXPECT_TRUE(box.ToolboxMoveFile(dir / "renamed", dir / "moved"));
    EXPECT_FALSE(orvex::test::exists(dir / "renamed"));
    EXPECT_EQ(readFile(dir / "moved"), "new");
}

// A file keeps the creation date it was born with, whatever its modification time says: one unpacked
// from an archive or copied with its dates is as new as the moment it arrived.
TEST(Toolbox, CreationDateIsTheBirthTime) {
    TempDir dir;
    const std::string path = dir / "f";
    writeFile(path, "x");
    ArclabFileIOSystemToolbox box;
    const QDateTime born = box.ToolboxFileCreated(path);
    ASSERT_TRUE(born.isValid());
    EXPECT_LE(std::abs(born.secsTo(QDateTime::currentDateTime())), 60);

    for (const time_t modified : {time_t(946684800), time_t(4102444800)}) { // 2000-01-01 and 2100-01-01
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(box.ToolboxFileCreated(path), born) << modified;
    }
    EXPECT_FALSE(box.ToolboxFileCreated(dir / "missing").isValid());
}

// Where the file system records no birth time, the modification time stands in for it.
TEST(Toolbox, CreationDateFallsBackToTheModificationTime) {
    struct statx stx {};
    stx.stx_mask = STATX_TYPE | STATX_MTIME | STATX_BTIME;
    stx.stx_btime.tv_sec = 1700000000;
    stx.stx_mtime.tv_sec = 1600000000;
    EXPECT_EQ(creationDateOf(stx), QDateTime::fromSecsSinceEpoch(1700000000));
    stx.stx_mask &= ~STATX_BTIME;
    EXPECT_EQ(creationDateOf(stx), QDateTime::fromSecsSinceEpoch(1600000000));
}

TEST(Toolbox, ProgramDateIsTheExecutablesModificationTime) {
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/exe", &st), 0);
    const QDateTime date = ArclabFileIOSystemToolbox().ToolboxFileDate("Orvex.exe");
    EXPECT_EQ(date.toSecsSinceEpoch(), st.st_mtim.tv_sec);
}

TEST_F(ListingTree, FileCheckAcceptsOnlyRegularFilesThatOpen) {
    ArclabFileIOSystemToolbox box;
    EXPECT_TRUE(box.ToolboxFileCheck(dir / "a"));
    EXPECT_TRUE(box.ToolboxFileCheck(dir / ".hidden"));
    for (const char* name : {"sub", "link-to-file", "dangling", "fifo", "socket", "device", "missing"})
        EXPECT_FALSE(box.ToolboxFileCheck(dir / name)) << name;
    EXPECT_FALSE(box.ToolboxFileCheck(""));
}

// A file another program holds open for writing is still being written; one it only reads, or has closed,
// is not.
TEST(Toolbox, AFileOpenForWritingElsewhereIsStillBeingWritten) {
    TempDir dir;
    const std::string path = dir / "growing.log";
    writeFile(path, "first piece");
    ArclabFileIOSystemToolbox box;
    const QDateTime now = QDateTime::currentDateTime().addSecs(60); // the time plays no part here
    EXPECT_FALSE(box.FileStillBeingWritten(path, now));
    for (const int mode : {O_WRONLY | O_APPEND, O_RDWR}) {
        const int writer = ::open(path.c_str(), mode);
        ASSERT_GE(writer, 0);
        EXPECT_TRUE(box.FileStillBeingWritten(path, now)) << mode;
        ::close(writer);
    }
    const int reader = ::open(path.c_str(), O_RDONLY);
    EXPECT_FALSE(box.FileStillBeingWritten(path, now));
    ::close(reader);
    EXPECT_FALSE(box.FileStillBeingWritten(dir / "missing", now));
}

// A file modified less than 2 seconds ago is still being written, whether a lease can be taken on it (a
// writer that opens it anew for each piece holds it open only for a moment) or not. Where no lease can be
// asked for at all (here: a file of another owner, looked at without the right to lease it), nothing tells
// whether it is open for writing: it waits until it has rested a minute. A time ahead of "now" does not
// count.
TEST(Toolbox, ARecentlyModifiedFileIsStillBeingWritten) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string path = dir / "file";
    writeFile(path, "content");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const QDateTime modified = QDateTime::currentDateTime();
    const timespec times[2] = {{0, UTIME_OMIT}, {modified.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(modified.toSecsSinceEpoch());
    const struct {
        qint64 nowAfterMs;
        bool withLease;    // still being written where a lease can be taken
        bool withoutLease; // ... where none can be asked for
    } cases[] = {{0, true, true},        {1999, true, true},    {2000, false, true},
                 {10000, false, true},   {59999, false, true},  {60000, false, false},
                 {600000, false, false}, {-5000, false, false}, {-120000, false, false}};
    for (const bool leaseable : {true, false}) {
        SCOPED_TRACE(leaseable ? "a lease can be taken" : "no lease can be taken");
        if (!leaseable && ::geteuid() != 0)
            continue; // looking at a file as another user needs root
        for (const auto& c : cases) {
            const bool expected = leaseable ? c.withLease : c.withoutLease;
            if (leaseable) {
                EXPECT_EQ(ArclabFileIOSystemToolbox().FileStillBeingWritten(path, at.addMSecs(c.nowAfterMs)), expected)
                    << c.nowAfterMs;
                continue;
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Not the owner and without the right to lease: no lease can be taken.
                if (::setuid(65534) != 0)
                    ::_exit(3);
                ::_exit(ArclabFileIOSystemToolbox().FileStillBeingWritten(path, at.addMSecs(c.nowAfterMs)) ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), expected ? 1 : 0) << c.nowAfterMs;
        }
    }
}

// A lease broken while the check holds it (another program opens the file for writing meanwhile) means
// the file is being written, and the signal the break sends ends nothing. The check is run while a writer
// keeps opening the file without waiting for the lease; every check that takes the lease meets a break
// sooner or later, and the process lives on.
TEST(Toolbox, ABrokenLeaseMeansBeingWrittenAndEndsNothing) {
    TempDir dir;
    const std::string path = dir / "file";
    writeFile(path, "content");
    const QDateTime now = QDateTime::currentDateTime().addSecs(600);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            // O_NONBLOCK: the open breaks a lease and fails at once instead of waiting for it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    });
    ArclabFileIOSystemToolbox box;
    bool sawWriting = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until)
        sawWriting = box.FileStillBeingWritten(path, now) || sawWriting;
    stop = true;
    writer.join();
    EXPECT_TRUE(sawWriting);
    EXPECT_FALSE(box.FileStillBeingWritten(path, now)) << "nothing writes it any more";
}

// Every step on a listed file goes through the folder the listing opened: the listed folder is opened again
// level by level, never through a link, and only while it is still the folder that was listed.
TEST(Toolbox, AListedFolderIsReachedOnlyWhileItIsWhereTheListingFoundIt) {
    TempDir dir;
    const std::string src = dir / "src", elsewhere = dir / "private";
    for (const std::string& folder : {src, src + "/m", src + "/m/d", src + "/n", elsewhere})
        orvex::test::makeDir(folder);
    writeFile(src + "/top.txt", "top");
    writeFile(src + "/m/d/secret.txt", "theirs");
    writeFile(src + "/n/note.txt", "note");
    writeFile(elsewhere + "/secret.txt", "private");
    ArclabFileIOSystemToolbox box;
    ASSERT_EQ(box.ToolboxListFiles(src, "*.*", true), 3);
    ASSERT_EQ(box.ToolboxListedFile(2), src + "/m/d/secret.txt");

    const auto contentThrough = [&](int32_t index) -> std::string {
        const UniqueFd folder(box.ToolboxOpenListedFolder(index));
        if (folder.get() < 0)
            return errno == ENOENT ? "<gone>" : "<other error>";
        const std::string name = orvex::GetFileNameFromPath(box.ToolboxListedFile(index));
        const UniqueFd fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        char buf[64] = {};
        return fd.get() >= 0 && ::read(fd.get(), buf, sizeof buf - 1) >= 0 ? buf : "<unreadable>";
    };
    EXPECT_EQ(contentThrough(1), "top");
    EXPECT_EQ(contentThrough(2), "theirs");
    EXPECT_EQ(contentThrough(3), "note");

    // m/d swapped for a link to the private folder; n renamed away and replaced by another folder.
    ASSERT_EQ(::rename((src + "/m/d").c_str(), (src + "/m/d.old").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (src + "/m/d").c_str()), 0);
    ASSERT_EQ(::rename((src + "/n").c_str(), (dir / "n.away").c_str()), 0);
    orvex::test::makeDir(src + "/n");
    writeFile(src + "/n/note.txt", "planted");
    EXPECT_EQ(contentThrough(1), "top");
    EXPECT_EQ(contentThrough(2), "<gone>");
    EXPECT_EQ(contentThrough(3), "<gone>");
    EXPECT_EQ(contentThrough(4), "<gone>");
    EXPECT_EQ(contentThrough(0), "<gone>");

    // Put back where they were listed, they are reached again.
    ASSERT_EQ(::unlink((src + "/m/d").c_str()), 0);
    ASSERT_EQ(::rename((src + "/m/d.old").c_str(), (src + "/m/d").c_str()), 0);
    EXPECT_EQ(contentThrough(2), "theirs");
    EXPECT_EQ(readFile(elsewhere + "/secret.txt"), "private");
}
