/*
 * Binds the private-profile API to one INI file and one current section. The constructor takes the
 * file from the program's path, swapping its extension, and takes the section from a default.
 * FullPath and UseWinINI switch the file, and SectionName switches the section. Most reads and
 * writes first call registered(), which reports an error and gives a neutral result when no
 * section is set. GetSections reads the file's lines itself, and the Ex variants split the
 * NUL-separated lists into vectors.
 */
#include "inieditor/profile/clsinifile.h"

#include "inieditor/profile/inifile.h"
#include "inieditor/profile/linestream.h"
#include "inieditor/texts.h"
#include "profileapi.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace orvex::ini {

namespace {

// kValueBuffer bounds one value read and the windows directory path; kSectionBuffer bounds a whole
// section's key=value list.
constexpr DWORD kValueBuffer = 255;
constexpr DWORD kSectionBuffer = 4096;

// Upper case for ASCII only, independent of locale; other bytes are unchanged.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return s;
}

std::string runningProgram() {
    char buffer[PATH_MAX];
    // readlink does not NUL-terminate, so the returned length is used; a failure gives an empty
    // path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    // A failure gives an empty string, which ExtractPath turns into "/".
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void reportToStandardError(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

// Calls fn(entry, n) for the n-th entry of a list of NUL-ended entries, up to the first empty one: the
// number of entries.
template <class Fn> int16_t forEachListed(std::string_view list, Fn fn) {
    int16_t n = 0;
    // Stops at an empty entry or at the end, e.g. "a\0b\0\0" yields "a", then "b", and returns 2.
    while (!list.empty() && list.front() != '\0') {
        const auto end = list.find('\0');
        fn(std::string(list.substr(0, end)), static_cast<std::size_t>(n));
        // A last entry with no NUL still counts and ends the loop.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        ++n;
    }
    return n;
}

} // namespace

clsIniFile::clsIniFile(Reporter report, std::string programPath)
    : report_(report ? std::move(report) : Reporter(reportToStandardError)) {
    if (programPath.empty())
        programPath = runningProgram();
    const auto slash = programPath.rfind('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // A blank program name returns before any section or path is set.
    if (trimBlanks(name).empty())
        return;
    // Only the last extension goes, and a leading dot is kept; e.g. "/opt/tool.bin" gives
    // "/opt/tool" plus the INI extension.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    section_ = initext::kDefaultSection;
    // section_ is set first so that FullPath marks the object registered.
    FullPath(programPath.substr(0, slash == std::string::npos ? 0 : slash + 1) + name + initext::kIniExtension);
}

void clsIniFile::UseWinINI(bool bChoice) {
    // Choosing the current setting again does nothing, so the private path is not reset.
    if (bChoice == useWinIni_)
        return;
    useWinIni_ = bChoice;
    if (!bChoice) {
        FullPath(privPath_);
        return;
    }
    char buffer[kValueBuffer] = {};
    const UINT n = GetWindowsDirectoryA(buffer, kValueBuffer);
    // n is capped at the buffer, so a long directory is cut rather than over-read; privPath_ stays
    // for switching back.
    fullPath_ = std::string(buffer, std::min<UINT>(n, kValueBuffer - 1)) + "/" + initext::kWinIniName;
    derivePathParts();
}

void clsIniFile::FullPath(const std::string& newPath) {
    privPath_ = newPath;
    fullPath_ = privPath_;
    derivePathParts();
    // A new file re-derives registration from the current section and always leaves windows INI
    // mode.
    registered_ = !trimBlanks(section_).empty();
    useWinIni_ = false;
}

void clsIniFile::SectionName(const std::string& SetSection) {
    section_ = SetSection;
    registered_ = !trimBlanks(section_).empty();
}

std::string clsIniFile::ExtractName(const std::string& PathIn, int RetChoice) const {
    const std::string& path = PathIn.empty() ? fullPath_ : PathIn;
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the first dot splits the name: RetChoice 1 keeps the part before it, 2 the part after,
    // and any other value the whole name. For example, "a.b.ini" gives "A", "B.INI" or "A.B.INI".
    if (const auto dot = name.find('.'); dot != std::string::npos) {
        if (RetChoice == 1)
            name.erase(dot);
        else if (RetChoice == 2)
            name.erase(0, dot + 1);
    }
    return upper(name);
}

std::string clsIniFile::ExtractPath(const std::string& PathIn) const {
    const std::string& path = PathIn.empty() ? fullPath_ : PathIn;
    const auto slash = path.rfind('/');
    // A path without a slash is taken to be in the current folder; the result always ends in "/".
    std::string folder = slash == std::string::npos ? currentFolder() : path.substr(0, slash + 1);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return upper(folder);
}

void clsIniFile::DeleteStrEntry(const std::string& EntryName) {
    if (registered())
        writeEntry(EntryName.c_str(), "");
}

void clsIniFile::DeleteNumEntry(const std::string& EntryName) {
    // A null value removes the key from the current section.
    if (registered())
        writeEntry(EntryName.c_str(), nullptr);
}

void clsIniFile::DeleteSection() {
    if (!registered())
        return;
    WritePrivateProfileSectionA(section_.c_str(), "", profileFile());
    // The section is emptied and the object stays unregistered until SectionName sets another
    // section.
    section_.clear();
    registered_ = false;
}

int16_t clsIniFile::GetInt(const std::string& EntryName, int16_t DefaultInt) {
    if (!registered())
        return 0;
    const UINT value = GetPrivateProfileIntA(section_.c_str(), EntryName.c_str(), DefaultInt, profileFile());
    // The result is cut to 16 bits and read as signed, e.g. 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

std::string clsIniFile::GetSectEntries() {
    if (!registered())
        return {};
    char buffer[kSectionBuffer] = {};
    const DWORD n = GetPrivateProfileSectionA(section_.c_str(), buffer, kSectionBuffer, profileFile());
    // n + 1 keeps the terminating NUL from the zeroed buffer, so forEachListed sees the empty
    // entry that ends the list.
    return std::string(buffer, n + 1);
}

int16_t clsIniFile::GetSectEntriesEx(std::vector<std::array<std::string, 2>>& DataArry) {
    return forEachListed(GetSectEntries(), [&](const std::string& entry, std::size_t n) {
        DataArry.resize(n + 1);
        auto& column = DataArry[n];
        // The split is at the first "=", so "a=b=c" gives "a" and "b=c". An entry without "=" goes
        // whole into column 1, and column 0 is not written.
        if (const auto q = entry.find('='); q != std::string::npos) {
            column[0] = entry.substr(0, q);
            column[1] = entry.substr(q + 1);
        } else {
            column[1] = entry;
        }
    });
}

std::string clsIniFile::GetSections() {
    if (!registered())
        return {};
    const std::string file = useWinIni_ ? profilePath(nullptr) : fullPath_;
    LineReader reader(file);
    // Throws instead of giving a default: ENOENT when the file cannot be opened, EIO when reading
    // fails part way.
    if (!reader.ok())
        throw std::system_error(ENOENT, std::generic_category(), file);
    std::string names, text, eol;
    while (reader.next(text, eol)) {
        const std::string stripped = StripComment(text);
        // A line is a section when, after comment and blanks are stripped, it starts with "[" and
        // its first "]" is its last character. "[Main] ; x" gives "Main", while "[a]b" and "[a]]"
        // are skipped.
        if (!stripped.empty() && stripped.front() == '[' && stripped.find(']') == stripped.size() - 1)
            names += stripped.substr(1, stripped.size() - 2) + '\0';
    }
    if (reader.failed())
        throw std::system_error(EIO, std::generic_category(), file);
    // The list ends in an extra NUL, and no sections at all give two NULs.
    return names.empty() ? std::string(2, '\0') : names + '\0';
}

int16_t clsIniFile::GetSectionsEx(std::vector<std::string>& DataArry) {
    return forEachListed(GetSections(), [&](const std::string& name, std::size_t n) {
        DataArry.resize(n + 1);
        DataArry[n] = name;
    });
}

std::string clsIniFile::GetString(const std::string& EntryName, const std::string& DefaultStr) {
    if (!registered())
        return {};
    return getString(section_.c_str(), EntryName.c_str(), DefaultStr, profileFile());
}

bool clsIniFile::GetTF(const std::string& EntryName, bool Default) {
    const std::string s =
        upper(std::string(trimBlanks(GetString(EntryName, Default ? initext::kTrue : initext::kFalse))));
    static const char* const yes[] = {"YES", "Y", "TRUE", "T", "ON", "1", "-1"};
    // Any text not in the list is false. When unregistered, GetString gives an empty text, so the
    // result is false whatever Default is.
    return std::any_of(std::begin(yes), std::end(yes), [&](const char* word) { return s == word; });
}

void clsIniFile::FlushCache() {
    // A null section, key and value together flush the API's cached copy of the file.
    if (registered())
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, profileFile());
}

int clsIniFile::IniRead(const std::string& SectionName, const std::string& EntryName, int16_t DefaultInt,
                        const std::string& DefaultStr, std::string& ReturnStr, bool ReadNumber,
                        const std::string& FullPath) {
    // IniRead and IniWrite take the section and file as arguments and skip registered(); in
    // windows INI mode the file argument is ignored.
    const char* file = useWinIni_ ? nullptr : FullPath.c_str();
    if (ReadNumber)
        return static_cast<int>(GetPrivateProfileIntA(SectionName.c_str(), EntryName.c_str(), DefaultInt, file));
    // ReturnStr is replaced only by a non-empty result, so an empty value keeps the caller's text.
    if (std::string text = getString(SectionName.c_str(), EntryName.c_str(), DefaultStr, file); !text.empty())
        ReturnStr = std::move(text);
    return 0;
}

void clsIniFile::IniWrite(const std::string& SectionName, const std::string& EntryName, const std::string& NewVal,
                          const std::string& FullPath) {
    WritePrivateProfileStringA(SectionName.c_str(), EntryName.c_str(), NewVal.c_str(),
                               useWinIni_ ? nullptr : FullPath.c_str());
}

int16_t clsIniFile::PutInt(const std::string& EntryName, int16_t IntValue) {
    // Written as decimal text, which GetInt reads back.
    return PutString(EntryName, std::to_string(IntValue));
}

int16_t clsIniFile::PutString(const std::string& EntryName, const std::string& StrValue) {
    if (!registered())
        return 0;
    return writeEntry(EntryName.c_str(), StrValue.c_str());
}

bool clsIniFile::PutTF(const std::string& EntryName, bool Value) {
    return PutString(EntryName, Value ? initext::kTrue : initext::kFalse) != 0;
}

bool clsIniFile::SectExist(const std::string& SectionName) {
    const std::string s = GetSections();
    if (s.empty())
        return false;
    // The NUL put in front frames every name, the first one included, so matching the whole framed
    // name ignores case and "Main" does not match "MainOld".
    const std::string haystack = '\0' + upper(s);
    return haystack.find('\0' + upper(SectionName) + '\0') != std::string::npos;
}

bool clsIniFile::registered() {
    // Each call while unregistered reports the error again.
    if (!registered_)
        ReportIniLogicError();
    return registered_;
}

void clsIniFile::ReportIniLogicError() const {
    report_(initext::kNotRegistered, initext::kLogicErrorTitle);
}

std::string clsIniFile::StripComment(const std::string& line) {
    // Everything from the first ";" is dropped, even inside a value, and then blanks are trimmed.
    return std::string(trimBlanks(std::string_view(line).substr(0, line.find(';'))));
}

void clsIniFile::derivePathParts() {
    folder_ = ExtractPath(fullPath_);
    fileName_ = ExtractName(fullPath_, 0);
    // fileName_ keeps the extension; extension_ is the part after the first dot.
    extension_ = ExtractName(fullPath_, 2);
}

const char* clsIniFile::profileFile() const {
    // A null file name makes the API calls use the windows INI.
    return useWinIni_ ? nullptr : fullPath_.c_str();
}

std::string clsIniFile::getString(const char* section, const char* key, const std::string& defaultValue,
                                  const char* file) const {
    char buffer[kValueBuffer] = {};
    const DWORD n = GetPrivateProfileStringA(section, key, defaultValue.c_str(), buffer, kValueBuffer, file);
    // n counts the characters copied, without the NUL.
    return std::string(buffer, n);
}

int16_t clsIniFile::writeEntry(const char* key, const char* value) {
    // The API's success flag cut to 16 bits; 0 means the write failed.
    return static_cast<int16_t>(WritePrivateProfileStringA(section_.c_str(), key, value, profileFile()));
}

} // namespace orvex::ini
