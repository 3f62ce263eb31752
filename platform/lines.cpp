/*
 * Implements the backslash escapes and line splitting of the line format; both escape directions
 * find a character by its position in `raw` or `code` of the same Escapes table.
 */
#include "platform/lines.h"

namespace orvex {

std::string escape(std::string_view s, Escapes escapes) {
    std::string out;
    out.reserve(s.size() + 8);
    for (const char c : s) {
        // With raw "\n" and code "n", a newline at position 0 is written as a backslash followed
        // by 'n'.
        const size_t k = escapes.raw.find(c);
        if (k != std::string_view::npos) {
            out += '\\';
            out += escapes.code[k];
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view s, Escapes escapes) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the end, or before a character not in `code`, yields npos and is copied
        // alone.
        const size_t k = s[i] == '\\' && i + 1 < s.size() ? escapes.code.find(s[i + 1]) : std::string_view::npos;
        if (k == std::string_view::npos) {
            out += s[i];
            continue;
        }
        out += escapes.raw[k];
        // Skips the code character just turned back into its raw one.
        ++i;
    }
    return out;
}

std::vector<std::string_view> splitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Steps past the LF; for "a\n" pos becomes 2, equal to the size, so no empty last line
        // follows.
        pos = end + 1;
    }
    return lines;
}

} // namespace orvex
