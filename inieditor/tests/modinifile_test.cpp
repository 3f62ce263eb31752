// The editor's INI helpers on the current file.
#include "inieditor/profile/modinifile.h"
#include "inieditor/tests/inisupport.h"

#include <gtest/gtest.h>

using namespace orvex::ini;
using namespace orvex::initest;
using namespace std::string_literals;

namespace {

// Each test starts with m.ini, in a folder of its own, as the open file, and with opened holding
// only the notices that come after SetUp.
class ModIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        SetINIFileOpenListener([this](bool open) { opened.push_back(open); });
        OpenINIFile(file);
        // Opening in SetUp sent a notice of its own, which is dropped so that each test sees only
        // the notices its own calls cause.
        opened.clear();
    }
    void TearDown() override {
        // The listener is removed before the file is closed, so the closing call's notice reaches
        // no one.
        SetINIFileOpenListener({});
        OpenINIFile("");
    }

    IniFolder dir;
    // Members are built in the order they are declared, so dir exists before its path is used
    // here.
    std::string file = dir / "m.ini";
    std::vector<bool> opened;
};

TEST_F(ModIniFile, ReadsWritesClearsAndDeletes) {
    EXPECT_TRUE(WriteINIString("S", "a", "abc"));
    EXPECT_EQ(readFile(file), "[S]\r\na=abc\r\n"); // a new file is created with its section
    EXPECT_EQ(ReadINIString("S", "a"), "abc");
    EXPECT_TRUE(WriteINIString("S", "b", "2"));
    EXPECT_TRUE(ClearINIValue("S", "a"));
    EXPECT_EQ(ReadINIString("S", "a"), "");
    // A section comes back as key=value entries, each ended by a NUL; a cleared key keeps its line
    // with an empty value, while a deleted key is gone.
    EXPECT_EQ(ReadINISection("S"), "a=\0b=2\0"s);
    EXPECT_TRUE(DeleteINIKey("S", "a"));
    EXPECT_EQ(ReadINIString("S", "a"), "");
    EXPECT_EQ(ReadINISection("S"), "b=2\0"s);
    EXPECT_TRUE(DeleteINISection("S"));
    EXPECT_EQ(ReadINISection("S"), "");
    EXPECT_EQ(ReadINISection("Missing"), "");
    // Deleting the only section leaves an empty file rather than no file.
    EXPECT_EQ(readFile(file), "");
}

TEST_F(ModIniFile, CapsAtTheirBuffersButTheRawReadDoesNot) {
    const std::string longValue = "\"" + std::string(300, 'v') + "\"";
    ASSERT_TRUE(WriteINIString("S", "long", longValue));
    // The pair of quotes is stripped and the value is cut to 254 characters; the raw read keeps
    // the quotes and all 300 characters, and gives nullopt for a missing key.
    EXPECT_EQ(ReadINIString("S", "long"), std::string(254, 'v'));
    EXPECT_EQ(ReadINIRaw("S", "long"), longValue);
    EXPECT_EQ(ReadINIRaw("S", "none"), std::nullopt);
    // Keys match without regard to case, so "LONG" finds "long", and a missing key gives an empty
    // string.
    EXPECT_EQ(ReadINIStrings("S", {"LONG", "none"}), (std::vector<std::string>{std::string(254, 'v'), ""}));

    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(WriteINIString("Big", "key" + std::to_string(i), "value"));
    const std::string section = ReadINISection("Big");
    EXPECT_LE(section.size(), 2047u);
    // The 300 entries do not fit in 2047 bytes, yet what is returned starts with the first keys in
    // file order.
    EXPECT_EQ(section.rfind("key0=value\0key1=value\0"s, 0), 0u);
}

TEST_F(ModIniFile, RefusesNulAndReportsRefusedWrites) {
    ASSERT_TRUE(WriteINIString("S", "a", "1"));
    EXPECT_FALSE(WriteINIString("S", "a", "x\0y"s));
    EXPECT_FALSE(DeleteINIKey("S", "a\0b"s));
    EXPECT_EQ(ReadINIString("S", "a"), "1");
    // Opening a file in a folder that does not exist is accepted; only the write to it fails.
    OpenINIFile(dir / "no/such/folder.ini");
    EXPECT_FALSE(WriteINIString("S", "a", "1"));
}

TEST_F(ModIniFile, OpenSetsTheFileAndTellsTheEditor) {
    OpenINIFile(dir / "not-there.ini");
    EXPECT_EQ(GetINIFileName(), dir / "not-there.ini");
    OpenINIFile("");
    EXPECT_EQ(GetINIFileName(), "");
    // Each open reports whether a file is now set: true for a name, false for the empty one.
    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
}

} // namespace
