#pragma once
// The INI editor's access to the file it works on: the current file, and the profile-string functions
// called for it. Every read and write of an entry goes through here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvex::ini {

// The value of a key in the current file, at most 254 characters; empty when the key is missing.
std::string ReadINIString(const std::string& section, const std::string& key);
// Every entry of a section, each followed by one NUL; at most what a 2,048-character buffer holds.
std::string ReadINISection(const std::string& section);
// The write helpers return whether the file took the change.
bool WriteINIString(const std::string& section, const std::string& key, const std::string& value);
// `found`, when given, tells whether the file held what is to be removed (the file is unchanged when not).
// A section goes with every block of its name, so that the lookups find none of that name afterwards.
bool DeleteINISection(const std::string& section, bool* found = nullptr);
bool DeleteINIKey(const std::string& section, const std::string& key, bool* found = nullptr);
bool ClearINIValue(const std::string& section, const std::string& key);
// Makes `path` the current file (empty: no file open) and tells the editor whether a file is open.
void OpenINIFile(const std::string& path);
// The current file; empty when none is open.
std::string GetINIFileName();

// Called by OpenINIFile with true when a file is open, false when none is.
void SetINIFileOpenListener(std::function<void(bool fileOpen)> listener);

// ---- for renames and drags, which carry entries verbatim ----

// The value as it stands in the file (quotes kept, no length limit); nullopt when the key is missing.
std::optional<std::string> ReadINIRaw(const std::string& section, const std::string& key);
// The values ReadINIString would give for several keys of one section, read in one pass.
std::vector<std::string> ReadINIStrings(const std::string& section, const std::vector<std::string>& keys);
// The same values whole, however long: what the editor shows and edits.
std::vector<std::string> ReadINIValues(const std::string& section, const std::vector<std::string>& keys);
// Every key of the current file that the lookups find, with its whole value as ReadINIValues gives it, in one
// pass.
void ForEachINIValue(
    const std::function<void(const std::string& section, const std::string& key, const std::string& value)>& fn);
// In-place renames: one rewrite each, every other byte of the file kept. False also when the file holds no
// such section or key (`found`, when given, is then false). A section is renamed in every block of its name.
bool RenameINISection(const std::string& section, const std::string& newName, bool* found = nullptr);
bool RenameINIKey(const std::string& section, const std::string& key, const std::string& newName,
                  bool* found = nullptr);
// The names the lookups find, as the file spells them: every section header's, and the keys of the first
// section of a name. Empty when the file cannot be read.
std::vector<std::string> ReadINISectionNames();
std::vector<std::string> ReadINIKeyNames(const std::string& section);

} // namespace orvex::ini
