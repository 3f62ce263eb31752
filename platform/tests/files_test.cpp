#include "platform/files.h"
#include "platform/temporaryrecord.h"
#include "testing/killedwrite.h"
#include "testing/standins.h"
#include "testing/tempdir.h"

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvex;
using orvex::test::exists;
using orvex::test::folderListing;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    writeFile(dir / "cfg", "old");
    ASSERT_TRUE(atomicWrite(dir / "cfg", "new content", 0600));
    EXPECT_EQ(readFile(dir / "cfg"), "new content");
    EXPECT_EQ(orvex::test::modeOf(dir / "cfg"), 0600u);
    EXPECT_EQ(folderListing(dir.path()).size(), 1u);

    EXPECT_FALSE(atomicWrite(dir / "missing-folder/cfg", "x"));
}

// Whether the temporary file has a name or not, a discard keeps the old file and leaves nothing behind, a
// commit that may not replace fails with EEXIST, and the temporary file is reached by its path while open.
TEST(Files, AtomicFileDiscardKeepsTheOldFile) {
    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "nameless" : "named");
        setNamelessTemporariesAllowed(nameless);
        TempDir dir;
        writeFile(dir / "a.enc", "old");
        {
            AtomicFile f;
            ASSERT_TRUE(f.open(dir / "a.enc"));
            EXPECT_EQ(f.nameless(), nameless);
            EXPECT_NE(f.tempPath().extension(), ".enc");
            if (!nameless) {
                EXPECT_EQ(f.tempPath().filename().string().front(), '.');
            }
            EXPECT_EQ(folderListing(dir.path()).size(), nameless ? 1u : 2u);
            f.write("partial");
            EXPECT_EQ(readFile(f.tempPath()), "partial");
        } // destroyed without commit
        EXPECT_EQ(readFile(dir / "a.enc"), "old");
        EXPECT_EQ(folderListing(dir.path()).size(), 1u);

        AtomicFile g;
        ASSERT_TRUE(g.open(dir / "a.enc"));
        g.write("new");
        errno = 0;
        EXPECT_FALSE(g.commitNoReplace());
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(readFile(dir / "a.enc"), "old");
        EXPECT_EQ(folderListing(dir.path()).size(), 1u);

        for (const bool replace : {true, false}) {
            AtomicFile h;
            ASSERT_TRUE(h.open(dir / "b.enc", 0640));
            h.write(replace ? "replaced" : "first");
            EXPECT_TRUE(replace ? h.commit() : h.commitNoReplace());
            EXPECT_EQ(readFile(dir / "b.enc"), replace ? "replaced" : "first");
            EXPECT_EQ(orvex::test::modeOf(dir / "b.enc"), 0640u);
            EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"a.enc", "b.enc"}));
            ::unlink((dir / "b.enc").c_str());
        }
    }
    setNamelessTemporariesAllowed(true);
}

TEST(Files, LongNamesStillGetATemporaryFile) {
    TempDir dir;
    const std::string name(250, 'n');
    EXPECT_TRUE(atomicWrite(dir / name, "x"));
    EXPECT_EQ(readFile(dir / name), "x");
}

TEST(Files, CopyReplaceKeepsSourceAndModes) {
    TempDir dir;
    writeFile(dir / "src", "payload");
    ::chmod((dir / "src").c_str(), 0640);
    writeFile(dir / "dst", "older");
    ASSERT_TRUE(copyReplace(dir / "src", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "payload");
    EXPECT_EQ(orvex::test::modeOf(dir / "dst"), 0640u);
    ASSERT_TRUE(copyReplace(dir / "src", dir / "db", 0600));
    EXPECT_EQ(orvex::test::modeOf(dir / "db"), 0600u);
    EXPECT_EQ(readFile(dir / "src"), "payload");
    EXPECT_FALSE(copyReplace(dir / "nope", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "payload");
}

// The copy takes the permission bits of the file its content came from, even while the source's name is
// handed back and forth between a file open to all and a private one.
TEST(Files, ACopyIsAsPrivateAsTheFileItsContentCameFrom) {
    TempDir dir;
    writeFile(dir / "src", "open to all");
    ::chmod((dir / "src").c_str(), 0644);
    writeFile(dir / "spare", "private");
    ::chmod((dir / "spare").c_str(), 0600);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done)
            ::renameat2(AT_FDCWD, (dir / "src").c_str(), AT_FDCWD, (dir / "spare").c_str(), RENAME_EXCHANGE);
    });
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        if (!copyReplace(dir / "src", dir / "dst"))
            continue;
        const std::string content = readFile(dir / "dst");
        EXPECT_EQ(orvex::test::modeOf(dir / "dst"), content == "private" ? 0600u : 0644u) << "copy " << i;
    }
    done = true;
    swapper.join();
}

TEST(Files, MoveNeverReplaces) {
    TempDir dir;
    writeFile(dir / "a", "A");
    writeFile(dir / "b", "B");
    EXPECT_FALSE(moveNoReplace(dir / "a", dir / "b"));
    EXPECT_EQ(readFile(dir / "a"), "A");
    EXPECT_EQ(readFile(dir / "b"), "B");
    EXPECT_TRUE(moveNoReplace(dir / "a", dir / "c"));
    EXPECT_FALSE(orvex::test::exists(dir / "a"));
    EXPECT_EQ(readFile(dir / "c"), "A");
    EXPECT_FALSE(moveNoReplace(dir / "a", dir / "d")); // source gone
}

TEST(Files, MoveAcrossFileSystems) {
    TempDir dir;
    const std::string other = "/dev/shm";
    struct stat a {
    }, b{};
    if (::stat(dir.path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    QTemporaryDir shm(QString::fromStdString(other + "/orvex-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const std::string target = shm.path().toStdString() + "/moved";
    writeFile(dir / "a", std::string(3 << 20, 'z'));
    ASSERT_TRUE(moveNoReplace(dir / "a", target));
    EXPECT_FALSE(orvex::test::exists(dir / "a"));
    EXPECT_EQ(readFile(target).size(), size_t(3 << 20));

    writeFile(dir / "b", "B");
    EXPECT_FALSE(moveNoReplace(dir / "b", target)); // taken: refused, source kept
    EXPECT_EQ(readFile(dir / "b"), "B");
    EXPECT_EQ(folderListing(shm.path().toStdString()).size(), 1u);
}

// Named temporaries have the form isAtomicTemporaryName knows, whatever the target's name.
TEST(Files, TemporaryNamesAreRecognised) {
    TempDir dir;
    for (const std::string& target :
         {std::string("a.txt.enc"), std::string(250, 'n') + ".enc", std::string(".hidden")}) {
        AtomicFile file;
        ASSERT_TRUE(file.open(dir / target, 0600, AtomicFile::Temporary::Named));
        EXPECT_TRUE(isAtomicTemporaryName(file.tempPath().filename().string())) << file.tempPath();
    }
    for (const char* name : {"a.txt.enc", ".a.part", ".a.Ab3dE.part", ".a.Ab3dE9.part.enc", "a.Ab3dE9.part",
                             "..Ab3dE9.part", ".a.Ab3-E9.part"})
        EXPECT_FALSE(isAtomicTemporaryName(name)) << name;
}

namespace {

// Every test of the clean-up with a record of its own, and temporaries under names.
class LeftoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        setTemporaryRecord(dir / "record");
        orvex::test::makeDir(dir / "out");
        orvex::test::makeDir(dir / "other");
    }
    void TearDown() override { setTemporaryRecord(std::filesystem::path()); }

    TempDir dir;
};

} // namespace

// A killed write leaves its named temporary, which the clean-up removes; files of the very same look that
// the program did not make (a user's, or one a pass moved there) stay, as does everything else in the folder.
TEST_F(LeftoverTest, OnlyWhatTheProgramMadeIsRemoved) {
    const std::string out = dir / "out";
    const std::string leftover = orvex::test::leaveKilledWrite(out + "/a.enc", "half");
    ASSERT_FALSE(leftover.empty());
    EXPECT_TRUE(isAtomicTemporaryName(std::filesystem::path(leftover).filename().string()));
    EXPECT_EQ(readFile(leftover), "half");
    const std::vector<std::string> users = {".notes.2024ab.part", ".draft.v2abcd.tmp", ".a.enc.Ab3dE9.part",
                                            ".x.XXXXXX.part"};
    for (const auto& name : users)
        writeFile(out + "/" + name, name);

    EXPECT_EQ(removeAtomicTemporaries(dir / "other"), 0u) << "another folder's leftover is not this one's";
    EXPECT_TRUE(exists(leftover));
    EXPECT_EQ(removeAtomicTemporaries(out), 1u);
    EXPECT_FALSE(exists(leftover));
    for (const auto& name : users)
        EXPECT_EQ(readFile(out + "/" + name), name);
    EXPECT_EQ(readFile(dir / "record"), "") << "a removed leftover is struck out";
    EXPECT_EQ(orvex::test::modeOf(dir / "record"), 0600u);
    EXPECT_EQ(removeAtomicTemporaries(out), 0u);
}

// The record tells a leftover by the file, not by its name: a recorded name that now holds another file (a
// user's moved into its place, a link, a folder, a FIFO), or the very file given to another user, is not the
// program's, and its entry goes with it left exactly as it is.
TEST_F(LeftoverTest, ARecordedNameHoldingAnotherFileStays) {
    const auto leaveAndReplace = [&](const std::function<void(const std::string&)>& replace,
                                     const std::function<bool(const std::string&)>& isIt) {
        const std::string leftover = orvex::test::leaveKilledWrite(dir / "out/a.enc", "half");
        ASSERT_FALSE(leftover.empty());
        replace(leftover);
        EXPECT_EQ(removeAllRecordedTemporaries().size(), 0u);
        EXPECT_TRUE(isIt(leftover));
        EXPECT_EQ(readFile(dir / "record"), "");
        std::filesystem::remove_all(leftover);
    };
    {
        SCOPED_TRACE("a user's file moved in its place");
        leaveAndReplace(
            [&](const std::string& path) {
                writeFile(dir / "moved", "the user's");
                ASSERT_EQ(::rename((dir / "moved").c_str(), path.c_str()), 0);
            },
            [](const std::string& path) { return readFile(path) == "the user's"; });
    }
    {
        SCOPED_TRACE("the very file, given to another user");
        ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a file can be given to another user";
        leaveAndReplace([](const std::string& path) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); },
                        [](const std::string& path) { return readFile(path) == "half"; });
    }
    for (const orvex::test::StandIn& c : orvex::test::standIns()) {
        SCOPED_TRACE(c.what);
        leaveAndReplace(
            [&](const std::string& path) {
                ::unlink(path.c_str());
                c.make(path, dir.path());
            },
            c.isIt);
    }
}

// At a start every recorded leftover goes, folder by folder, each told with its count; the temporaries of
// one target alone go where only that target is written again.
TEST_F(LeftoverTest, AllLeftoversOrThoseOfOneTarget) {
    const std::string a1 = orvex::test::leaveKilledWrite(dir / "out/a.enc", "1");
    const std::string a2 = orvex::test::leaveKilledWrite(dir / "out/a.enc", "2");
    const std::string b = orvex::test::leaveKilledWrite(dir / "out/b.enc", "3");
    const std::string c = orvex::test::leaveKilledWrite(dir / "other/c.cfg", "4");
    for (const auto& path : {a1, a2, b, c})
        ASSERT_TRUE(exists(path)) << path;

    EXPECT_EQ(removeAtomicTemporariesOf(dir / "out/a.enc"), 2u);
    EXPECT_FALSE(exists(a1));
    EXPECT_FALSE(exists(a2));
    EXPECT_TRUE(exists(b));
    const auto removed = removeAllRecordedTemporaries();
    EXPECT_EQ(removed, (std::vector<std::pair<std::string, size_t>>{{dir / "out", 1}, {dir / "other", 1}}));
    EXPECT_FALSE(exists(b));
    EXPECT_FALSE(exists(c));
    EXPECT_EQ(readFile(dir / "record"), "");
}

// A record that is not a plain file of this user's is never used: writes go on, and nothing is removed by it.
TEST_F(LeftoverTest, ARecordThatIsALinkIsNotUsed) {
    writeFile(dir / "elsewhere", "");
    std::filesystem::create_symlink(dir / "elsewhere", dir / "record");
    const std::string leftover = orvex::test::leaveKilledWrite(dir / "out/a.enc", "half");
    ASSERT_FALSE(leftover.empty());
    EXPECT_EQ(readFile(dir / "elsewhere"), "");
    EXPECT_EQ(removeAtomicTemporaries(dir / "out"), 0u);
    EXPECT_TRUE(exists(leftover));
    EXPECT_TRUE(atomicWrite(dir / "out/b.cfg", "written"));
    EXPECT_EQ(readFile(dir / "out/b.cfg"), "written");
}

// A replace that fails after the nameless file was given its temporary name (the target is a folder) leaves
// neither the name nor an entry behind.
TEST_F(LeftoverTest, AFailedReplaceLeavesNothing) {
    orvex::test::makeDir(dir / "out/t.cfg");
    writeFile(dir / "out/t.cfg/inside", "x");
    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "nameless" : "named");
        setNamelessTemporariesAllowed(nameless);
        AtomicFile file;
        ASSERT_TRUE(file.open(dir / "out/t.cfg"));
        file.write("new");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(folderListing(dir / "out"), std::vector<std::string>{"t.cfg"});
        EXPECT_EQ(readFile(dir / "record"), "");
    }
    setNamelessTemporariesAllowed(true);
}

// A record whose last line a killed writer left unfinished, or that holds lines of no sense, still serves:
// the next entry stands on a line of its own, and only whole entries count.
TEST_F(LeftoverTest, ARecordWithAnUnfinishedLineStillServes) {
    writeFile(dir / "record", "not an entry\n2f746d70 1 2 2e61 61");
    const std::string leftover = orvex::test::leaveKilledWrite(dir / "out/a.enc", "half");
    ASSERT_FALSE(leftover.empty());
    EXPECT_EQ(removeAtomicTemporaries(dir / "out"), 1u);
    EXPECT_FALSE(exists(leftover));
}

namespace {

// The entry the record would hold for the file at `path` (the target "a.enc" beside it).
std::optional<temporaries::Entry> entryOfFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    const std::filesystem::path p(path);
    return temporaries::entryFor(p.parent_path(), p.filename().string(), "a.enc", fd.get());
}

std::string hexOf(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        static constexpr char digits[] = "0123456789abcdef";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// A leftover's name may come to hold a later file that the file system gave the freed inode number. Only the
// file whose birth time and inode generation match the record too is the leftover; an entry that holds
// neither (one an earlier version wrote, with seven fields) cannot tell, and removes nothing.
TEST_F(LeftoverTest, ALaterFileUnderARecordedNameAndInodeNumberStays) {
    const std::string out = dir / "out";
    struct Case {
        const char* what;
        void (*recorded)(temporaries::Entry& e); // the entry as the earlier file gave it, from the later one's
        bool removed;
    };
    const Case cases[] = {
        {"born a second earlier",
         [](temporaries::Entry& e) {
             e.birth = temporaries::BirthTime{e.birth->seconds - 1, e.birth->nanoseconds};
         },
         false},
        {"born a nanosecond earlier",
         [](temporaries::Entry& e) {
             e.birth = e.birth->nanoseconds > 0 ? temporaries::BirthTime{e.birth->seconds, e.birth->nanoseconds - 1}
                                                : temporaries::BirthTime{e.birth->seconds - 1, 999999999};
         },
         false},
        {"of another generation", [](temporaries::Entry& e) { *e.generation += 1; }, false},
        {"with neither birth time nor generation",
         [](temporaries::Entry& e) {
             e.birth.reset();
             e.generation.reset();
         },
         false},
        {"the very file", [](temporaries::Entry&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string leftover = orvex::test::leaveKilledWrite(out + "/a.enc", "half");
        ASSERT_FALSE(leftover.empty());
        const auto made = entryOfFile(leftover);
        ASSERT_TRUE(made);
        if (!made->birth || !made->generation)
            GTEST_SKIP() << "the file system tells no birth time or no generation";
        temporaries::forget(*made);
        ASSERT_EQ(::unlink(leftover.c_str()), 0);
        writeFile(leftover, "the user's");
        auto entry = entryOfFile(leftover);
        ASSERT_TRUE(entry);
        c.recorded(*entry);
        ASSERT_TRUE(temporaries::note(*entry));

        EXPECT_EQ(removeAllRecordedTemporaries().size(), c.removed ? 1u : 0u);
        EXPECT_EQ(exists(leftover), !c.removed);
        EXPECT_EQ(readFile(dir / "record"), "") << "the entry is struck out either way";
        if (exists(leftover)) {
            EXPECT_EQ(readFile(leftover), "the user's");
        }
        ::unlink(leftover.c_str());
    }

    // An entry in the form an earlier version wrote.
    writeFile(out + "/.a.enc.Ab3dE9.part", "the user's");
    const auto user = entryOfFile(out + "/.a.enc.Ab3dE9.part");
    ASSERT_TRUE(user);
    writeFile(dir / "record", hexOf(user->folder) + " " + std::to_string(user->folderDev) + " " +
                                  std::to_string(user->folderIno) + " " + hexOf(user->name) + " " +
                                  hexOf(user->target) + " " + std::to_string(user->dev) + " " +
                                  std::to_string(user->ino) + "\n");
    EXPECT_EQ(removeAllRecordedTemporaries().size(), 0u);
    EXPECT_EQ(readFile(out + "/.a.enc.Ab3dE9.part"), "the user's");
    EXPECT_EQ(readFile(dir / "record"), "");
}

// A folder reached through a descriptor the writer held (its /proc/self/fd path) is recorded by its own
// name, so a later run, which holds other descriptors or none, still finds what a killed write left there.
TEST_F(LeftoverTest, AFolderReachedThroughAHeldDescriptorIsRecordedByItsOwnName) {
    std::string leftover;
    {
        const UniqueFd held(::open((dir / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(held.get(), 0);
        leftover = orvex::test::leaveKilledWrite(pathOfOpenFile(held.get()) + "/a.cfg", "half");
        ASSERT_FALSE(leftover.empty());
        const auto entry = entryOfFile(leftover);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->folder, dir / "out");
    }
    const std::string inFolder = dir / "out" + "/" + std::filesystem::path(leftover).filename().string();
    ASSERT_TRUE(exists(inFolder));
    EXPECT_EQ(removeAllRecordedTemporaries().size(), 1u);
    EXPECT_FALSE(exists(inFolder));
}

// Something standing at the record's name that cannot serve as the record is moved aside whole, beside it,
// and the record is made in its place; a usable record, or none, stays as it is.
TEST_F(LeftoverTest, AnUnusableRecordIsMovedAsideWhole) {
    const std::string record = dir / "record";
    for (const orvex::test::StandIn& c : orvex::test::standIns()) {
        SCOPED_TRACE(c.what);
        c.make(record, dir.path());
        const auto moved = temporaries::moveAsideUnusableRecord();
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->error, 0);
        EXPECT_EQ(moved->to, record + ".moved-aside");
        EXPECT_TRUE(c.isIt(record + ".moved-aside"));
        EXPECT_FALSE(exists(record));

        // The record serves again.
        const std::string leftover = orvex::test::leaveKilledWrite(dir / "out/a.enc", "half");
        ASSERT_FALSE(leftover.empty());
        EXPECT_FALSE(temporaries::moveAsideUnusableRecord()) << "a usable record stays";
        EXPECT_EQ(removeAtomicTemporaries(dir / "out"), 1u);
        std::filesystem::remove(record);
        std::filesystem::remove_all(record + ".moved-aside");
    }
    EXPECT_FALSE(temporaries::moveAsideUnusableRecord()) << "nothing there";

    // An earlier one moved aside is kept too.
    orvex::test::makeDir(record + ".moved-aside");
    orvex::test::makeDir(record);
    const auto moved = temporaries::moveAsideUnusableRecord();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->to, record + ".moved-aside-2");
    EXPECT_TRUE(std::filesystem::is_directory(record + ".moved-aside"));
    EXPECT_TRUE(std::filesystem::is_directory(record + ".moved-aside-2"));
}
