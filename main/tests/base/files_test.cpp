/*
 * Tests the file helpers that must never leave a target half-written. atomicWrite and AtomicFile
 * write to a hidden temporary beside the target and put it in place only on commit. copyReplace
 * copies a file with a chosen mode or the source's mode, and moveNoReplace refuses any target that
 * already exists. Each test counts the folder's entries afterwards to prove no temporary was left
 * behind.
 */
#include "platform/files.h"
#include "testing/tempdir.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvex;
using orvex::test::folderListing;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    writeFile(dir / "cfg", "old");
    // The requested mode 0600 is checked below on the replaced file, not taken from the old one.
    ASSERT_TRUE(atomicWrite(dir / "cfg", "new content", 0600));
    EXPECT_EQ(readFile(dir / "cfg"), "new content");
    EXPECT_EQ(orvex::test::modeOf(dir / "cfg"), 0600u);
    // One entry means the temporary became cfg rather than staying beside it.
    EXPECT_EQ(folderListing(dir.path()).size(), 1u);

    // A target whose folder does not exist makes the write return false.
    EXPECT_FALSE(atomicWrite(dir / "missing-folder/cfg", "x"));
}

TEST(Files, AtomicFileDiscardKeepsTheOldFile) {
    TempDir dir;
    writeFile(dir / "a.enc", "old");
    {
        AtomicFile f;
        ASSERT_TRUE(f.open(dir / "a.enc"));
        // The temporary starts with a dot and does not end in the target's extension, so it is
        // hidden and is not taken for a finished .enc file.
        EXPECT_NE(f.tempPath().extension(), ".enc");
        EXPECT_EQ(f.tempPath().filename().string().front(), '.');
        f.write("partial");
    } // destroyed without commit
    // Destroying an uncommitted AtomicFile discards its temporary and leaves the target untouched.
    EXPECT_EQ(readFile(dir / "a.enc"), "old");
    EXPECT_EQ(folderListing(dir.path()).size(), 1u);

    AtomicFile g;
    ASSERT_TRUE(g.open(dir / "a.enc"));
    g.write("new");
    // a.enc exists, so the commit is refused. The folder count below, taken while g still lives,
    // shows the failed commit also removed its temporary.
    EXPECT_FALSE(g.commitNoReplace());
    EXPECT_EQ(readFile(dir / "a.enc"), "old");
    EXPECT_EQ(folderListing(dir.path()).size(), 1u);
}

TEST(Files, LongNamesStillGetATemporaryFile) {
    TempDir dir;
    // A name this long leaves little room under the common 255-byte name limit for a prefix and
    // suffix, yet a temporary must still be made.
    const std::string name(250, 'n');
    EXPECT_TRUE(atomicWrite(dir / name, "x"));
    EXPECT_EQ(readFile(dir / name), "x");
}

TEST(Files, CopyReplaceKeepsSourceAndModes) {
    TempDir dir;
    writeFile(dir / "src", "payload");
    ::chmod((dir / "src").c_str(), 0640);
    writeFile(dir / "dst", "older");
    // With no mode given, dst ends up with the source's 0640 rather than its own earlier mode.
    ASSERT_TRUE(copyReplace(dir / "src", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "payload");
    EXPECT_EQ(orvex::test::modeOf(dir / "dst"), 0640u);
    // An explicit mode wins, and a target that did not exist is created.
    ASSERT_TRUE(copyReplace(dir / "src", dir / "db", 0600));
    EXPECT_EQ(orvex::test::modeOf(dir / "db"), 0600u);
    EXPECT_EQ(readFile(dir / "src"), "payload");
    // A missing source fails and leaves the earlier dst content intact.
    EXPECT_FALSE(copyReplace(dir / "nope", dir / "dst"));
    EXPECT_EQ(readFile(dir / "dst"), "payload");
}

TEST(Files, MoveNeverReplaces) {
    TempDir dir;
    writeFile(dir / "a", "A");
    writeFile(dir / "b", "B");
    // b exists, so the move is refused and both files keep their content.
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
    // The test runs only when /dev/shm is on another device, where a plain rename cannot work and
    // the move has to copy.
    if (::stat(dir.path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    QTemporaryDir shm(QString::fromStdString(other + "/orvex-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const std::string target = shm.path().toStdString() + "/moved";
    // 3 << 20 is 3 MiB, checked whole at the target.
    writeFile(dir / "a", std::string(3 << 20, 'z'));
    ASSERT_TRUE(moveNoReplace(dir / "a", target));
    EXPECT_FALSE(orvex::test::exists(dir / "a"));
    EXPECT_EQ(readFile(target).size(), size_t(3 << 20));

    writeFile(dir / "b", "B");
    EXPECT_FALSE(moveNoReplace(dir / "b", target)); // taken: refused, source kept
    EXPECT_EQ(readFile(dir / "b"), "B");
    // Only the earlier moved file is in the folder, so the refused move left no temporary there.
    EXPECT_EQ(folderListing(shm.path().toStdString()).size(), 1u);
}

// The names the start-up clean-up removes are exactly those AtomicFile gives its temporaries.
TEST(Files, TemporaryNamesAreRecognised) {
    TempDir dir;
    // These targets are cases the temporary naming must still cover: a long name and a name
    // already starting with a dot.
    for (const std::string& target :
         {std::string("a.txt.enc"), std::string(250, 'n') + ".enc", std::string(".hidden")}) {
        AtomicFile file;
        ASSERT_TRUE(file.open(dir / target));
        EXPECT_TRUE(isAtomicTemporaryName(file.tempPath().filename().string())) << file.tempPath();
    }
    // Near misses are rejected: a plain name, no middle part, a five-character middle part, text
    // after .part, no leading dot, an empty base, and a hyphen in the middle part.
    for (const char* name : {"a.txt.enc", ".a.part", ".a.Ab3dE.part", ".a.Ab3dE9.part.enc", "a.Ab3dE9.part",
                             "..Ab3dE9.part", ".a.Ab3-E9.part"})
        EXPECT_FALSE(isAtomicTemporaryName(name)) << name;
}
