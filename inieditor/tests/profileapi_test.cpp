// The profile-string functions: lookups, listings, buffer sizes, writes byte for byte, and refusals.
#include "inieditor/tests/inisupport.h"
#include "profileapi.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace orvex::initest;
using namespace std::string_literals;

namespace {

// Holds a comment and an entry before any section, keys and sections repeated with a different
// case, quoted and padded values, a header with text after its bracket, and a last section with LF
// endings and no final line ending.
const char kLookupFile[] = "; leading comment\r\n"
                           "orphan=1\r\n"
                           "[General]\r\n"
                           "Name=Tool\r\n"
                           " name = second\r\n"
                           "Quoted = \"a b\"\r\n"
                           "Single='x'\r\n"
                           "Mixed=\"x'\r\n"
                           "Inner=a\"b\"\r\n"
                           "Spaces =   padded   \r\n"
                           "Empty=\r\n"
                           ";Hidden=1\r\n"
                           "NoEquals\r\n"
                           "Trail=1 ; not a comment\r\n"
                           "\r\n"
                           "[ Paths ] trailing\r\n"
                           "Root = C:\\Data\r\n"
                           "[general]\r\n"
                           "Name=other\r\n"
                           "Extra=9\r\n"
                           "[Numbers]\n"
                           "n1=42\n"
                           "n2=-1\n"
                           "n3=4294967297\n"
                           "n4=12abc\n"
                           "n5=abc\n"
                           "n6=\"17\"";

class ProfileApi : public ::testing::Test {
protected:
    // Each test gets the lookup file written afresh into a folder of its own.
    void SetUp() override { writeFile(file, kLookupFile); }

    // The buffer starts as 0x7f bytes, so any place the call did not write stands out, and only
    // the first n bytes, the count the call reports, are returned.
    std::string get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256) {
        std::string buffer(size, '\x7f');
        const DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
        return buffer.substr(0, n);
    }

    IniFolder dir;
    std::string file = dir / "lookup.ini";
};

// A null def stands for a null default pointer passed to the call.
struct LookupCase {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
};

TEST_F(ProfileApi, LooksUpValuesAsTheProfileRulesSay) {
    const LookupCase cases[] = {
        {"General", "Name", "dflt", "Tool"},       // the first matching key wins
        {"GENERAL", "NAME", "dflt", "Tool"},       // names compare without regard to case
        {"  General ", "\tName ", "dflt", "Tool"}, // the caller's names are trimmed
        {"General", "Quoted", "dflt", "a b"},      // one enclosing pair of quotes stripped
        {"General", "Single", "dflt", "x"},
        {"General", "Mixed", "dflt", "\"x'"}, // quotes that do not match stay
        {"General", "Inner", "dflt", "a\"b\""},
        {"General", "Spaces", "dflt", "padded"},
        {"General", "Empty", "dflt", ""},                  // an empty value is a value
        {"General", "Trail", "dflt", "1 ; not a comment"}, // no inline comments
        {"General", ";Hidden", "dflt", "dflt"},            // a comment line is no key
        {"General", "NoEquals", "dflt", "dflt"},
        {"Paths", "Root", "dflt", "C:\\Data"}, // text after "]" is ignored
        {"general", "Extra", "dflt", "dflt"},  // the first matching section wins
        {"", "orphan", "dflt", "dflt"},        // lines before any section belong to none
        {"Missing", "Name", "dflt  ", "dflt"}, // the default's trailing spaces are cut
        {"Missing", "Name", nullptr, ""},
        {"Numbers", "n6", "dflt", "17"}, // the last line has no line ending
    };
    // One test runs every case, so a failure message names the section and key.
    for (const auto& c : cases)
        EXPECT_EQ(get(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileApi, ListsSectionsKeysAndEntriesWithADoubleNul) {
    // The count covers each name and its NUL but not the list's closing NUL, so the string ends
    // with one NUL; "general" is listed apart from "General".
    EXPECT_EQ(get(nullptr, nullptr), "General\0Paths\0general\0Numbers\0"s);
    // Keys come from the first matching section only; ";Hidden" and the line without "=" are left
    // out of the key list.
    EXPECT_EQ(get("general", nullptr), "Name\0name\0Quoted\0Single\0Mixed\0Inner\0Spaces\0Empty\0Trail\0"s);
    std::string buffer(512, '\x7f');
    const DWORD n = GetPrivateProfileSectionA("General", buffer.data(), 512, file.c_str());
    // Here n + 1 bytes are taken to show the closing NUL. Entries lose the spaces around "=" and
    // at the value's ends, keep their quotes, and the line without "=" is kept, unlike in the key
    // list.
    EXPECT_EQ(buffer.substr(0, n + 1), "Name=Tool\0name=second\0Quoted=\"a b\"\0Single='x'\0"
                                       "Mixed=\"x'\0Inner=a\"b\"\0Spaces=padded\0Empty=\0NoEquals\0"
                                       "Trail=1 ; not a comment\0\0"s);
    EXPECT_EQ(get("Missing", nullptr), "");
    // A missing section gives 0 and writes two NULs, an empty list.
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", buffer.data(), 512, file.c_str()), 0u);
    EXPECT_EQ(buffer.substr(0, 2), std::string(2, '\0'));
}

TEST_F(ProfileApi, CutsToTheBufferAsTheFunctionsDo) {
    std::string buffer(16, '\x7f');
    // A cut value keeps size - 1 characters and a NUL: with size 4, "Too" and a count of 3.
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", buffer.data(), 4, file.c_str()), 3u);
    EXPECT_EQ(std::string(buffer.c_str()), "Too");
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", buffer.data(), 0, file.c_str()), 0u);
    // The default is cut the same way: size 5 keeps "defa", a count of 4.
    EXPECT_EQ(GetPrivateProfileStringA("Missing", "x", "default", buffer.data(), 5, file.c_str()), 4u);
    EXPECT_EQ(std::string(buffer.c_str()), "defa");

    buffer.assign(16, '\x7f');
    // A cut name list returns size - 2 and puts NULs in the last two places. With 10 bytes,
    // "General" and its NUL fill 8 of them, and nothing of "Paths" is left.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 10, file.c_str()), 8u);
    EXPECT_EQ(buffer.substr(0, 10), "General\0\0\0"s);
    buffer.assign(16, '\x7f');
    // A cut section read keeps the start of the entry that does not fit: 8 bytes hold "Name=T" and
    // two NULs, a count of 6.
    EXPECT_EQ(GetPrivateProfileSectionA("General", buffer.data(), 8, file.c_str()), 6u);
    EXPECT_EQ(buffer.substr(0, 8), "Name=T\0\0"s);
}

// Values wrap modulo 2^32: -1 gives 0xFFFFFFFF and 4294967297 gives 1. Leading digits are read up
// to the first other character, "abc" gives 0 rather than the default, quotes are stripped first,
// and only a missing key gives the default.
TEST_F(ProfileApi, ReadsDecimalIntegersThatWrapAround) {
    const struct {
        const char* key;
        INT def;
        UINT expected;
    } cases[] = {
        {"n1", 7, 42u}, {"n2", 7, 0xFFFFFFFFu}, {"n3", 7, 1u},   {"n4", 7, 12u},
        {"n5", 7, 0u},  {"n6", 7, 17u},         {"none", 7, 7u}, {"none", -5, static_cast<UINT>(-5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("Numbers", c.key, c.def, file.c_str()), c.expected) << c.key;
}

TEST_F(ProfileApi, MissingFileGivesTheDefaultAndEmptyLists) {
    const std::string missing = dir / "none.ini";
    char buffer[32];
    // The default's trailing space is cut, so the count is 1.
    EXPECT_EQ(GetPrivateProfileStringA("A", "b", "x ", buffer, 32, missing.c_str()), 1u);
    EXPECT_STREQ(buffer, "x");
    // A missing file gives an empty name list whatever the default.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "x", buffer, 32, missing.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("A", "b", 3, missing.c_str()), 3u);
}

TEST_F(ProfileApi, BareNamesAndTheWinIniFormsUseTheWindowsDirectory) {
    // The file names' case differs from the names the calls use.
    writeFile(dir / "Setup.INI", "[S]\nk=bare\n");
    writeFile(dir / "WIN.INI", "[windows]\nload=x\n");
    char buffer[64];
    // A name with no folder is looked up in the Windows directory, which IniFolder set to dir; the
    // lookup matches "Setup.INI" despite the different case.
    GetPrivateProfileStringA("S", "k", "", buffer, 64, "setup.ini");
    EXPECT_STREQ(buffer, "bare");
    // The functions without a file name use WIN.INI in that same folder.
    GetProfileStringA("Windows", "Load", "", buffer, 64);
    EXPECT_STREQ(buffer, "x");
    EXPECT_TRUE(WriteProfileStringA("windows", "run", "y"));
    // The added line takes the file's own LF ending.
    EXPECT_EQ(readFile(dir / "WIN.INI"), "[windows]\nload=x\nrun=y\n");
    EXPECT_EQ(GetProfileIntA("intl", "iCountry", 44), 44u);
    // The literal's own NUL, after the one written out, closes the list, so the list holds one
    // entry.
    EXPECT_TRUE(WriteProfileSectionA("intl", "iCountry=1\0"));
    // The count, 11, covers "iCountry=1" and its NUL but not the closing NUL.
    EXPECT_EQ(GetProfileSectionA("intl", buffer, 64), 11u);
    EXPECT_STREQ(buffer, "iCountry=1");

    // Success returns the length without the NUL.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 64), dir.path().size());
    EXPECT_EQ(buffer, dir.path());
    // A buffer that is too small returns the size needed, the NUL included.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 3), dir.path().size() + 1);
}

TEST(WindowsDirectory, WithoutWindirIsAFolderOfTheUsersOwn) {
    // Built before WINDIR is removed, so its destructor still restores the value the process had.
    IniFolder dir;
    ::unsetenv("WINDIR");
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    char buffer[512];
    GetWindowsDirectoryA(buffer, sizeof buffer);
    // With no WINDIR, the directory is a fixed path under XDG_CONFIG_HOME, created by the call and
    // open to its owner only.
    EXPECT_EQ(std::string(buffer), dir / "Pellmark Folvance/Windows");
    struct stat st {};
    ASSERT_EQ(::stat(buffer, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::unsetenv("XDG_CONFIG_HOME");
}

// ---- writes ----

using Write = std::function<BOOL(const char* file)>;

// One write on the file named by before, and the bytes the file must hold afterwards.
struct WriteCase {
    const char* name;
    std::string before;
    Write write;
    std::string after;
};

// The lambda copies the three pointers, not the text; every caller here passes literals or null.
Write setValue(const char* s, const char* k, const char* v) {
    return [=](const char* f) { return WritePrivateProfileStringA(s, k, v, f); };
}

// The list is kept as a std::string so the NULs inside a literal with the s suffix survive, and
// c_str() adds the NUL that closes the list: "x=1\0"s is passed as "x=1", NUL, NUL.
Write setSection(const char* s, std::string list) {
    return [=](const char* f) { return WritePrivateProfileSectionA(s, list.c_str(), f); };
}

TEST(ProfileWrites, ChangeTheFileInMeaningOnly) {
    const WriteCase cases[] = {
        {"replace keeps the line's spacing", "[A]\r\nk = 1\r\n", setValue("A", "k", "2"), "[A]\r\nk = 2\r\n"},
        {"replace keeps the file's name", "[A]\nKey=1\n", setValue("a", " KEY ", "x"), "[A]\nKey=x\n"},
        {"empty value ends the line at =", "[A]\nk = 1\n", setValue("A", "k", ""), "[A]\nk =\n"},
        {"add after the last entry", "[A]\nk=1\n\n; about B\n[B]\nx=1\n", setValue("A", "new", "v"),
         "[A]\nk=1\nnew=v\n\n; about B\n[B]\nx=1\n"},
        {"add to an empty section", "[A]\n[B]\n", setValue("A", "k", "v"), "[A]\nk=v\n[B]\n"},
        {"add after a last line without ending", "[A]\r\nk=1", setValue("A", "j", "2"), "[A]\r\nk=1\r\nj=2\r\n"},
        {"append a section", "[A]\nk=1\n", setValue("B", "x", "y"), "[A]\nk=1\n[B]\nx=y\n"},
        {"append after a last line without ending", "[A]\nk=1", setValue(" B ", "x", "y"), "[A]\nk=1\n[B]\nx=y\n"},
        {"delete the first matching key", "[A]\nk=1\nK=2\n", setValue("A", "k", nullptr), "[A]\nK=2\n"},
        {"delete a missing key", "[A]\nk=1", setValue("A", "z", nullptr), "[A]\nk=1"},
        {"delete the first matching section", "; top\n[A]\nk=1\n\n[B]\nx=1\n[a]\nk=2\n",
         setValue("a", nullptr, nullptr), "; top\n[B]\nx=1\n[a]\nk=2\n"},
        {"write into the first of two sections", "[A]\nk=1\n[a]\nk=2\n", setValue("a", "k", "3"),
         "[A]\nk=3\n[a]\nk=2\n"},
        {"flush writes nothing", "[A]\nk=1\n", setValue(nullptr, nullptr, nullptr), "[A]\nk=1\n"},
        {"replace a section's entries", "[A]\nk=1\n;c\nj=2\n\n[B]\n", setSection("A", "x=1\0y=2\0"s),
         "[A]\nx=1\ny=2\n;c\n\n[B]\n"},
        {"empty entry list keeps the header", "[A]\nk=1\n[B]\n", setSection("A", ""), "[A]\n[B]\n"},
        {"section list appended", "[A]\n", setSection("B", "x=1\0"s), "[A]\n[B]\nx=1\n"},
        {"NULL entry list deletes", "[A]\nk=1\n[B]\n",
         [](const char* f) { return WritePrivateProfileSectionA("A", nullptr, f); }, "[B]\n"},
    };
    IniFolder dir;
    for (const auto& c : cases) {
        // Every case rewrites the same file from its own before text, so no case sees another's
        // result.
        const std::string file = dir / "w.ini";
        writeFile(file, c.before);
        EXPECT_TRUE(c.write(file.c_str())) << c.name;
        EXPECT_EQ(readFile(file), c.after) << c.name;
    }
}

TEST(ProfileWrites, ANewFileGetsCrLf) {
    IniFolder dir;
    EXPECT_TRUE(WritePrivateProfileStringA("New Section", "New Key", "New Value", (dir / "n.ini").c_str()));
    // A new file has no line ending to follow, so it gets CR LF.
    EXPECT_EQ(readFile(dir / "n.ini"), "[New Section]\r\nNew Key=New Value\r\n");
}

TEST(ProfileWrites, KeepEveryUntouchedByte) {
    const std::string before = "; settings of the tool\r\n"
                               "\r\n"
                               "[General]\r\n"
                               "  Name   =   Tool  \r\n"
                               "Quoted=\"keep me\"\n"
                               ";Old=1\r\n"
                               "\tTabbed\t=\tx\r\n"
                               "Path = 'C:\\a b'   \r\n"
                               "\r\n"
                               "; paths follow\r\n"
                               "[Paths]  ; with a comment\n"
                               "Root=/srv\n"
                               "\n"
                               "[Last]\r\n"
                               "end=1";
    IniFolder dir;
    const std::string file = dir / "keep.ini";
    writeFile(file, before);
    // Section and key match despite case and padding; the spacing before the old value stays, and
    // its trailing spaces go with it.
    ASSERT_TRUE(WritePrivateProfileStringA("general", "name", "Other", file.c_str()));
    // The new key goes after the last entry and before the blank line and comment that precede
    // [Paths], with CR LF like the line above it.
    ASSERT_TRUE(WritePrivateProfileStringA("General", "Added", "1", file.c_str()));
    // Only Root's line goes; the header with its comment and the blank line after it stay.
    ASSERT_TRUE(WritePrivateProfileStringA("Paths", "Root", nullptr, file.c_str()));
    // "end=1" had no line ending, so it gets CR LF before the new line is added after it.
    ASSERT_TRUE(WritePrivateProfileStringA("Last", "more", "2", file.c_str()));
    EXPECT_EQ(readFile(file), "; settings of the tool\r\n"
                              "\r\n"
                              "[General]\r\n"
                              "  Name   =   Other\r\n"
                              "Quoted=\"keep me\"\n"
                              ";Old=1\r\n"
                              "\tTabbed\t=\tx\r\n"
                              "Path = 'C:\\a b'   \r\n"
                              "Added=1\r\n"
                              "\r\n"
                              "; paths follow\r\n"
                              "[Paths]  ; with a comment\n"
                              "\n"
                              "[Last]\r\n"
                              "end=1\r\n"
                              "more=2\r\n");
}

TEST(ProfileWrites, RefusalsLeaveEverythingAsItWas) {
    IniFolder dir;
    const std::string file = dir / "r.ini";
    const std::string content = "[A]\nk=1\n";
    writeFile(file, content);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"},  {"A", "bad\nkey", "1"},
        {"A\r\n[B]", "k", "1"},   {nullptr, "k", "1"}, {nullptr, nullptr, "1"},
    };
    // Each of these is refused: a CR or LF in a value, key or section name, and a null section
    // with a key or value.
    for (const auto& r : refused)
        EXPECT_FALSE(WritePrivateProfileStringA(r.section, r.key, r.value, file.c_str()));
    // A section list is refused if an entry holds a line break or if the section is null.
    EXPECT_FALSE(WritePrivateProfileSectionA("A", "x=1\r\n[C]\0", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileSectionA(nullptr, "x=1\0", file.c_str()));
    // None of the refused calls touched a byte of the file.
    EXPECT_EQ(readFile(file), content);

    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", (dir / "missing/x.ini").c_str()));
    // The refused write does not create the missing folder.
    EXPECT_FALSE(exists(dir / "missing"));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", dir.path().c_str())); // a folder, not a file

    ::chmod(file.c_str(), 0444);
    // With the file made read-only, a change and a section delete both fail and leave the bytes as
    // they were.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("A", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(readFile(file), content);
}

TEST(ProfileWrites, KeepTheFilesPermissionsAndFollowLinks) {
    IniFolder dir;
    const std::string file = dir / "p.ini";
    writeFile(file, "[A]\n");
    ::chmod(file.c_str(), 0640);
    // The write goes through the link: the target gets the new line and keeps its mode 0640, and
    // the link stays a link.
    ASSERT_EQ(::symlink(file.c_str(), (dir / "link.ini").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "1", (dir / "link.ini").c_str()));
    EXPECT_EQ(readFile(file), "[A]\nk=1\n");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A file the write creates gets the permission bits of any file created now: 0666 less the creation mask.
TEST(ProfileWrites, ANewFileFollowsTheCreationMask) {
    IniFolder dir;
    // Each mode is 0666 with the mask's bits cleared: 0666 less 0022 is 0644, less 0077 is 0600,
    // less 0002 is 0664.
    for (const auto& [mask, mode] : {std::pair{0022u, 0644u}, {0077u, 0600u}, {0002u, 0664u}}) {
        SCOPED_TRACE(mask);
        // Each mask gets a file of its own, named after the mask in decimal: 0022 gives
        // "new18.ini".
        const std::string file = dir / ("new" + std::to_string(mask) + ".ini");
        // The earlier mask is put back before any ASSERT can end the test, so a failed case leaves
        // the process's mask as it was.
        const mode_t previous = ::umask(mask);
        const bool written = WritePrivateProfileStringA("A", "k", "1", file.c_str());
        ::umask(previous);
        ASSERT_TRUE(written);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
}

} // namespace
