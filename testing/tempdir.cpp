/*
 * Creates a uniquely named folder under the system temporary directory for one test and removes
 * it, with everything in it, at destruction. Small free helpers write, read and inspect paths.
 * Failed writes and folder creation are reported through gtest assertions in the calling test.
 */
#include "testing/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-test.XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern holds the new path on success; on failure
    // path_ stays empty and the destructor does nothing.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "no temporary folder";
}

TempDir::~TempDir() {
    if (path_.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Owner rights are added to the root and to each real folder so remove_all can list and delete
    // inside folders a test locked. Links are not followed, so nothing outside gets changed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // An ASSERT here returns only from this helper: the failure is recorded, but the test goes on.
    ASSERT_TRUE(out.good()) << path;
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A missing or unreadable file gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat is used here, so a dangling link still exists; isDirectory uses stat, so a link to a
    // folder counts.
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void makeDir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    // A missing folder makes directory_iterator throw.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t countFiles(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace orvex::test
