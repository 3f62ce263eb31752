// In-place renames of sections and keys: one rewrite, every line of the section carried verbatim.
#include "inieditor/profile/inifile.h"
#include "inieditor/tests/inisupport.h"

#include <gtest/gtest.h>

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
