#pragma once
// An INI file seen one section at a time: the entries of the current section of a private INI file, or
// of WIN.INI, read and written through the profile-string functions; plus the file's section names,
// yes/no and 16-bit integer entries, and the parts of a path.
//
// Members that work on the current section refuse to run without one: they report the logic error and
// return an empty result.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex::ini {

class clsIniFile {
public:
    // Shows a message: its text and its title.
    using Reporter = std::function<void(const std::string& text, const std::string& title)>;

    // `report` shows the logic-error message (default: standard error). `programPath` is the running
    // program's file (default: this process's executable); the object starts on "<folder>/<name>.INI".
    explicit clsIniFile(Reporter report = {}, std::string programPath = {});

    std::string PrivPath() const { return privPath_; }
    void UseWinINI(bool bChoice);
    bool UseWinINI() const { return useWinIni_; }
    void FullPath(const std::string& newPath);
    std::string FullPath() const { return fullPath_; }
    void SectionName(const std::string& SetSection);
    std::string SectionName() const { return section_; }
    std::string filepath() const { return folder_; }
    std::string FileExt() const { return extension_; }
    std::string Filename() const { return fileName_; }

    // The file-name part of a path, upper-cased: 0 the whole name, 1 before its first dot, 2 after it.
    std::string ExtractName(const std::string& PathIn, int RetChoice) const;
    // The folder part of a path, upper-cased, ending in "/".
    std::string ExtractPath(const std::string& PathIn) const;

    void DeleteStrEntry(const std::string& EntryName);
    void DeleteNumEntry(const std::string& EntryName);
    void DeleteSection();
    int16_t GetInt(const std::string& EntryName, int16_t DefaultInt);
    std::string GetSectEntries();
    // Column n holds the n-th entry: [0] its key, [1] its value.
    int16_t GetSectEntriesEx(std::vector<std::array<std::string, 2>>& DataArry);
    // The file's section names, each followed by a NUL, then one more NUL. Reads the file itself and
    // throws std::system_error when it cannot.
    std::string GetSections();
    int16_t GetSectionsEx(std::vector<std::string>& DataArry);
    std::string GetString(const std::string& EntryName, const std::string& DefaultStr);
    bool GetTF(const std::string& EntryName, bool Default);
    void FlushCache();
    // Reads an entry of any section of any file, without the current section: as text into ReturnStr
    // (ReadNumber false), or as a number, which is then the result (ReadNumber true; else 0).
    int IniRead(const std::string& SectionName, const std::string& EntryName, int16_t DefaultInt,
                const std::string& DefaultStr, std::string& ReturnStr, bool ReadNumber, const std::string& FullPath);
    void IniWrite(const std::string& SectionName, const std::string& EntryName, const std::string& NewVal,
                  const std::string& FullPath);
    int16_t PutInt(const std::string& EntryName, int16_t IntValue);
    int16_t PutString(const std::string& EntryName, const std::string& StrValue);
    bool PutTF(const std::string& EntryName, bool Value);
    bool SectExist(const std::string& SectionName);

private:
    bool registered();
    void ReportIniLogicError() const;
    static std::string StripComment(const std::string& line);
    void derivePathParts();
    // The file every call works on: the full path, or WIN.INI in Windows-profile mode (no name).
    const char* profileFile() const;
    std::string getString(const char* section, const char* key, const std::string& defaultValue,
                          const char* file) const;
    int16_t writeEntry(const char* key, const char* value);

    Reporter report_;
    std::string section_;
    std::string fileName_;
    std::string folder_;
    std::string fullPath_;
    std::string privPath_;
    std::string extension_;
    bool registered_ = false;
    bool useWinIni_ = false;
};

} // namespace orvex::ini
