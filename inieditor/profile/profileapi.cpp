#include "profileapi.h"

#include "inieditor/profile/inifile.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvex::ini;

constexpr char kWinIni[] = "win.ini";

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// Creates every missing level of a folder, each readable by the user only.
void makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

// $WINDIR, or the user's own folder under $XDG_CONFIG_HOME (default ~/.config), created when missing.
std::string windowsDirectory() {
    if (const char* windir = std::getenv("WINDIR"); windir && *windir) {
        std::string folder = windir;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = (config && config[0] == '/') ? config : homeFolder() + "/.config";
    const std::string folder = base + "/Pellmark Folvance/Windows";
    makeFolders(folder);
    return folder;
}

// The name of an entry of `folder` that equals `name` without regard to case; `name` itself when none does.
std::string entryNamed(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    std::string found = name;
    while (dir) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (equalsNoCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    if (dir)
        ::closedir(dir);
    return found;
}

} // namespace

std::string orvex::ini::profilePath(const char* file) {
    const std::string name = file ? file : kWinIni;
    if (name.find('/') != std::string::npos)
        return name;
    const std::string folder = windowsDirectory();
    return folder + "/" + entryNamed(folder, name);
}

namespace {

// Copies a text into a caller's buffer, cut to fit: the number of characters copied.
DWORD copyString(std::string_view text, LPSTR buffer, DWORD size) {
    if (size == 0 || !buffer)
        return 0;
    const auto n = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// Copies names into a caller's buffer, each ended by a NUL and the list by a second one. A list that
// does not fit is cut at size - 2 and still ends in two NULs; the result is then size - 2. With
// `exactFillIsCut`, a list that fills the buffer exactly counts as cut (the section-name list does).
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size, bool exactFillIsCut = false) {
    if (size == 0 || !buffer)
        return 0;
    std::string all;
    for (const auto& item : items) {
        all += item;
        all += '\0';
        if (all.size() >= size)
            break;
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    if (exactFillIsCut ? all.size() + 1 < size : all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        if (all.empty())
            buffer[1] = '\0';
        return static_cast<DWORD>(all.size());
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// The default of a string lookup: NULL is the empty text; trailing spaces are cut (a tab stays).
std::string_view defaultText(LPCSTR text) {
    std::string_view d = text ? text : "";
    while (!d.empty() && d.back() == ' ')
        d.remove_suffix(1);
    return d;
}

// A listing of a file that cannot be read: the empty text, ended by one NUL.
DWORD noList(LPSTR buffer, DWORD size) {
    if (size > 0 && buffer)
        buffer[0] = '\0';
    return 0;
}

// Decimal digits with an optional sign; anything after them is ignored and the number wraps around.
UINT parseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    UINT n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10u + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - n : n;
}

// Splits "a=1\0b=2\0\0" into its entries.
std::vector<std::string> splitList(LPCSTR list) {
    std::vector<std::string> lines;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        lines.emplace_back(p);
    return lines;
}

DWORD getString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, const std::string& file) {
    if (!section || !key) {
        const auto names = section ? keyNames(file, section, size) : sectionNames(file, size);
        return names ? copyList(*names, buffer, size, !section) : noList(buffer, size);
    }
    const auto value = readValue(file, section, key);
    return copyString(value ? unquoted(*value) : defaultText(defaultValue), buffer, size);
}

DWORD getSection(LPCSTR section, LPSTR buffer, DWORD size, const std::string& file) {
    std::vector<std::string> lines;
    if (section) {
        for (const auto& entry : sectionEntries(file, section, size).value_or(std::vector<Entry>{}))
            lines.push_back(entry.hasEquals ? entry.key + "=" + entry.value : entry.value);
    }
    return copyList(lines, buffer, size);
}

UINT getInt(LPCSTR section, LPCSTR key, INT defaultValue, const std::string& file) {
    const auto value = (section && key) ? readValue(file, section, key) : std::nullopt;
    return value ? parseNumber(unquoted(*value)) : static_cast<UINT>(defaultValue);
}

BOOL writeString(LPCSTR section, LPCSTR key, LPCSTR value, const std::string& file) {
    if (!section)
        return (!key && !value) ? TRUE : FALSE; // all three NULL: nothing is cached, nothing to flush
    if (!key)
        return deleteSection(file, section) ? TRUE : FALSE;
    if (!value)
        return deleteKey(file, section, key) ? TRUE : FALSE;
    return writeValue(file, section, key, value) ? TRUE : FALSE;
}

BOOL writeSection(LPCSTR section, LPCSTR list, const std::string& file) {
    if (!section)
        return FALSE;
    if (!list)
        return deleteSection(file, section) ? TRUE : FALSE;
    return replaceSection(file, section, splitList(list)) ? TRUE : FALSE;
}

} // namespace

extern "C" {

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
    return getString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, profilePath(lpFileName));
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    return getSection(lpAppName, lpReturnedString, nSize, profilePath(lpFileName));
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    return getInt(lpAppName, lpKeyName, nDefault, profilePath(lpFileName));
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    return writeString(lpAppName, lpKeyName, lpString, profilePath(lpFileName));
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
    return writeSection(lpAppName, lpString, profilePath(lpFileName));
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
    return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, nullptr);
}

DWORD GetProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize) {
    return GetPrivateProfileSectionA(lpAppName, lpReturnedString, nSize, nullptr);
}

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
    return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, nullptr);
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
    return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, nullptr);
}

BOOL WriteProfileSectionA(LPCSTR lpAppName, LPCSTR lpString) {
    return WritePrivateProfileSectionA(lpAppName, lpString, nullptr);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    const std::string folder = windowsDirectory();
    if (!lpBuffer || uSize <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    return copyString(folder, lpBuffer, uSize);
}

} // extern "C"
