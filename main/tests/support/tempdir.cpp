/*
 * Small file helpers for tests, built on POSIX calls and streams. The writing and folder-making
 * helpers report failure through gtest ASSERTs, while the readers return an empty, false or zero
 * result.
 */
#include "tests/support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace orvex::test {

// QTemporaryDir makes the folder when built and removes it with its contents when destroyed. A
// failed creation only marks the test failed.
TempDir::TempDir() { EXPECT_TRUE(dir_.isValid()); }

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.good()) << path;
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// lstat, so a dangling symlink still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // Masks off the file type, keeping the permission, set-id and sticky bits: 0100644 gives 0644.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The mode 0700 is further reduced by the umask.
void makeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path; }

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace orvex::test
