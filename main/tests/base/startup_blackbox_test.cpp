// Runs the built program itself.
#include "testing/tempdir.h"
#include "tests/support/peers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex::test;

namespace {

// Runs the program with its folders in `dir` and the all-users folder `all`, until it ends.
auto runOrvex(const TempDir& dir, const std::string& all, const std::string& programFiles) {
    return runCommand({binPath("Orvex")},
                      {{"ProgramFiles", programFiles},
                       {"ALLUSERSPROFILE", all},
                       {"XDG_RUNTIME_DIR", dir / "run"},
                       {"XDG_CONFIG_HOME", dir / "config"},
                       {"XDG_CACHE_HOME", dir / "cache"},
                       {"QT_QPA_PLATFORM", "offscreen"}},
                      {}, 10000);
}

} // namespace

TEST(StartupBlackBox, EmptyProgramFilesEndsSilentlyAfterMakingTheDataFolderAndTakingItsLock) {
    TempDir dir;
    const std::string all = dir / "x";
    makeDir(all);
    const auto r = runOrvex(dir, all, "");
    EXPECT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(all))
        found.push_back(e.path().string().substr(all.size()));
    std::sort(found.begin(), found.end());
    // The data folder, and in it the lock file of the one Orvex that may run on it.
    EXPECT_EQ(found, (std::vector<std::string>{"/Corrin Engineering, Inc", "/Corrin Engineering, Inc/Pellmark Folvance",
                                               "/Corrin Engineering, Inc/Pellmark Folvance/Bin",
                                               "/Corrin Engineering, Inc/Pellmark Folvance/Bin/Orvex.lock"}));
    for (const auto& f : found)
        EXPECT_EQ(modeOf(all + f), f.ends_with(".lock") ? 0600u : 0700u) << f;
}

// Another user who could write a folder on the way to the data folder could swap it for one of their own.
// The start is refused, naming the folder, before the data folder is made, locked or read.
TEST(StartupBlackBox, AFolderOnTheWayThatSomeoneElseCouldChangeRefusesTheStart) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a folder can belong to another user";
    const struct {
        const char* label;
        const char* folder; // below the all-users folder ("" for itself)
        mode_t mode;
        uid_t owner;
        const char* reason;
    } cases[] = {
        {"the all-users folder writable by others", "", 0777, 0, "others may write it."},
        {"the company folder made by another user", "/Corrin Engineering, Inc", 0777, 65534,
         "it belongs to another user."},
        {"the product folder of another user, closed", "/Corrin Engineering, Inc/Pellmark Folvance", 0700, 65534,
         "it belongs to another user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string all = dir / "shared";
        makeDir(all);
        makeDir(all + "/Corrin Engineering, Inc");
        makeDir(all + "/Corrin Engineering, Inc/Pellmark Folvance");
        const std::string folder = all + c.folder;
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        const auto r = runOrvex(dir, all, dir / "pf");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Orvex cannot make sure that no one else can change its data folder: " + folder + ": " +
                             c.reason + "\n");
        EXPECT_FALSE(exists(all + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"));
    }
}
