// The check that no one but the user or root can swap a folder or file on its way from "/". The tests run as
// root, so root stands for the user and uid 65534 for another user; every layout is made below a temporary
// folder in /tmp, itself a sticky folder others may write, as the temporary folders of a normal setup are.
#include "platform/files.h"
#include "platform/safelevels.h"
#include "testing/tempdir.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using orvex::test::TempDir;

namespace {

constexpr uid_t kOther = 65534;
constexpr gid_t kSharedGroup = 65534; // a group others are in
constexpr gid_t kPrivateGroup = 0;    // "root", root's primary group with no other member

// The folder is made at 0700 and given its final mode with chmod only after chown. Because chmod
// does not apply the umask as mkdir does, the exact bits in each case stand as written, including
// setgid 02775 and sticky 01777.
void folder(const std::string& path, mode_t mode, uid_t owner = 0, gid_t group = kPrivateGroup) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Files follow the same order as folders: write the content, set the owner and group, then set the
// exact mode last.
void file(const std::string& path, mode_t mode, uid_t owner = 0, gid_t group = kPrivateGroup) {
    orvex::test::writeFile(path, "content");
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// lchown changes the owner of the link itself, not of its target, so a case can give a link to
// another user while the target stays root's. The group number follows the owner, which is 0 for
// root or 65534 for the other user.
void link(const std::string& target, const std::string& path, uid_t owner = 0) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
}

// Two things are the same object when they share a device and an inode. stat follows links, so a
// path that goes through a link matches the fd opened on the folder it reaches.
bool sameObject(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Each row builds a layout under the test folder and opens one path in it. An accepted row must
// give an fd on that very object. A refused row must name the first level refused, its reason and
// whether it is unsafe. Rows refused for an ownership or write problem are unsafe, while a loop, a
// missing level, a file on the way, or something other than a file at the end gives the error text
// with unsafe false.
TEST(SafeLevels, EveryLevelFromTheRootIsTheUsersOrRootsAndClosedToOthers) {
    // Only root may chown a level to uid 65534, and every "another user" row needs that.
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a level can belong to another user";
    using L = LastLevel;
    // The rows show the rules. Write access through a group counts against a level only when
    // others are in the group, so 0775 under the private group passes and 02775 under the shared
    // group fails. A sticky level above passes only if the entry below it is the user's, since
    // otherwise that entry's owner could rename it. SharedFolder lets the last folder be another
    // user's and writable by everyone, but only when its parent is not sticky.
    const struct {
        const char* label;
        std::function<void(const std::string& d)> make;
        std::string path; // below the test folder
        LastLevel last;
        std::string refused; // the level named, below the test folder; empty: accepted
        std::string reason;
        bool unsafe;
    } cases[] = {
        {"folders of the user's own, closed to others",
         [](auto d) { folder(d + "/a", 0755), folder(d + "/a/b", 0700); }, "a/b", L::PrivateFolder, "", "", false},
        {"a level above of another user", [](auto d) { folder(d + "/a", 0755, kOther), folder(d + "/a/b", 0700); },
         "a/b", L::PrivateFolder, "a", levels::kOthersOwn, true},
        {"a team share above, writable by a shared group (2775)",
         [](auto d) { folder(d + "/a", 02775, 0, kSharedGroup), folder(d + "/a/b", 0700); }, "a/b", L::PrivateFolder,
         "a", levels::kOthersWrite, true},
        {"a level above writable by everyone", [](auto d) { folder(d + "/a", 0777), folder(d + "/a/b", 0700); }, "a/b",
         L::PrivateFolder, "a", levels::kOthersWrite, true},
        {"a /tmp-style sticky level above a folder of the user's",
         [](auto d) { folder(d + "/a", 01777), folder(d + "/a/b", 0700); }, "a/b", L::PrivateFolder, "", "", false},
        {"a sticky level above a folder of another user",
         [](auto d) { folder(d + "/a", 01777), folder(d + "/a/b", 0700, kOther); }, "a/b", L::PrivateFolder, "a/b",
         levels::kOthersOwn, true},
        {"a umask of 002 with the user's private group",
         [](auto d) { folder(d + "/a", 0775), folder(d + "/a/b", 0770); }, "a/b", L::PrivateFolder, "", "", false},
        {"the folder itself writable by others", [](auto d) { folder(d + "/a", 0755), folder(d + "/a/b", 0777); },
         "a/b", L::PrivateFolder, "a/b", levels::kOthersWrite, true},
        {"the folder itself sticky and writable by others",
         [](auto d) { folder(d + "/a", 0755), folder(d + "/a/b", 01777); }, "a/b", L::PrivateFolder, "a/b",
         levels::kOthersWrite, true},
        {"a shared inbox of another user's, writable by everyone",
         [](auto d) { folder(d + "/a", 0755), folder(d + "/a/b", 0777, kOther); }, "a/b", L::SharedFolder, "", "",
         false},
        {"a shared inbox of another user's in a sticky folder, where its owner could rename it",
         [](auto d) { folder(d + "/a", 01777), folder(d + "/a/b", 0777, kOther); }, "a/b", L::SharedFolder, "a/b",
         levels::kOthersOwn, true},
        {"a shared inbox under a team share",
         [](auto d) { folder(d + "/a", 02775, 0, kSharedGroup), folder(d + "/a/b", 01777); }, "a/b", L::SharedFolder,
         "a", levels::kOthersWrite, true},
        {"a link of the user's to a good folder",
         [](auto d) { folder(d + "/real", 0700), link(d + "/real", d + "/a"); }, "a", L::PrivateFolder, "", "", false},
        {"a relative link up and across",
         [](auto d) { folder(d + "/real", 0700), folder(d + "/a", 0755), link("../real", d + "/a/l"); }, "a/l",
         L::PrivateFolder, "", "", false},
        {"a link to a folder below another user's level",
         [](auto d) { folder(d + "/o", 0755, kOther), folder(d + "/o/t", 0700), link(d + "/o/t", d + "/a"); }, "a",
         L::PrivateFolder, "o", levels::kOthersOwn, true},
        {"another user's link in a sticky folder",
         [](auto d) { folder(d + "/real", 0700), folder(d + "/s", 01777), link(d + "/real", d + "/s/l", kOther); },
         "s/l", L::SharedFolder, "s/l", levels::kOthersOwn, true},
        {"links that lead to each other", [](auto d) { link(d + "/l2", d + "/l1"), link(d + "/l1", d + "/l2"); }, "l1",
         L::PrivateFolder, "l1", "Too many levels of symbolic links.", false},
        {"a missing level", [](auto d) { folder(d + "/a", 0755); }, "a/gone", L::PrivateFolder, "a/gone",
         "No such file or directory.", false},
        {"a file on the way", [](auto d) { file(d + "/f", 0644); }, "f/b", L::PrivateFolder, "f", "Not a directory.",
         false},
        {"a library of the user's own", [](auto d) { folder(d + "/lib", 0755), file(d + "/lib/x.so", 0755); },
         "lib/x.so", L::PrivateFile, "", "", false},
        {"a library in a /tmp-style sticky folder",
         [](auto d) { folder(d + "/lib", 01777), file(d + "/lib/x.so", 0644); }, "lib/x.so", L::PrivateFile, "", "",
         false},
        {"a library a shared group may write",
         [](auto d) { folder(d + "/lib", 0755), file(d + "/lib/x.so", 0664, 0, kSharedGroup); }, "lib/x.so",
         L::PrivateFile, "lib/x.so", levels::kOthersWrite, true},
        {"a library of another user", [](auto d) { folder(d + "/lib", 0755), file(d + "/lib/x.so", 0644, kOther); },
         "lib/x.so", L::PrivateFile, "lib/x.so", levels::kOthersOwn, true},
        {"a library in a folder everyone may write",
         [](auto d) { folder(d + "/lib", 0777), file(d + "/lib/x.so", 0644); }, "lib/x.so", L::PrivateFile, "lib",
         levels::kOthersWrite, true},
        {"a FIFO where a library should be", [](auto d) { ASSERT_EQ(::mkfifo((d + "/x.so").c_str(), 0600), 0); },
         "x.so", L::PrivateFile, "x.so", levels::kNotAFile, false},
        {"a folder where a library should be", [](auto d) { folder(d + "/x.so", 0700); }, "x.so", L::PrivateFile,
         "x.so", levels::kNotAFile, false},
    };
    // Every row gets a fresh TempDir, so no layout can affect another row. SCOPED_TRACE prefixes
    // any failure with the row's label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        c.make(dir.path());
        SafeLevelsRequest request;
        request.path = dir / c.path;
        request.last = c.last;
        const SafeLevels found = openSafeLevels(request);
        const UniqueFd fd(found.fd);
        if (c.refused.empty()) {
            ASSERT_GE(fd.get(), 0) << found.level << ": " << found.reason;
            EXPECT_TRUE(sameObject(fd.get(), request.path));
            // F_GETFL returns the flags the fd was opened with. If O_PATH is among them, the fd
            // could only name the object and could not read it.
            EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_PATH, 0) << "open for reading, not only as a path";
        } else {
            EXPECT_LT(fd.get(), 0);
            // The expected level is a full path. With the test folder at /tmp/t and refused "a",
            // it is /tmp/t/a.
            EXPECT_EQ(found.level, dir / c.refused);
            EXPECT_EQ(found.reason, c.reason);
            EXPECT_EQ(found.unsafe, c.unsafe);
        }
    }
}

// Levels below `makeBelow` and the program's own levels are made where missing (0700) and checked as the rest;
// nothing is made elsewhere, and the program's own levels are never links.
TEST(SafeLevels, MissingLevelsAreMadeOnlyWhereAsked) {
    // The own levels are added after path, so the fd must end at home/.local/share/Own/Bin. The
    // missing .local, share, Own and Bin are all made below home at 0700.
    TempDir dir;
    folder(dir / "home", 0700);
    SafeLevelsRequest request;
    request.path = dir / "home/.local/share";
    request.makeBelow = dir / "home";
    request.ownLevels = {"Own", "Bin"};
    const SafeLevels made = openSafeLevels(request);
    const UniqueFd fd(made.fd);
    ASSERT_GE(fd.get(), 0) << made.level << ": " << made.reason;
    EXPECT_TRUE(sameObject(fd.get(), dir / "home/.local/share/Own/Bin"));
    for (const char* level : {"home/.local", "home/.local/share", "home/.local/share/Own", "home/.local/share/Own/Bin"})
        EXPECT_EQ(orvex::test::modeOf(dir / level), 0700u) << level;

    // Here the path is not below makeBelow. The first missing level, elsewhere, is reported with
    // the plain error and unsafe false, and nothing is created.
    request.path = dir / "elsewhere/share"; // not below the home: reported as missing, not made
    const SafeLevels missing = openSafeLevels(request);
    EXPECT_LT(missing.fd, 0);
    EXPECT_EQ(missing.level, dir / "elsewhere");
    EXPECT_EQ(missing.reason, "No such file or directory.");
    EXPECT_FALSE(missing.unsafe);
    EXPECT_FALSE(orvex::test::exists(dir / "elsewhere"));

    // A made level is checked as the rest: one made inside a level others may write is still refused there.
    folder(dir / "home/open", 0777);
    // The level home/open is writable by everyone, so the walk refuses it as unsafe even though
    // share would be made below home.
    request.path = dir / "home/open/share";
    const SafeLevels open = openSafeLevels(request);
    EXPECT_LT(open.fd, 0);
    EXPECT_EQ(open.level, dir / "home/open");
    EXPECT_TRUE(open.unsafe);

    // Bin in home is a root-owned link to a good folder. As an own level it is still refused as
    // not a folder, and not as unsafe, because own levels must be real folders.
    link(dir / "home/.local/share/Own/Bin", dir / "home/Bin");
    request.path = dir / "home";
    // The own levels are replaced with Bin alone, so the last level of the walk is the link
    // home/Bin.
    request.ownLevels = {"Bin"};
    const SafeLevels linked = openSafeLevels(request);
    EXPECT_LT(linked.fd, 0);
    EXPECT_EQ(linked.level, dir / "home/Bin");
    EXPECT_EQ(linked.reason, levels::kNotAFolder);
    EXPECT_FALSE(linked.unsafe);
}
