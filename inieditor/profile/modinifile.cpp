#include "inieditor/profile/modinifile.h"

#include "inieditor/profile/inifile.h"
#include "profileapi.h"

#include <cstdint>

namespace orvex::ini {

namespace {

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

// A NUL inside a name or a value would cut it short on its way through the C functions: refused.
bool write(const std::string& section, const std::string* key, const std::string* value) {
    if (!writable(section) || (key && !writable(*key)) || (value && !writable(*value)))
        return false;
    return WritePrivateProfileStringA(section.c_str(), key ? key->c_str() : nullptr, value ? value->c_str() : nullptr,
                                      currentFile().c_str()) != FALSE;
}

} // namespace

std::string ReadINIString(const std::string& section, const std::string& key) {
    char buffer[kValueBuffer] = {};
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, kValueBuffer, currentFile().c_str());
    return n == 0 ? std::string() : std::string(buffer);
}

std::string ReadINISection(const std::string& section) {
    char buffer[kSectionBuffer] = {};
    const DWORD n = GetPrivateProfileSectionA(section.c_str(), buffer, kSectionBuffer, currentFile().c_str());
    if (n == 0)
        return {};
    std::string entries(buffer, n + 1);
    const auto end = entries.find(std::string(2, '\0'));
    return end == std::string::npos ? entries : entries.substr(0, end + 1);
}

bool WriteINIString(const std::string& section, const std::string& key, const std::string& value) {
    return write(section, &key, &value);
}

bool DeleteINISection(const std::string& section, bool* found) {
    return deleteSection(profilePath(currentFile().c_str()), section, found);
}

bool DeleteINIKey(const std::string& section, const std::string& key, bool* found) {
    return deleteKey(profilePath(currentFile().c_str()), section, key, found);
}

bool ClearINIValue(const std::string& section, const std::string& key) {
    const std::string empty;
    return write(section, &key, &empty);
}

void OpenINIFile(const std::string& path) {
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
    return readValue(profilePath(currentFile().c_str()), section, key);
}

std::vector<std::string> ReadINIStrings(const std::string& section, const std::vector<std::string>& keys) {
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const auto& value : readValues(profilePath(currentFile().c_str()), section, keys))
        values.emplace_back(value ? unquoted(*value).substr(0, kValueBuffer - 1) : std::string_view());
    return values;
}

void ForEachINIValue(
    const std::function<void(const std::string& section, const std::string& key, const std::string& value)>& fn) {
    if (currentFile().empty())
        return;
    forEachValue(profilePath(currentFile().c_str()), [&](std::string_view section, std::string_view key,
                                                         std::string_view value) {
        fn(std::string(section), std::string(key), std::string(unquoted(value).substr(0, kValueBuffer - 1)));
    });
}

bool RenameINISection(const std::string& section, const std::string& newName, bool* found) {
    return renameSection(profilePath(currentFile().c_str()), section, newName, found);
}

bool RenameINIKey(const std::string& section, const std::string& key, const std::string& newName, bool* found) {
    return renameKey(profilePath(currentFile().c_str()), section, key, newName, found);
}

std::vector<std::string> ReadINISectionNames() {
    return sectionNames(profilePath(currentFile().c_str()), SIZE_MAX).value_or(std::vector<std::string>());
}

std::vector<std::string> ReadINIKeyNames(const std::string& section) {
    return keyNames(profilePath(currentFile().c_str()), section, SIZE_MAX).value_or(std::vector<std::string>());
}

} // namespace orvex::ini
