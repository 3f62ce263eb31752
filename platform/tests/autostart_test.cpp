// The command line of a login autostart entry, written and read back.
#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace orvex;

namespace {

TEST(DesktopExec, QuotesAndEscapesEveryAwkwardCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/orvex/Orvex", "\"/opt/orvex/Orvex\""},
        {"/opt/my apps/Orvex", "\"/opt/my apps/Orvex\""},
        {"/a\"b", "\"/a\\\\\"b\""},                   // quote: \" then the string escape of "\"
        {"/a$b", "\"/a\\\\$b\""},                     // dollar
        {"/a`b", "\"/a\\\\`b\""},                     // backquote
        {"/a\\b", "\"/a\\\\\\\\b\""},                 // a backslash takes four
        {"/a%b", "\"/a%%b\""},                        // a percent sign is doubled
        {"/it's;|&<>*?#()~", "\"/it's;|&<>*?#()~\""}, // reserved but safe inside double quotes
        {"/tab\there", "\"/tab\\there\""},
        {"/new\nline", "\"/new\\nline\""},
        {"/caf\xC3\xA9", "\"/caf\xC3\xA9\""},
    };
    for (const auto& [program, exec] : cases) {
        SCOPED_TRACE(program);
        EXPECT_EQ(desktopExecValue(program), exec);
        EXPECT_EQ(desktopExecProgram(exec), program);
    }
    // What a desktop entry cannot carry.
    for (const std::string& bad :
         {std::string(), std::string("/bad\xFF"), std::string("/ctl\x01x"), std::string("/nul\0x", 6)})
        EXPECT_FALSE(desktopExecValue(bad)) << bad;
}

TEST(DesktopExec, ReadsTheProgramOfEntriesWrittenElsewhere) {
    EXPECT_EQ(desktopExecProgram("/usr/bin/orvex %U"), "/usr/bin/orvex");
    EXPECT_EQ(desktopExecProgram("\"/opt/a b/x\" --flag"), "/opt/a b/x");
    EXPECT_EQ(desktopExecProgram("/opt/a\\sb"), "/opt/a"); // \s is a blank: it ends the program
    EXPECT_FALSE(desktopExecProgram("\"/opt/unterminated"));
    EXPECT_FALSE(desktopExecProgram("/opt/%f")); // a field code is no program
    EXPECT_FALSE(desktopExecProgram("\"/opt/x\"tail"));
    EXPECT_FALSE(desktopExecProgram("   "));
}

} // namespace
