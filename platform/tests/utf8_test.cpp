#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

TEST(Utf8, TellsValidTextFromEveryKindOfBadSequence) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ASCII", true},
        {std::string("nul\0inside", 10), true},
        {"caf\xC3\xA9", true},           // U+00E9
        {"\xE2\x82\xAC", true},          // U+20AC
        {"\xEF\xBF\xBF", true},          // U+FFFF, a noncharacter, is still UTF-8
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the last character
        {"\xED\x9F\xBF", true},          // U+D7FF, just below the surrogates
        {"\x80", false},                 // a continuation byte with no lead
        {"\xC3", false},                 // cut short at the end
        {"\xE2\x82", false},             // cut short at the end
        {"\xC3(", false},                // lead byte followed by no continuation byte
        {"\xC0\xAF", false},             // overlong "/"
        {"\xC1\xBF", false},             // overlong U+007F
        {"\xE0\x9F\xBF", false},         // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false},     // overlong U+FFFF
        {"\xED\xA0\x80", false},         // U+D800, a surrogate
        {"\xED\xBF\xBF", false},         // U+DFFF, a surrogate
        {"\xF4\x90\x80\x80", false},     // U+110000, beyond Unicode
        {"\xF8\x88\x80\x80\x80", false}, // a five-byte form
        {"\xFF", false},
        {"good then \xFF bad", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isUtf8(text), valid) << ::testing::PrintToString(text);
}

TEST(Utf8, SequenceLengthIsTakenWhereItIsAsked) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3";
    const std::pair<size_t, size_t> cases[] = {
        {0, 1}, {1, 2},  {3, 3}, {6, 4}, {2, 0}, // a continuation byte starts nothing
        {7, 0}, {10, 0},                         // a lead byte at the very end
    };
    for (const auto& [at, length] : cases)
        EXPECT_EQ(utf8SequenceLength(text, at), length) << "at " << at;
}

} // namespace
} // namespace orvex
