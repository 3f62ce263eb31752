#pragma once
// The editor's own reading of an INI file into sections and key names.
//
// A section line starts with "[" and ends with "]" (nothing before or after them); its name is what
// stands between, unchanged. A key line is any other line holding "=" under a section with a non-empty
// name; its name is everything before the first "=", blanks included. Every other line is passed over.

#include <functional>
#include <string>

namespace orvex::iniedit {

struct ParseSink {
    std::function<void(const std::string& section)> section;
    std::function<void(const std::string& section, const std::string& key)> key;
};

// False when the file cannot be read.
bool parseIniFile(const std::string& path, const ParseSink& sink);

// Whether a text reads as a number (and so cannot name a tree node): optional blanks and sign,
// digits with at most one decimal point, an optional exponent.
bool readsAsNumber(const std::string& text);

} // namespace orvex::iniedit
