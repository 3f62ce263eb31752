// In-place renames of sections and keys: one rewrite, every line of the section carried verbatim.
#include "inieditor/profile/inifile.h"
#include "inieditor/tests/inisupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvex::ini;
using namespace orvex::initest;

namespace {

const char kFile[] = "[A] ; first\r\n"
                     "  Key = \"quoted value\"\r\n"
                     "; a comment\r\n"
                     "no equals here\r\n"
                     "Long="
                     "0123456789012345678901234567890123456789012345678901234567890123456789"
                     "0123456789012345678901234567890123456789012345678901234567890123456789"
                     "0123456789012345678901234567890123456789012345678901234567890123456789"
                     "0123456789012345678901234567890123456789012345678901234567890123456789\r\n"
                     "\r\n"
                     "[B]\n"
                     "key=b\n";

TEST(Renames, SectionKeepsEveryLine) {
    IniFolder dir;
    const std::string file = dir / "r.ini";
    writeFile(file, kFile);
    ASSERT_TRUE(renameSection(file, "a", "Renamed"));
    std::string expected = kFile;
    expected.replace(0, 3, "[Renamed]");
    EXPECT_EQ(readFile(file), expected);
    ASSERT_TRUE(renameSection(file, "renamed", "RENAMED")); // a case-only rename
    expected.replace(0, 9, "[RENAMED]");
    EXPECT_EQ(readFile(file), expected);
}

TEST(Renames, KeyKeepsItsValueAndPlace) {
    IniFolder dir;
    const std::string file = dir / "r.ini";
    writeFile(file, kFile);
    ASSERT_TRUE(renameKey(file, "A", "key", "KEY"));
    std::string expected = kFile;
    expected.replace(expected.find("Key ="), 3, "KEY");
    EXPECT_EQ(readFile(file), expected);
    ASSERT_TRUE(renameKey(file, "A", "key", "Other Name"));
    expected.replace(expected.find("KEY ="), 3, "Other Name");
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(readValue(file, "B", "key"), "b"); // the other section's key was not touched
}

TEST(Renames, RefuseNamesThatWouldCorruptTheFile) {
    IniFolder dir;
    const std::string file = dir / "r.ini";
    writeFile(file, kFile);
    for (const char* bad : {"", "  ", "a]b", "two\nlines", "cr\r"})
        EXPECT_FALSE(renameSection(file, "A", bad)) << bad;
    for (const char* bad : {"", "a=b", "lf\n"})
        EXPECT_FALSE(renameKey(file, "A", "Key", bad)) << bad;
    EXPECT_FALSE(renameKey(file, "A", "; a comment", "x")); // nothing to rename
    EXPECT_FALSE(renameKey(file, "Missing", "Key", "x"));
    EXPECT_FALSE(renameSection(file, "Missing", "x"));
    EXPECT_EQ(readFile(file), kFile);
}

} // namespace

// A delete or rename tells whether the file held what it acts on, and one that finds nothing leaves the file
// as it was; a write that fails is not taken for a missing target.
TEST(Renames, EditsTellWhetherTheFileHeldTheirTarget) {
    const struct {
        const char* name;
        std::function<bool(const std::string& file, bool* found)> edit;
        bool written;
        bool found;
    } cases[] = {
        {"delete a key", [](const std::string& f, bool* found) { return deleteKey(f, "b", "KEY", found); }, true, true},
        {"delete a missing key", [](const std::string& f, bool* found) { return deleteKey(f, "a", "nothere", found); },
         true, false},
        {"delete a section", [](const std::string& f, bool* found) { return deleteSection(f, " b ", found); }, true,
         true},
        {"delete a missing section", [](const std::string& f, bool* found) { return deleteSection(f, "C", found); },
         true, false},
        {"rename a missing section",
         [](const std::string& f, bool* found) { return renameSection(f, "C", "D", found); }, false, false},
        {"rename a missing key",
         [](const std::string& f, bool* found) { return renameKey(f, "B", "other", "x", found); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFolder dir;
        const std::string file = dir / "r.ini";
        writeFile(file, kFile);
        bool found = !c.found;
        EXPECT_EQ(c.edit(file, &found), c.written);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(readFile(file) == kFile, !c.found);

        writeFile(file, kFile);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0); // read-only: the write fails, the target is there
        found = false;
        if (c.found) {
            EXPECT_FALSE(c.edit(file, &found));
            EXPECT_FALSE(found); // left as it was: nothing was looked at
        }
        EXPECT_EQ(readFile(file), kFile);
    }
}
