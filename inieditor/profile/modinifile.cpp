/*
 * Keeps one current file name, shared by every function here, and serves the editor's reads and
 * writes on it. Single values are read and written through the profile-string functions with fixed
 * buffers. Deletes, renames, raw values and batch reads go straight to the INI helpers on the path
 * that profilePath resolves, which is the same path those functions use. OpenINIFile sets the name
 * that every later call works on.
 */
#include "inieditor/profile/modinifile.h"

#include "inieditor/profile/inifile.h"
#include "profileapi.h"

#include <cstdint>

namespace orvex::ini {

namespace {

// 255 bytes including the closing NUL, so ReadINIString returns at most 254 characters;
// ReadINIStrings cuts to kValueBuffer - 1 to give the same values.
constexpr DWORD kValueBuffer = 255;
constexpr DWORD kSectionBuffer = 2048;

std::string& currentFile() {
    static std::string file;
    return file;
}

std::function<void(bool)>& fileOpenListener() {
    static std::function<void(bool)> listener;
    return listener;
}

// The open file as the profile functions name it.
std::string currentPath() {
    return profilePath(currentFile().c_str());
}

// A NUL inside a name or a value would cut it short on its way through the C functions: refused.
bool write(const std::string& section, const std::string& key, const std::string& value) {
    if (!writable(section) || !writable(key) || !writable(value))
        return false;
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), currentFile().c_str()) != FALSE;
}

} // namespace

std::string ReadINIString(const std::string& section, const std::string& key) {
    char buffer[kValueBuffer] = {};
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, kValueBuffer, currentFile().c_str());
    // A missing key gets the default "" and so an empty result.
    return n == 0 ? std::string() : std::string(buffer);
}

std::string ReadINISection(const std::string& section) {
    char buffer[kSectionBuffer] = {};
    const DWORD n = GetPrivateProfileSectionA(section.c_str(), buffer, kSectionBuffer, currentFile().c_str());
    if (n == 0)
        return {};
    // n counts each entry's NUL, and buffer[n] is the list's closing NUL. For "a=1\0b=2\0\0", n is
    // 8 and the first double NUL is at 7, so the result is "a=1\0b=2\0"; the cut also drops
    // anything after an earlier empty entry.
    std::string entries(buffer, n + 1);
    const auto end = entries.find(std::string(2, '\0'));
    return end == std::string::npos ? entries : entries.substr(0, end + 1);
}

bool WriteINIString(const std::string& section, const std::string& key, const std::string& value) {
    return write(section, key, value);
}

bool DeleteINISection(const std::string& section, bool* found) {
    return deleteSection(currentPath(), section, found, Blocks::Every);
}

bool DeleteINIKey(const std::string& section, const std::string& key, bool* found) {
    return deleteKey(currentPath(), section, key, found);
}

bool ClearINIValue(const std::string& section, const std::string& key) {
    // An empty but non-null value makes writeString call writeValue, not deleteKey.
    return write(section, key, std::string());
}

void OpenINIFile(const std::string& path) {
    // The name is set before the listener runs, so the listener sees it through GetINIFileName.
    currentFile() = path;
    if (fileOpenListener())
        fileOpenListener()(!path.empty());
}

std::string GetINIFileName() {
    return currentFile();
}

void SetINIFileOpenListener(std::function<void(bool fileOpen)> listener) {
    fileOpenListener() = std::move(listener);
}

std::optional<std::string> ReadINIRaw(const std::string& section, const std::string& key) {
    return readValue(currentPath(), section, key);
}

namespace {

// The values as the lookups give them, each cut to `limit` characters.
std::vector<std::string> valuesOf(const std::string& section, const std::vector<std::string>& keys, std::size_t limit) {
    std::vector<std::string> values;
    values.reserve(keys.size());
    // readValues yields one optional per key, in the keys' order; a missing key becomes an empty
    // string, as ReadINIString gives it.
    for (const auto& value : readValues(currentPath(), section, keys))
        values.emplace_back(value ? unquoted(*value).substr(0, limit) : std::string_view());
    return values;
}

} // namespace

std::vector<std::string> ReadINIStrings(const std::string& section, const std::vector<std::string>& keys) {
    return valuesOf(section, keys, kValueBuffer - 1);
}

std::vector<std::string> ReadINIValues(const std::string& section, const std::vector<std::string>& keys) {
    return valuesOf(section, keys, std::string::npos);
}

void ForEachINIValue(
    const std::function<void(const std::string& section, const std::string& key, const std::string& value)>& fn) {
    // With no file open, fn is never called.
    if (currentFile().empty())
        return;
    forEachValue(currentPath(), [&](std::string_view section, std::string_view key, std::string_view value) {
        fn(std::string(section), std::string(key), std::string(unquoted(value)));
    });
}

bool RenameINISection(const std::string& section, const std::string& newName, bool* found) {
    return renameSection(currentPath(), section, newName, found, Blocks::Every);
}

bool RenameINIKey(const std::string& section, const std::string& key, const std::string& newName, bool* found) {
    return renameKey(currentPath(), section, key, newName, found);
}

std::vector<std::string> ReadINISectionNames() {
    // SIZE_MAX leaves the names uncut, where getString passes the caller's buffer size; nullopt,
    // an unreadable file, becomes an empty list.
    return sectionNames(currentPath(), SIZE_MAX).value_or(std::vector<std::string>());
}

std::vector<std::string> ReadINIKeyNames(const std::string& section) {
    return keyNames(currentPath(), section, SIZE_MAX).value_or(std::vector<std::string>());
}

} // namespace orvex::ini
