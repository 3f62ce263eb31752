#include "inieditor/tests/inisupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvex::initest {

IniFolder::IniFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "initest.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* old = std::getenv("WINDIR")) {
        hadWindir_ = true;
        oldWindir_ = old;
    }
    ::setenv("WINDIR", path_.c_str(), 1);
}

IniFolder::~IniFolder() {
    if (hadWindir_)
        ::setenv("WINDIR", oldWindir_.c_str(), 1);
    else
        ::unsetenv("WINDIR");
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

} // namespace orvex::initest
