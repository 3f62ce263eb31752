// The shared library registered with regsvr, created by its ProgID through the loader, called by dispatch id,
// and unregistered again. This test is a client: it links the runtime only, never the library.

#include <comlite/loader.h>
#include <comlite/registration.h>

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using comlite::InvokeKind;
using comlite::Variant;

// Runs regsvr with `args`; its exit status and what it printed.
std::pair<int, std::string> regsvr(std::vector<std::string> args, const fs::path& output) {
    args.insert(args.begin(), REGSVR_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output);
    std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
}

class DuplixRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/duplix-registry-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        root = folder;
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(DuplixRegistration, RegisterCreateByProgIdAndUnregister) {
    const std::string library = fs::canonical(DUPLIX_LIBRARY).string();
    const fs::path printed = root / "printed";
    EXPECT_EQ(regsvr({library}, printed).first, 0);

    const auto [found, where] = regsvr({"-q", "Duplixor.Duplix"}, printed);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(where, "{5BC45CF6-7048-4576-9F62-A142AB24BEE4} " + library + "\n");

    const auto object = comlite::CreateObject("Duplixor.Duplix");
    ASSERT_TRUE(object);
    std::vector<Variant> pair{Variant("a"), Variant("b")};
    Variant result;
    EXPECT_EQ(object->Invoke(0x6003000E, InvokeKind::Method, pair, result), comlite::S_OK); // AddFileToCopy
    EXPECT_EQ(result.asInt16(), -1);
    EXPECT_EQ(object->Invoke(0x68030000, InvokeKind::PropertyGet, result), comlite::S_OK); // FileCount
    EXPECT_EQ(result.asInt16(), 1);
    EXPECT_EQ(object->Invoke(0x60030012, InvokeKind::Method, result), comlite::S_OK); // CloseDown

    EXPECT_EQ(regsvr({"-u", library}, printed).first, 0);
    EXPECT_NE(regsvr({"-q", "Duplixor.Duplix"}, printed).first, 0);
    const orvex::FileRegistry registry = comlite::UserRegistry();
    if (fs::exists(registry.storeFolder())) {
        EXPECT_TRUE(fs::is_empty(registry.storeFolder()));
    }
}

} // namespace
