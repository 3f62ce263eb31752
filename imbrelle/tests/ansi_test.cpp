// Text between UTF-8 and the Windows-1252 code page of text metadata.
#include "ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace imbrelle {
namespace {

TEST(ToAnsiReplacing, PutsOneQuestionMarkForEachCharacterOrBadByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC 5", "\x80 5"}, // the euro sign has a form in the code page
        {"A\xC4\x80"
         "B",
         "A?B"},                     // U+0100 has none
        {"\xF0\x9F\x98\x80x", "?x"}, // one mark for a four-byte character
        {"\xC3(", "?("},             // the character after a bad byte is kept
        {"\xFF"
         "ab",
         "?ab"},
        {"\xC0\xAF", "??"},      // an overlong form is two bad bytes
        {"\xED\xA0\x80", "???"}, // so is each byte of a surrogate
        {"ab\xE2\x82", "ab??"},  // cut short at the end
    };
    for (const auto& [utf8, ansi] : cases)
        EXPECT_EQ(toAnsiReplacing(utf8), ansi) << ::testing::PrintToString(utf8);
}

} // namespace
} // namespace imbrelle
