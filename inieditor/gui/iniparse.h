#pragma once
// The editor's reading of an INI file into sections and key names: the reading of the lookups, so that the
// tree shows what every command then finds.
//
// A section line is what the lookups take for one (blanks, then "[", the name up to the first "]", anything
// after it); its name is trimmed of blanks. Keys are those the lookups find: the first key line of each
// name in the first section of each name. Keys they cannot reach (in a later section of a repeated name, or
// a repeated key) are passed over.

#include <functional>
#include <string>

namespace orvex::iniedit {

struct ParseSink {
    // Every section line; `first` when no section line before it bears its name.
    std::function<void(const std::string& section, bool first)> section;
    std::function<void(const std::string& section, const std::string& key)> key;
};

// False when the file cannot be read.
bool parseIniFile(const std::string& path, const ParseSink& sink);

// Whether a text reads as a number (and so cannot name a tree node): optional blanks and sign,
// digits with at most one decimal point, an optional exponent.
bool readsAsNumber(const std::string& text);

} // namespace orvex::iniedit
