/*
 * Tests the settings record as it is loaded from and saved to its file, through LoadConfig,
 * SaveConfig, parseSettingsLine, formatSettingsLine and isStorableFolderPath. The fixture points
 * the context's config path into a temporary folder. The record is fifteen fields in a fixed
 * order: quoted texts, flags written #TRUE# or #FALSE#, and signed decimal numbers, separated by
 * commas and ended by CR LF. fileRecord, previousRecord and firstFields let each parse case state
 * exactly how many leading fields were taken before parsing stopped. Further cases cover the read
 * limit, paths that are not files, saves that fail, and how a file that does not read whole is
 * kept aside.
 */
#include "core/base/context.h"
#include "core/config/configtexts.h"
#include "core/config/settingsfile.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using orvex::test::folderListing;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

namespace {

// The exact bytes a default Settings saves as, in field order: empty quoted texts, false flags and
// zero numbers, then CR LF. The first test checks that this is 66 bytes.
constexpr char kEmptyRecord[] = "\"\",#FALSE#,\"\",\"\",#FALSE#,0,0,0,0,\"\",0,#FALSE#,\"\",#FALSE#,#FALSE#\r\n";

// A record with every field set, as a file holds it.
Settings fileRecord() {
    // The source folder holds a comma and a blank, so it reads back only if commas inside quotes
    // are kept. ScanInterval 65535 does not fit a signed 16-bit field, which shows that field is
    // wider than the delete fields.
    Settings s;
    s.SourceFolder = "/srv/in, new";
    s.IncludeSubfolders = true;
    s.DestinationFolder = "/srv/out";
    s.DoneFolder = "/srv/done";
    s.RunNormalAtStartup = true;
    s.ScanInterval = 65535;
    s.DeleteWeekday = 3;
    s.DeleteHour = 11;
    s.DeleteMinute = 45;
    s.DeleteAmPm = "PM";
    s.DeleteAgeDays = 30;
    s.RunAtStartup = true;
    s.RejectFolder = "/srv/reject";
    s.OverwriteFiles = true;
    s.LoggingOff = true;
    return s;
}
// fileRecord() as formatSettingsLine writes it, without the line end. Its field order is the order
// in which every fieldsTaken below is counted.
constexpr char kFileLine[] = "\"/srv/in, new\",#TRUE#,\"/srv/out\",\"/srv/done\",#TRUE#,65535,3,11,45,\"PM\",30,"
                             "#TRUE#,\"/srv/reject\",#TRUE#,#TRUE#";

// The values the record held before a load, all different from fileRecord().
Settings previousRecord() {
    // Flags keep their default false, against true in fileRecord, so every field that a load
    // leaves untouched shows up in a comparison.
    Settings s;
    s.SourceFolder = "/old/src";
    s.DestinationFolder = "/old/dst";
    s.DoneFolder = "/old/done";
    s.ScanInterval = 131070;
    s.DeleteWeekday = 1;
    s.DeleteHour = 2;
    s.DeleteMinute = 3;
    s.DeleteAmPm = "AM";
    s.DeleteAgeDays = 4;
    s.RejectFolder = "/old/reject";
    return s;
}

// The first `n` fields from `from`, the others from `rest`.
Settings firstFields(const Settings& from, Settings rest, int n) {
    // Copies members in file order through pointers to members, taking from `from` while the
    // running count is below n. For example, n = 4 copies SourceFolder, IncludeSubfolders,
    // DestinationFolder and DoneFolder and keeps the other eleven from rest; n = 0 returns rest
    // unchanged. The take calls must stay in file order, or fieldsTaken in the tests loses its
    // meaning.
    int i = 0;
    // The auto parameter lets one lambda take member pointers to strings, bools and integers
    // alike. i counts every call, whether the member is copied or not.
    auto take = [&](auto member) {
        if (i++ < n)
            rest.*member = from.*member;
    };
    take(&Settings::SourceFolder);
    take(&Settings::IncludeSubfolders);
    take(&Settings::DestinationFolder);
    take(&Settings::DoneFolder);
    take(&Settings::RunNormalAtStartup);
    take(&Settings::ScanInterval);
    take(&Settings::DeleteWeekday);
    take(&Settings::DeleteHour);
    take(&Settings::DeleteMinute);
    take(&Settings::DeleteAmPm);
    take(&Settings::DeleteAgeDays);
    take(&Settings::RunAtStartup);
    take(&Settings::RejectFolder);
    take(&Settings::OverwriteFiles);
    take(&Settings::LoggingOff);
    return rest;
}

// FakeServices supplies ctx and the boxes checked below. Each test gets its own fixture and so its
// own TempDir.
struct SettingsFileTest : orvex::test::FakeServices, ::testing::Test {
    TempDir dir;

    // Set before any test body runs, so LoadConfig and SaveConfig work only inside the temporary
    // folder.
    SettingsFileTest() { ctx.paths.ConfigPath = dir / text::kSettingsFileName; }
};

} // namespace

TEST_F(SettingsFileTest, FirstRunLoadsNothingAndSavesTheEmptyRecord) {
    // No file exists yet: the load reports false and leaves settings at their defaults.
    EXPECT_FALSE(LoadConfig(ctx));
    EXPECT_EQ(ctx.settings, Settings{});

    SaveConfig(ctx);
    const std::string bytes = readFile(ctx.paths.ConfigPath);
    EXPECT_EQ(bytes, kEmptyRecord);
    EXPECT_EQ(bytes.size(), 66u);
    EXPECT_EQ(folderListing(dir.path()).size(), 1u); // no temporary file left behind
}

TEST_F(SettingsFileTest, WritesEachFieldInItsForm) {
    struct Case {
        const char* name;
        Settings settings;
        std::string line;
    };
    // Numbers are written as plain signed decimals with no clamping: the 32-bit minimum for
    // ScanInterval, and the 16-bit limits and -1 for the delete fields.
    Settings extremes;
    extremes.ScanInterval = INT32_MIN;
    extremes.DeleteWeekday = INT16_MAX;
    extremes.DeleteHour = INT16_MIN;
    extremes.DeleteMinute = -1;
    extremes.DeleteAgeDays = 7;
    Settings wholeNumber;
    // A large positive ScanInterval must come out digit for digit, with no grouping or exponent.
    wholeNumber.ScanInterval = 2147450880;
    const Case cases[] = {
        {"every field set", fileRecord(), kFileLine},
        {"numbers at their limits", extremes,
         "\"\",#FALSE#,\"\",\"\",#FALSE#,-2147483648,32767,-32768,-1,\"\",7,#FALSE#,\"\",#FALSE#,#FALSE#"},
        {"largest interval", wholeNumber,
         "\"\",#FALSE#,\"\",\"\",#FALSE#,2147450880,0,0,0,\"\",0,#FALSE#,\"\",#FALSE#,#FALSE#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // formatSettingsLine gives the line without its end, and SaveConfig writes that line
        // followed by CR LF.
        EXPECT_EQ(formatSettingsLine(c.settings), c.line);
        ctx.settings = c.settings;
        SaveConfig(ctx);
        EXPECT_EQ(readFile(ctx.paths.ConfigPath), c.line + "\r\n");
    }
}

TEST_F(SettingsFileTest, SaveThenLoadGivesBackTheSameRecord) {
    Settings odd = fileRecord();
    odd.SourceFolder = "/home/op/a,b,,c";                 // commas
    odd.DestinationFolder = "  /lead and trail  ";        // blanks kept inside quotes
    odd.DoneFolder = "/ütf-8/\xE2\x9C\x93/\\back\\slash"; // UTF-8 and backslashes
    odd.RejectFolder = "/not-utf8/\xFF\xFE";              // path bytes that are not UTF-8
    odd.ScanInterval = -5;
    odd.DeleteAgeDays = INT16_MIN;
    for (const Settings& s : {Settings{}, fileRecord(), odd}) {
        ctx.settings = s;
        SaveConfig(ctx);
        // Overwriting with previousRecord before the load means that a field the load failed to
        // set shows as a mismatch.
        ctx.settings = previousRecord();
        EXPECT_TRUE(LoadConfig(ctx));
        EXPECT_EQ(ctx.settings, s);
    }
}

TEST(SettingsLine, ReadsFieldByFieldAndStopsAtTheFirstBadOne) {
    const std::string good = kFileLine;
    // Prefixes of kFileLine with four, five and six fields. A broken field placed after one of
    // them fails at a known position, so fieldsTaken equals the prefix length.
    const std::string head4 = "\"/srv/in, new\",#TRUE#,\"/srv/out\",\"/srv/done\"";
    const std::string head5 = head4 + ",#TRUE#";
    const std::string head6 = head5 + ",65535";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int fieldsTaken;
    };
    // Parsing stops at the first bad field: a quote not closed on its own line, an unquoted or
    // empty text, a flag other than #TRUE#/#FALSE#, or a number with letters, a plus sign, no
    // digits, or a value outside its 32- or 16-bit range. Line ends between fields, blanks around
    // fields and text after a closing quote are passed over. For "16-bit number below range",
    // head6 gives six fields, 3 and 11 make eight, and -32769 fails the ninth, so fieldsTaken is
    // 8.
    const Case cases[] = {
        {"CR LF", good + "\r\n", true, 15},
        {"LF alone", good + "\n", true, 15},
        {"no line end", good, true, 15},
        {"a second line is ignored", good + "\r\n\"x\",#FALSE#\r\n", true, 15},
        {"fields after the fifteenth are ignored", good + ",\"extra\",12,#TRUE#\r\n", true, 15},
        {"junk after the fifteenth field's separator", good + ",\x01\x02\xFF", true, 15},
        {"one field per line",
         "\"/srv/in, new\"\r\n#TRUE#\n\"/srv/out\"\r\"/srv/done\"\r\n#TRUE#\r\n65535\r\n3\r\n"
         "11\r\n45\r\n\"PM\"\r\n30\r\n#TRUE#\r\n\"/srv/reject\"\r\n#TRUE#\r\n#TRUE#\r\n",
         true, 15},
        {"blanks before and after fields",
         "  \"/srv/in, new\" , #TRUE# ,\t\"/srv/out\",\"/srv/done\",#TRUE#  ,  65535,3,11,45,\"PM\",30,#TRUE#,"
         "\"/srv/reject\",#TRUE#,#TRUE#  \r\n",
         true, 15},
        {"text after a closing quote is skipped",
         "\"/srv/in, new\"junk,#TRUE#,\"/srv/out\"\"more\",\"/srv/done\",#TRUE#,65535,3,11,45,\"PM\",30,#TRUE#,"
         "\"/srv/reject\",#TRUE#,#TRUE#",
         true, 15},
        {"leading zeros",
         "\"/srv/in, new\",#TRUE#,\"/srv/out\",\"/srv/done\",#TRUE#,0065535,0003,"
         "11,45,\"PM\",30,#TRUE#,\"/srv/reject\",#TRUE#,#TRUE#",
         true, 15},
        {"empty input", "", false, 0},
        {"a partial line cut after the fourth field", head4 + ",\r\n", false, 4},
        {"a partial line ending inside a field", head4 + ",#TR", false, 4},
        {"missing closing quote", "\"/srv/in, new,#TRUE#,", false, 0},
        {"closing quote on the next line", "\"/srv/in\r\n\",#TRUE#", false, 0},
        {"unquoted text", "/srv/in,#TRUE#", false, 0},
        {"empty text field", ",#TRUE#", false, 0},
        {"bad flag", "\"/srv/in, new\",#YES#,", false, 1},
        {"flag in lower case", "\"/srv/in, new\",#true#,", false, 1},
        {"flag without its signs", "\"/srv/in, new\",TRUE,", false, 1},
        {"letters for a number", head5 + ",12a,", false, 5},
        {"empty number", head5 + ",,", false, 5},
        {"plus sign", head5 + ",+5,", false, 5},
        {"32-bit number out of range", head5 + ",2147483648,", false, 5},
        {"huge number", head5 + ",99999999999999999999999999,", false, 5},
        {"16-bit number out of range", head6 + ",32768,", false, 6},
        {"16-bit number below range", head6 + ",3,11,-32769,", false, 8},
        {"binary junk", std::string("\0\xFF\x01\"\x02", 5), false, 0},
        {"a NUL inside a text", std::string("\"/srv\0in\",#TRUE#", 16), false, 0},
        {"garbage", "hello world", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing with firstFields shows both how many fields were taken and that nothing past
        // the first bad field was written. For example, "bad flag" expects 1, so only SourceFolder
        // changes.
        Settings s = previousRecord();
        EXPECT_EQ(parseSettingsLine(c.text, s), c.ok);
        EXPECT_EQ(s, firstFields(fileRecord(), previousRecord(), c.fieldsTaken));
    }
}

TEST_F(SettingsFileTest, AShortFileKeepsWhatWasReadAndReportsTheFailure) {
    // Four fields and a line end. The load reports failure but keeps the four fields it read, and
    // the other eleven stay as they were, so a load is not all-or-nothing.
    writeFile(ctx.paths.ConfigPath, "\"/a\",#TRUE#,\"/b\",\"/c\"\r\n");
    ctx.settings = previousRecord();
    EXPECT_FALSE(LoadConfig(ctx));
    Settings expected = previousRecord();
    expected.SourceFolder = "/a";
    expected.IncludeSubfolders = true;
    expected.DestinationFolder = "/b";
    expected.DoneFolder = "/c";
    EXPECT_EQ(ctx.settings, expected);
}

TEST_F(SettingsFileTest, AHugeFileIsReadOnlyAsFarAsTheLineNeeds) {
    // A 1 GB file with a good first line: only its beginning is read.
    {
        // truncate extends the file with zeros up to 1 GiB after a good first line. The two-second
        // bound shows that the load reads only a bounded beginning of the file.
        std::string content = std::string(kFileLine) + "\r\n";
        writeFile(ctx.paths.ConfigPath, content);
        ASSERT_EQ(::truncate(ctx.paths.ConfigPath.c_str(), 1LL << 30), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(LoadConfig(ctx));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(ctx.settings, fileRecord());

    // A first text that never closes within the limit.
    writeFile(ctx.paths.ConfigPath, "\"" + std::string(3 * kSettingsReadLimit, 'x') + "\",#TRUE#\r\n");
    ctx.settings = previousRecord();
    EXPECT_FALSE(LoadConfig(ctx));
    EXPECT_EQ(ctx.settings, previousRecord());

    // A field cut by the limit is not taken as complete: the flag "#TRUE#" straddles it.
    const std::string text = "\"" + std::string(kSettingsReadLimit - 5, 'y') + "\",";
    ASSERT_EQ(text.size(), kSettingsReadLimit - 2);
    writeFile(ctx.paths.ConfigPath, text + "#TRUE#,\"more\"\r\n");
    EXPECT_FALSE(LoadConfig(ctx));
    EXPECT_EQ(ctx.settings.SourceFolder, std::string(kSettingsReadLimit - 5, 'y'));
    EXPECT_FALSE(ctx.settings.IncludeSubfolders);
}

TEST_F(SettingsFileTest, SomethingOtherThanAFileIsAFailure) {
    ASSERT_EQ(::mkfifo(ctx.paths.ConfigPath.c_str(), 0600), 0); // must not block
    EXPECT_FALSE(LoadConfig(ctx));
    ASSERT_EQ(::unlink(ctx.paths.ConfigPath.c_str()), 0);

    // A folder at the config path: the load fails, and the save leaves the folder in place.
    // Settings are still the defaults because the failed loads before left them untouched.
    orvex::test::makeDir(ctx.paths.ConfigPath);
    EXPECT_FALSE(LoadConfig(ctx));
    SaveConfig(ctx); // cannot replace a folder; says nothing
    EXPECT_TRUE(std::filesystem::is_directory(ctx.paths.ConfigPath));
    EXPECT_EQ(ctx.settings, Settings{});

    // An empty config path. Both calls must return; only the load's false result is checked.
    ctx.paths.ConfigPath.clear();
    EXPECT_FALSE(LoadConfig(ctx));
    SaveConfig(ctx);
}

TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileWhole) {
    ctx.settings = fileRecord();
    SaveConfig(ctx);

    // A text the format cannot carry is never written.
    for (const char* bad : {"/a\"b", "/a\rb", "/a\nb"}) {
        ctx.settings.RejectFolder = bad;
        SaveConfig(ctx);
        EXPECT_EQ(readFile(ctx.paths.ConfigPath), std::string(kFileLine) + "\r\n");
        EXPECT_FALSE(formatSettingsLine(ctx.settings));
    }

    // A missing data folder: nothing is written and nothing is reported.
    ctx.settings = fileRecord();
    ctx.paths.ConfigPath = dir / "gone/Orvex.cfg";
    SaveConfig(ctx);
    EXPECT_FALSE(orvex::test::exists(ctx.paths.ConfigPath));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(SettingsLine, StorableFolderPaths) {
    // The checks reject a double quote, CR, LF and NUL, and accept the empty path, commas,
    // backslashes, single quotes and flag-like text inside a path.
    EXPECT_TRUE(isStorableFolderPath(""));
    EXPECT_TRUE(isStorableFolderPath("/home/op/a, b"));
    EXPECT_TRUE(isStorableFolderPath("/home/op/\\back'single'#TRUE#"));
    EXPECT_FALSE(isStorableFolderPath("/home/op/\"quoted\""));
    EXPECT_FALSE(isStorableFolderPath("/home/op/line\nbreak"));
    EXPECT_FALSE(isStorableFolderPath("/home/op/cr\r"));
    EXPECT_FALSE(isStorableFolderPath(std::string("/a\0b", 4)));
}

// A byte order mark and LF line ends, as editors save the file, read like the program's own form.
TEST(SettingsLine, AByteOrderMarkAndLfLineEndsReadWhole) {
    // The third text also shows that after a byte order mark and LF, a second line is not read.
    for (const std::string& text : {"\xEF\xBB\xBF" + std::string(kFileLine) + "\r\n", std::string(kFileLine) + "\n",
                                    "\xEF\xBB\xBF" + std::string(kFileLine) + "\nsecond line\n"}) {
        Settings s = previousRecord();
        EXPECT_TRUE(parseSettingsLine(text, s)) << text;
        EXPECT_EQ(s, fileRecord());
    }
}

// Before the record is written over a file that does not read whole, that file is kept beside it, under a
// new name each time; a file that reads whole, or nothing at all, is simply replaced.
TEST_F(SettingsFileTest, AnUnreadableFileIsKeptBeforeItIsWrittenOver) {
    // replace(0, 14, ...) swaps the quoted first field, 12 characters plus two quotes, for bare
    // /srv/in. The unquoted text fails the first field, so the file does not read whole.
    const std::string unquoted = std::string(kFileLine).replace(0, 14, "/srv/in") + "\r\n";
    // #true# in lower case fails the second field, so this file does not read whole either.
    const std::string lowerCase =
        "\"/srv/in\",#true#,\"\",\"\",#FALSE#,0,0,0,0,\"\",0,#FALSE#,\"\",#FALSE#,#FALSE#\r\n";
    writeFile(ctx.paths.ConfigPath, unquoted);
    EXPECT_FALSE(LoadConfig(ctx));
    // The load took no field, so the save writes the default record. Before that, it keeps the old
    // file as ConfigPath + ".unreadable", sets unreadableSettingsKept, and logs one line naming
    // the kept file.
    SaveConfig(ctx);
    EXPECT_TRUE(ctx.flags.unreadableSettingsKept);
    EXPECT_EQ(readFile(ctx.paths.ConfigPath + ".unreadable"), unquoted);
    EXPECT_EQ(readFile(ctx.paths.ConfigPath), kEmptyRecord);
    ASSERT_EQ(ctx.runLog.size(), 1u);
    EXPECT_EQ(ctx.runLog.lines()[0], "2026-03-14 09:30:00 The settings file did not read whole; it is kept as " +
                                         ctx.paths.ConfigPath + ".unreadable");

    SaveConfig(ctx); // reads whole now: replaced, nothing more kept
    writeFile(ctx.paths.ConfigPath, lowerCase);
    // The first kept name is already taken, so this file is kept as ".unreadable.2" and the
    // earlier one is unchanged. The result is one more log line and three files: the record and
    // two kept copies.
    SaveConfig(ctx);
    EXPECT_EQ(readFile(ctx.paths.ConfigPath + ".unreadable"), unquoted);
    EXPECT_EQ(readFile(ctx.paths.ConfigPath + ".unreadable.2"), lowerCase);
    EXPECT_EQ(ctx.runLog.size(), 2u);
    EXPECT_EQ(folderListing(dir.path()).size(), 3u);
}
