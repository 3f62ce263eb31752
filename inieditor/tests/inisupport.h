#pragma once
// A temporary folder for INI tests, removed at the end, that also serves as the Windows directory.

#include <string>

namespace orvex::initest {

class IniFolder {
public:
    IniFolder();
    ~IniFolder();
    IniFolder(const IniFolder&) = delete;
    IniFolder& operator=(const IniFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string oldWindir_;
    bool hadWindir_ = false;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);

} // namespace orvex::initest
