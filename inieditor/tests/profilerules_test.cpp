// The profile functions where a file is unusual or others write it too: line ends, deleting a section,
// Windows' buffer rules, owners, links, leftovers of killed writes, and writers in other processes.
#include "inieditor/profile/linestream.h"
#include "inieditor/tests/inisupport.h"
#include "profileapi.h"
#include "testing/killedwrite.h"
#include "testing/tempdir.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvex::initest;
using namespace std::string_literals;

namespace {

// A call on the file; its result as text: the return value and, for reads, the buffer's bytes.
using Call = std::function<std::string(const char* file)>;

Call write(const char* section, const char* key, const char* value) {
    return [=](const char* f) { return WritePrivateProfileStringA(section, key, value, f) ? "TRUE"s : "FALSE"s; };
}

Call writeSection(const char* section, const char* list) {
    return [=](const char* f) { return WritePrivateProfileSectionA(section, list, f) ? "TRUE"s : "FALSE"s; };
}

// The return value, ":", then `shown` bytes of a buffer of `size` that started out as 0x7f bytes.
Call read(const char* section, const char* key, const char* def, DWORD size, std::size_t shown) {
    return [=](const char* f) {
        std::string buffer(size + 1, '\x7f');
        const DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, f);
        return std::to_string(n) + ":" + buffer.substr(0, shown);
    };
}

struct RuleCase {
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    Call call;
    std::string result;
    std::optional<std::string> after; // nullopt: no file
};

const std::string kLongFirstLine = ";" + std::string(65534, 'c'); // its CR LF straddles the first 64 KiB block

TEST(ProfileRules, FilesAndCallsGiveTheseBytes) {
    const RuleCase cases[] = {
        // A lone CR ends a line as CR LF and LF do; new lines take the file's own ending.
        {"CR: read", "[A]\rk=1\r[B]\rx=2\r"s, read("B", "x", "", 16, 2), "1:2\0"s, "[A]\rk=1\r[B]\rx=2\r"s},
        {"CR: list sections", "[A]\rk=1\r[B]\rx=2\r"s, read(nullptr, nullptr, "", 16, 5), "4:A\0B\0\0"s,
         "[A]\rk=1\r[B]\rx=2\r"s},
        {"CR: add a key", "[A]\rk=1\r[B]\rx=2\r"s, write("A", "j", "3"), "TRUE", "[A]\rk=1\rj=3\r[B]\rx=2\r"s},
        {"CR: change a value", "[A]\rk=1\r[B]\rx=2"s, write("b", "X", "9"), "TRUE", "[A]\rk=1\r[B]\rx=9"s},
        {"CR: append a section", "[A]\rk=1"s, write("C", "c", "1"), "TRUE", "[A]\rk=1\r[C]\rc=1\r"s},
        {"CR: delete a key", "[A]\rk=1\rj=2\r"s, write("A", "k", nullptr), "TRUE", "[A]\rj=2\r"s},
        {"mixed endings keep theirs", "[A]\r\nk=1\r[B]\nx=2\n"s, write("B", "y", "3"), "TRUE",
         "[A]\r\nk=1\r[B]\nx=2\ny=3\r\n"s},
        {"CR LF across a block boundary", kLongFirstLine + "\r\n[A]\r\nk=1", write("A", "j", "2"), "TRUE",
         kLongFirstLine + "\r\n[A]\r\nk=1\r\nj=2\r\n"},
        // Deleting a section keeps the comment lines in it.
        {"delete a section, keep its comments",
         "[A]\r\n; about k\r\nk=1\r\nno equals\r\n\r\n; end of A\r\n[B]\r\nx=1\r\n"s, write("A", nullptr, nullptr),
         "TRUE", "; about k\r\n; end of A\r\n[B]\r\nx=1\r\n"s},
        {"delete a section by its entry list", "[B]\nx=1\n[A]\n;c\nk=1\n"s, writeSection("a", nullptr), "TRUE",
         "[B]\nx=1\n;c\n"s},
        // Only trailing spaces are cut from a default.
        {"a default ending in a tab", "[A]\n"s, read("A", "missing", "dflt\t", 16, 6), "5:dflt\t\0"s, "[A]\n"s},
        {"a default ending in a tab and spaces", "[A]\n"s, read("A", "missing", "d \t  ", 16, 4), "3:d \t\0"s,
         "[A]\n"s},
        // A section-name list that fills the buffer exactly counts as cut.
        {"section names filling the buffer", "[ab]\n[cd]\n"s, read(nullptr, nullptr, "", 7, 8), "5:ab\0cd\0\0\x7f"s,
         "[ab]\n[cd]\n"s},
        {"section names with a place to spare", "[ab]\n[cd]\n"s, read(nullptr, nullptr, "", 8, 7), "6:ab\0cd\0\0"s,
         "[ab]\n[cd]\n"s},
        {"key names filling the buffer", "[A]\nab=1\ncd=2\n"s, read("A", nullptr, "", 7, 7), "6:ab\0cd\0\0"s,
         "[A]\nab=1\ncd=2\n"s},
        // A list of a missing file is one NUL.
        {"section names of a missing file", std::nullopt, read(nullptr, nullptr, "x", 8, 2), "0:\0\x7f"s, std::nullopt},
        {"key names of a missing file", std::nullopt, read("A", nullptr, "x", 8, 2), "0:\0\x7f"s, std::nullopt},
        {"key names of a missing section", "[B]\n"s, read("A", nullptr, "x", 8, 2), "0:\0\0"s, "[B]\n"s},
    };
    IniFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / "rules.ini";
        ::unlink(file.c_str());
        if (c.before)
            writeFile(file, *c.before);
        EXPECT_EQ(c.call(file.c_str()), c.result);
        if (c.after)
            EXPECT_EQ(readFile(file), *c.after);
        else
            EXPECT_FALSE(exists(file));
    }
}

// ---- what a replace keeps ----

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(ProfileRules, AWriteKeepsTheFilesOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file to someone else";
    IniFolder dir;
    const std::string file = dir / "owned.ini";
    writeFile(file, "[A]\n");
    ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
    ::chmod(file.c_str(), 02640); // the set-group-id bit survives the change of owner
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", file.c_str()));
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(readFile(file), "[A]\nk=1\n");
}

TEST(ProfileRules, AWriteGoesThroughLinksToTheirTarget) {
    IniFolder dir;
    orvex::test::makeDir(dir / "sub");
    writeFile(dir / "sub/real.ini", "[A]\n");
    // A chain of relative links, and a link to a file that does not exist yet.
    ASSERT_EQ(::symlink("sub/real.ini", (dir / "middle.ini").c_str()), 0);
    ASSERT_EQ(::symlink("middle.ini", (dir / "first.ini").c_str()), 0);
    ASSERT_EQ(::symlink("sub/later.ini", (dir / "dangling.ini").c_str()), 0);
    ASSERT_EQ(::symlink("loop.ini", (dir / "loop.ini").c_str()), 0);

    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", (dir / "first.ini").c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", "x", "2", (dir / "dangling.ini").c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", (dir / "loop.ini").c_str()));
    EXPECT_EQ(readFile(dir / "sub/real.ini"), "[A]\nk=1\n");
    EXPECT_EQ(readFile(dir / "sub/later.ini"), "[B]\r\nx=2\r\n");
    for (const char* link : {"first.ini", "middle.ini", "dangling.ini", "loop.ini"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((dir / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(orvex::test::folderListing(dir / "sub"), (std::vector<std::string>{"later.ini", "real.ini"}));
}

// A write of a file first removes what killed writes of that file left (the temporaries the record of
// temporaries holds); another file's leftover waits for that file's next write, and files that only look
// like temporaries, whoever put them there, stay.
TEST(ProfileRules, TheNextWriteRemovesTheFilesOwnLeftovers) {
    IniFolder dir;
    orvex::test::TempDir state;
    orvex::setTemporaryRecord(state / "record");
    const std::string file = dir / "x.ini";
    writeFile(file, "[A]\n");
    const std::string ownOne = orvex::test::leaveKilledWrite(file, "[A]\nk=half");
    const std::string ownTwo = orvex::test::leaveKilledWrite(file, "[A]\nk=");
    const std::string another = orvex::test::leaveKilledWrite(dir / "y.ini", "[B]\n");
    for (const auto& path : {ownOne, ownTwo, another})
        ASSERT_TRUE(orvex::test::exists(path)) << path;
    const std::vector<std::string> lookAlikes = {".x.ini.Ab12Cd.part", ".x.ini.zzzzzz.part", ".y.ini.Ab12Cd.part",
                                                 ".x.ini.Ab12Cd.part.keep", "x.ini.Ab12Cd.part"};
    for (const auto& name : lookAlikes)
        writeFile(dir / name, "the user's");

    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", file.c_str()));
    orvex::setTemporaryRecord(std::filesystem::path());
    EXPECT_FALSE(orvex::test::exists(ownOne));
    EXPECT_FALSE(orvex::test::exists(ownTwo));
    EXPECT_TRUE(orvex::test::exists(another));
    for (const auto& name : lookAlikes)
        EXPECT_EQ(readFile(dir / name), "the user's") << name;
    EXPECT_EQ(readFile(file), "[A]\nk=1\n");
}

// ---- other writers ----

// Another program changes the file while a write is under way (just before its replace): the write starts
// again from the new content, and both changes are kept.
TEST(ProfileRules, AChangeByAnotherProgramDuringAWriteIsKept) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
        std::string after;
    } cases[] = {
        {"appends a line", [](const std::string& path) { writeFile(path, readFile(path) + "[Z]\nz=1\n"); },
         "[A]\nk=1\nj=2\n[Z]\nz=1\n"},
        {"saves by rename",
         [](const std::string& path) {
             writeFile(path + ".new", "[A]\nk=5\n");
             ::rename((path + ".new").c_str(), path.c_str());
         },
         "[A]\nk=5\nj=2\n"},
    };
    IniFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / "shared.ini";
        writeFile(file, "[A]\nk=1\n");
        int calls = 0;
        orvex::ini::setBeforeReplaceHook([&](const std::string& path) {
            if (calls++ == 0)
                c.change(path);
        });
        EXPECT_TRUE(WritePrivateProfileStringA("A", "j", "2", file.c_str()));
        orvex::ini::setBeforeReplaceHook({});
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(readFile(file), c.after);
    }
}

// A file with a second name is written in place, so both names keep showing one content; another program's
// change just before the write is still noticed and kept.
TEST(ProfileRules, AFileWithAnotherNameIsWrittenInPlace) {
    IniFolder dir;
    const std::string file = dir / "first.ini";
    const std::string other = dir / "second.ini";
    writeFile(file, "[A]\nk=1\n");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    int calls = 0;
    orvex::ini::setBeforeReplaceHook([&](const std::string& path) {
        if (calls++ == 0)
            writeFile(path, readFile(path) + "[Z]\nz=1\n");
    });
    EXPECT_TRUE(WritePrivateProfileStringA("A", "j", "2", file.c_str()));
    orvex::ini::setBeforeReplaceHook({});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readFile(file), "[A]\nk=1\nj=2\n[Z]\nz=1\n");
    EXPECT_EQ(readFile(other), readFile(file));
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, other.c_str())); // shorter: the rest is cut off
    EXPECT_EQ(readFile(file), "[Z]\nz=1\n");
    EXPECT_EQ(statOf(file).st_nlink, 2u);
}

// A write in place that the disk has no room for (the longer content) fails before it changes a byte: both
// names keep the old content. The disk is a small file system of its own, filled up, in a child process.
TEST(ProfileRules, AnInPlaceWriteThatDoesNotFitLeavesTheFileAsItWas) {
    IniFolder dir;
    const std::string disk = dir / "disk";
    orvex::test::makeDir(disk);
    const std::string file = disk + "/first.ini";
    const std::string old = "[A]\nk=" + std::string(200, 'o') + "\n";
    enum Outcome { Kept, NoDisk, Succeeded, Damaged };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(NoDisk);
        writeFile(file, old);
        if (::link(file.c_str(), (disk + "/second.ini").c_str()) != 0)
            ::_exit(NoDisk);
        const int filler = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        const std::string longer(6000, 'n');
        if (WritePrivateProfileStringA("A", "k", longer.c_str(), file.c_str()))
            ::_exit(Succeeded);
        ::_exit(readFile(file) == old && readFile(disk + "/second.ini") == old ? Kept : Damaged);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoDisk)
        GTEST_SKIP() << "no file system of its own could be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), Kept) << (WEXITSTATUS(status) == Succeeded ? "the write reported success"
                                                                              : "the file lost its old content");
}

// The key, and its value, that process p writes as its k-th.
std::string keyOf(int p, int k) {
    char key[32];
    std::snprintf(key, sizeof key, "p%dk%d", p, k);
    return key;
}

// Two processes write different keys of one file at the same time: every key each of them wrote is there.
TEST(ProfileRules, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 200;
    IniFolder dir;
    const std::string file = dir / "both.ini";
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            ::close(gate[1]);
            char go;
            (void)!::read(gate[0], &go, 1); // both start when the gate opens
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = keyOf(p, k);
                failures +=
                    !WritePrivateProfileStringA(p == 0 ? "Shared" : "shared", key.c_str(), key.c_str(), file.c_str());
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]); // opens the gate
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported failure";
    }
    int missing = 0;
    for (int p = 0; p < 2; ++p) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = keyOf(p, k);
            char buffer[32];
            GetPrivateProfileStringA("Shared", key.c_str(), "", buffer, sizeof buffer, file.c_str());
            missing += key != buffer;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(orvex::test::folderListing(dir.path()), std::vector<std::string>{"both.ini"});
}

} // namespace
