#pragma once
// A temporary folder removed at the end of a test, with small file helpers.

#include <cstddef>
#include <string>
#include <vector>

namespace orvex::test {

class TempDir {
public:
    TempDir();
    ~TempDir(); // removes the folder and everything in it, folders a test made unreadable included
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path()/relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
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
// How many regular files a folder holds directly.
size_t countFiles(const std::string& folder);

} // namespace orvex::test
