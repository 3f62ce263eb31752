#pragma once
// A temporary folder removed at the end of a test, with small file helpers.

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace orvex::test {

class TempDir {
public:
    TempDir();
    std::string path() const { return dir_.path().toStdString(); }
    // path()/relative
    std::string operator/(const std::string& relative) const { return path() + "/" + relative; }

private:
    QTemporaryDir dir_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Permission bits of a path (0 when it does not exist).
unsigned modeOf(const std::string& path);
void makeDir(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folderListing(const std::string& folder);

} // namespace orvex::test
