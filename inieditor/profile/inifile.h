#pragma once
// The INI text engine under the profile-string functions.
//
// Every call streams the file once, in blocks, and keeps no state between calls. Lookups follow the
// profile rules: section and key names compare without regard to case and trimmed of blanks, the first
// matching section and the first matching key win, lines starting with ";" are comments, and nothing
// after a value is a comment. A line ends at CR LF, LF or a lone CR. Writes change the file in meaning only:
// every line they do not touch keeps its bytes, new lines take the file's own line ending (that of its first
// line; CR LF in a new file), and the result replaces the file atomically, one writer after another (see
// FileRewrite); a file with other names, or in a folder that takes no new file, is written in place. A write whose
// names or values hold CR, LF or NUL is refused.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::ini {

// Blanks are spaces and tabs.
std::string_view trimBlanks(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
// A name as the lookups compare it: without the blanks at its ends, its letters in lower case.
std::string lookupKey(std::string_view name);
// True when the text may be written as a name or a value (no CR, LF or NUL).
bool writable(std::string_view s);
// A value as the string lookups give it: one enclosing pair of matching quotes (" or ') removed.
std::string_view unquoted(std::string_view value);

// One entry of a section listing: a key line ("key=value", both trimmed) or another non-comment line.
struct Entry {
    std::string key;   // empty for a line without "="
    std::string value; // the whole trimmed line for a line without "="
    bool hasEquals = false;
};

// The file a profile call works on: a name without "/" lives in the Windows directory (found there
// without regard to case), and no name at all means WIN.INI there.
std::string profilePath(const char* file);

// ---- reads (nullopt when the file cannot be read) ----

// The value of the first matching key of the first matching section, trimmed, quotes kept;
// nullopt when the file, the section or the key is missing.
std::optional<std::string> readValue(const std::string& file, std::string_view section, std::string_view key);

// The values of several keys of one section, read in one pass: the same results as readValue per key.
std::vector<std::optional<std::string>> readValues(const std::string& file, std::string_view section,
                                                   const std::vector<std::string>& keys);

// Every key the lookups can find, with the value readValue gives for it, in one pass: in the first section of
// each name, the first key line of each name. False when the file cannot be read.
bool forEachValue(
    const std::string& file,
    const std::function<void(std::string_view section, std::string_view key, std::string_view value)>& fn);
// The same pass, also telling of every section header as the lookups read it, in file order: `first` when no
// header before it bears its name. A key is told after its header.
bool forEachHeaderAndValue(
    const std::string& file, const std::function<void(std::string_view section, bool first)>& header,
    const std::function<void(std::string_view section, std::string_view key, std::string_view value)>& fn);

// The names of every section, in file order (duplicates kept). Collection stops once `limit` bytes of
// names (each counted with one terminator) have been gathered.
std::optional<std::vector<std::string>> sectionNames(const std::string& file, std::size_t limit);

// The key names of the first matching section (lines with "=" only).
std::optional<std::vector<std::string>> keyNames(const std::string& file, std::string_view section, std::size_t limit);

// The entries of the first matching section: key lines and lines without "=", comments and blank lines
// left out.
std::optional<std::vector<Entry>> sectionEntries(const std::string& file, std::string_view section, std::size_t limit);

// ---- writes (false when refused or when the file could not be written; the file is then unchanged) ----

// Which sections of a name a section edit acts on: the first, which the lookups read, or every one.
enum class Blocks { First, Every };

// Sets the value of a key: replaces the first matching key line's value, adds the key after the
// section's last entry, or appends the section at the end of the file (creating the file).
bool writeValue(const std::string& file, std::string_view section, std::string_view key, std::string_view value);
// Removes the first matching key line of the first matching section. `found`, when given, tells whether
// there was one (a key that is not there is removed already: true, the file unchanged).
bool deleteKey(const std::string& file, std::string_view section, std::string_view key, bool* found = nullptr);
// Removes the first matching section (or every one): its header and every entry up to the next section; the
// comment lines among them stay. `found` as for deleteKey.
bool deleteSection(const std::string& file, std::string_view section, bool* found = nullptr,
                   Blocks blocks = Blocks::First);
// Replaces the entries of the first matching section (comments and blank lines stay) with the given
// lines, put right after the header; appends the section when it is missing.
bool replaceSection(const std::string& file, std::string_view section, const std::vector<std::string>& lines);
// Renames the first matching section (or every one) in place: the header's name changes, every line of the
// section stays as it is. False when there is no such section (`found`, when given, is then false), or when
// the new name is empty, not writable or holds "]".
bool renameSection(const std::string& file, std::string_view section, std::string_view newName, bool* found = nullptr,
                   Blocks blocks = Blocks::First);
// Renames the first matching key of the first matching section in place: only the name changes, the
// value keeps its bytes. False when there is no such key (`found` as above), or when the new name is empty,
// not writable or holds "=".
bool renameKey(const std::string& file, std::string_view section, std::string_view key, std::string_view newName,
               bool* found = nullptr);

} // namespace orvex::ini
