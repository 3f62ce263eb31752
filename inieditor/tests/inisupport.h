#pragma once
// A temporary folder for INI tests, removed at the end, that also serves as the Windows directory.

#include "testing/tempdir.h"

#include <string>

namespace orvex::initest {

using orvex::test::exists;
using orvex::test::readFile;
using orvex::test::writeFile;

class IniFolder {
public:
    IniFolder();
    ~IniFolder();
    IniFolder(const IniFolder&) = delete;
    IniFolder& operator=(const IniFolder&) = delete;

    const std::string& path() const { return dir_.path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    orvex::test::TempDir dir_;
    std::string oldWindir_;
    bool hadWindir_ = false;
};

} // namespace orvex::initest
