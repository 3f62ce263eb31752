/*
 * Turns the INI reader's walk over headers and values into ParseSink calls, and tests whether a
 * text has the form of a number.
 */
#include "inieditor/gui/iniparse.h"

#include "inieditor/profile/inifile.h"

#include <cctype>

namespace orvex::iniedit {

bool parseIniFile(const std::string& path, const ParseSink& sink) {
    // Values are dropped: the sink gets only section names with their first flag, and section and
    // key names, as copied strings.
    return ini::forEachHeaderAndValue(
        path, [&](std::string_view section, bool first) { sink.section(std::string(section), first); },
        [&](std::string_view section, std::string_view key, std::string_view) {
            sink.key(std::string(section), std::string(key));
        });
}

// Accepts e.g. " -12.5e+3 ", ".5" and "5.", and rejects ".", "1e", "1.2.3" and "12abc". The run of
// digits with at most one point needs a digit, an exponent needs digits, and nothing may follow.
bool readsAsNumber(const std::string& text) {
    std::string_view s = ini::trimBlanks(text);
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    bool digits = false;
    bool point = false;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == expStart)
            return false;
    }
    return i == s.size();
}

} // namespace orvex::iniedit
