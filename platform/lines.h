#pragma once
// The small text format shared by the files of the platform layer that hold one entry per line:
// backslash escapes that keep a value on its line, and the splitting of a file into lines.

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// A set of backslash escapes: the character raw[i] is written as "\" followed by code[i].
struct Escapes {
    std::string_view raw;
    std::string_view code;
};

// `s` with every character of `escapes.raw` escaped.
std::string escape(std::string_view s, Escapes escapes);
// Undoes the escapes of `escapes`. A backslash before any other character, or at the end, is kept as
// it is, together with that character.
std::string unescape(std::string_view s, Escapes escapes);

// The lines of `content`, split at LF, each without its line end (LF or CR LF). A last line with no line
// end is a line; an empty content has none.
std::vector<std::string_view> splitLines(std::string_view content);

} // namespace orvex
