// The C interface, used from a client written in C against the shared library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

extern "C" const char* c_client_list(void);
extern "C" const char* c_client_copy(const char* source, const char* target);

namespace {

TEST(DuplixCInterface, ListAndErrorObject) {
    const char* failed = c_client_list();
    EXPECT_EQ(failed, nullptr) << failed;
}

TEST(DuplixCInterface, CopyWithASinkThatVetoes) {
    // A fixed folder under the system temp directory is emptied before and after, so a leftover
    // from an earlier run cannot affect the result.
    const auto dir = std::filesystem::temp_directory_path() / "duplix-capi";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "source", std::ios::binary) << std::string(70000, 'c');
    const char* failed = c_client_copy((dir / "source").c_str(), (dir / "target").c_str());
    EXPECT_EQ(failed, nullptr) << failed;
    // Full size is expected because the overwriting second copy in c_client_copy replaces the
    // output of the vetoed first one.
    EXPECT_EQ(std::filesystem::file_size(dir / "target"), 70000u);
    std::filesystem::remove_all(dir);
}

} // namespace
