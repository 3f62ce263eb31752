// The C interface, used from a client written in C against the shared library.

#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

extern "C" const char* c_client_list(void);
extern "C" const char* c_client_copy(const char* source, const char* target);

namespace {

TEST(DuplixCInterface, ListAndErrorObject) {
    const char* failed = c_client_list();
    EXPECT_EQ(failed, nullptr) << failed;
}

TEST(DuplixCInterface, CopyWithASinkThatVetoes) {
    const orvex::test::TempDir tmp;
    orvex::test::writeFile(tmp / "source", std::string(70000, 'c'));
    const char* failed = c_client_copy((tmp / "source").c_str(), (tmp / "target").c_str());
    EXPECT_EQ(failed, nullptr) << failed;
    EXPECT_EQ(std::filesystem::file_size(tmp / "target"), 70000u);
}

} // namespace
