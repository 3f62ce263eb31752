// The INI-file class: its path parts, its section gate, and its readers and writers.
#include "inieditor/profile/clsinifile.h"
#include "inieditor/tests/inisupport.h"
#include "inieditor/texts.h"

#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>

using namespace orvex::ini;
using namespace orvex::initest;
using namespace std::string_literals;

namespace {

// Each test gets its own folder and an empty message list; the object's messages land in that
// list.
class IniFileClass : public ::testing::Test {
protected:
    clsIniFile make() {
        // The program path is Tool.exe in the test folder, so the object's own INI file is
        // Tool.INI beside it. Each message is stored as "title|text".
        return clsIniFile(
            [this](const std::string& text, const std::string& title) { messages.push_back(title + "|" + text); },
            dir / "Tool.exe");
    }

    IniFolder dir;
    std::vector<std::string> messages;
    // The entry every refused call adds to messages, in the same "title|text" form the callback
    // builds.
    const std::string logicError = std::string(orvex::initext::kLogicErrorTitle) + "|" + orvex::initext::kNotRegistered;
};

std::string upper(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F out of toupper's undefined negative range.
    // The path getters report upper case, so expected paths are upper-cased the same way.
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(IniFileClass, StartsOnTheProgramsOwnIniFile) {
    clsIniFile ini = make();
    EXPECT_EQ(ini.FullPath(), dir / "Tool.INI");
    EXPECT_EQ(ini.Filename(), "TOOL.INI");
    EXPECT_EQ(ini.FileExt(), "INI");
    EXPECT_EQ(ini.filepath(), upper(dir.path()) + "/");
    EXPECT_EQ(ini.SectionName(), "General");
    EXPECT_EQ(ini.PrivPath(), dir / "Tool.INI");
    EXPECT_FALSE(ini.UseWinINI());
    // The file does not exist yet: PutString creates it, writes the header first and ends each
    // line with CRLF.
    EXPECT_EQ(ini.PutString("k", "v"), 1);
    EXPECT_EQ(readFile(dir / "Tool.INI"), "[General]\r\nk=v\r\n");
}

TEST_F(IniFileClass, TakesPathsApart) {
    clsIniFile ini = make();
    const struct {
        const char* path;
        int mode;
        // Mode 1 cuts the name at its first dot, mode 2 keeps what follows that dot, and mode 0
        // keeps the whole name. A name with no dot comes back whole, and every result is upper
        // case.
        const char* name;
    } names[] = {
        {"/data/report.final.ini", 1, "REPORT"},
        {"/data/report.final.ini", 2, "FINAL.INI"},
        {"/data/report.final.ini", 0, "REPORT.FINAL.INI"},
        {"notes.txt", 0, "NOTES.TXT"},
        {"/data/README", 2, "README"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ini.ExtractName(n.path, n.mode), n.name) << n.path << " " << n.mode;
    EXPECT_EQ(ini.ExtractPath("/Data/a.ini"), "/DATA/");
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    // A relative path is resolved against the working directory; a cwd longer than the buffer
    // makes getcwd fail and the ASSERT stops the test.
    EXPECT_EQ(ini.ExtractPath("a.ini"), upper(cwd) + "/");
    EXPECT_EQ(ini.ExtractName("", 1), "TOOL"); // an empty path means the object's own
}

TEST_F(IniFileClass, WithoutASectionEveryMemberRefusesWithTheMessage) {
    clsIniFile ini = make();
    writeFile(ini.FullPath(), "[General]\nk=1\n");
    // A name of blanks counts as no section. Each of the five calls below adds one logicError
    // message, ignores its default, and returns empty, zero or false.
    ini.SectionName("   ");
    EXPECT_EQ(ini.GetString("k", "d"), "");
    EXPECT_EQ(ini.GetInt("k", 5), 0);
    EXPECT_FALSE(ini.GetTF("k", true));
    EXPECT_EQ(ini.PutString("k", "2"), 0);
    EXPECT_FALSE(ini.SectExist("General"));
    EXPECT_EQ(messages, std::vector<std::string>(5, logicError));
    EXPECT_EQ(readFile(ini.FullPath()), "[General]\nk=1\n");

    ini.SectionName("General");
    EXPECT_EQ(ini.GetString("k", "d"), "1");
    // DeleteSection keeps the bare header. Afterwards the object refuses again, just as with a
    // blank name.
    ini.DeleteSection();
    EXPECT_EQ(readFile(ini.FullPath()), "[General]\n");
    messages.clear();
    EXPECT_EQ(ini.GetString("k", "d"), "");
    EXPECT_EQ(messages, std::vector<std::string>{logicError});
}

TEST_F(IniFileClass, ReadsYesNoWordsAndSixteenBitIntegers) {
    clsIniFile ini = make();
    writeFile(ini.FullPath(), "[General]\nyes=  yes  \non=On\nminus=-1\nno=no\nword=maybe\nbig=40000\n");
    const struct {
        const char* key;
        bool def;
        bool expected;
    } tf[] = {{"yes", false, true},  {"on", false, true},     {"minus", false, true},   {"no", true, false},
              {"word", true, false}, {"missing", true, true}, {"missing", false, false}};
    for (const auto& c : tf)
        EXPECT_EQ(ini.GetTF(c.key, c.def), c.expected) << c.key;
    // Integers wrap to 16 bits: 40000 − 65536 = −25536.
    EXPECT_EQ(ini.GetInt("big", 0), -25536);
    EXPECT_EQ(ini.GetInt("missing", -7), -7);
    EXPECT_EQ(ini.PutInt("n", -12), 1);
    EXPECT_EQ(ini.GetInt("n", 0), -12);
    EXPECT_TRUE(ini.PutTF("flag", false));
    EXPECT_EQ(ini.GetString("flag", ""), "False");
    EXPECT_EQ(ini.GetString("missing", "fallback"), "fallback");
    // DeleteStrEntry empties the value and leaves "flag="; DeleteNumEntry removes the line of n
    // whole.
    ini.DeleteStrEntry("flag");
    ini.DeleteNumEntry("n");
    EXPECT_EQ(readFile(ini.FullPath()),
              "[General]\nyes=  yes  \non=On\nminus=-1\nno=no\nword=maybe\nbig=40000\nflag=\n");
}

TEST_F(IniFileClass, ListsSectionsWithItsOwnReader) {
    clsIniFile ini = make();
    // Only "[A]" and "[B] ;comment" count as headers. "[C]x" has text after its bracket, and ";
    // [D]" is a comment.
    writeFile(ini.FullPath(), "[A]\r\nx=1\r\n[B] ;comment\r\n[C]x\r\n ; [D]\r\n");
    // Names are separated by NULs and the list ends with an extra NUL. SectExist matches without
    // regard to case and agrees with this list.
    EXPECT_EQ(ini.GetSections(), "A\0B\0\0"s);
    std::vector<std::string> names;
    EXPECT_EQ(ini.GetSectionsEx(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ini.SectExist("b"));
    EXPECT_FALSE(ini.SectExist("C"));

    writeFile(ini.FullPath(), "[A]\n[]\n[B]\n");
    names.clear();
    EXPECT_EQ(ini.GetSectionsEx(names), 1); // "[]" ends the list
    writeFile(ini.FullPath(), "no sections\n");
    EXPECT_EQ(ini.GetSections(), "\0\0"s);

    ini.FullPath(dir / "missing.ini");
    // A missing file throws instead of giving an empty list.
    EXPECT_THROW(ini.GetSections(), std::system_error);
}

TEST_F(IniFileClass, SplitsEntriesIntoKeysAndValues) {
    clsIniFile ini = make();
    writeFile(ini.FullPath(), "[General]\nk=1\nv\n");
    EXPECT_EQ(ini.GetSectEntries(), "k=1\0v\0\0"s);
    std::vector<std::array<std::string, 2>> entries;
    EXPECT_EQ(ini.GetSectEntriesEx(entries), 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (std::array<std::string, 2>{"k", "1"}));
    // A line with no '=' becomes an entry with an empty key and the whole line as its value.
    EXPECT_EQ(entries[1], (std::array<std::string, 2>{"", "v"}));
    ini.SectionName("Empty");
    EXPECT_EQ(ini.GetSectEntries(), "\0"s);
    EXPECT_EQ(ini.GetSectEntriesEx(entries), 0);
}

TEST_F(IniFileClass, SwitchesToWinIniAndBack) {
    clsIniFile ini = make();
    writeFile(dir / "win.ini", "[General]\nw=from win\n[Desktop]\n");
    ini.UseWinINI(true);
    // The reported name is upper case, yet reads and writes land in the existing win.ini. The
    // private path still names Tool.INI.
    EXPECT_EQ(ini.FullPath(), dir / "WIN.INI");
    EXPECT_EQ(ini.Filename(), "WIN.INI");
    EXPECT_EQ(ini.FileExt(), "INI");
    EXPECT_EQ(ini.PrivPath(), dir / "Tool.INI");
    EXPECT_EQ(ini.GetString("w", ""), "from win");
    EXPECT_TRUE(ini.SectExist("desktop"));
    ini.PutString("added", "1");
    // The new key goes at the end of [General], before [Desktop], and uses the file's own \n line
    // ends.
    EXPECT_EQ(readFile(dir / "win.ini"), "[General]\nw=from win\nadded=1\n[Desktop]\n");
    ini.UseWinINI(false);
    EXPECT_EQ(ini.FullPath(), dir / "Tool.INI");
    EXPECT_EQ(ini.GetString("w", "none"), "none");
}

TEST_F(IniFileClass, IniReadAndIniWriteWorkOnAnyFileAndReturnTheirResults) {
    clsIniFile ini = make();
    const std::string other = dir / "other.ini";
    // IniRead and IniWrite take the section and file as arguments, so the blank section name
    // raises no message.
    ini.SectionName(" ");
    ini.IniWrite("S", "n", "40", other);
    std::string text = "unchanged";
    // With true, IniRead returns the number and leaves text as it was; with false, it fills text
    // and returns 0.
    EXPECT_EQ(ini.IniRead("S", "n", 0, "", text, true, other), 40);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(ini.IniRead("S", "n", 0, "", text, false, other), 0);
    EXPECT_EQ(text, "40");
    EXPECT_EQ(ini.IniRead("S", "none", 9, "", text, true, other), 9);
    EXPECT_TRUE(messages.empty());
}

} // namespace
