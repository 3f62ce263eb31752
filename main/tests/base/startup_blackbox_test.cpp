// Runs the built program itself.
#include "testing/tempdir.h"
#include "tests/support/peers.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace orvex::test;

TEST(StartupBlackBox, EmptyProgramFilesEndsSilentlyAfterMakingTheDataFolderAndTakingItsLock) {
    TempDir dir;
    const std::string all = dir / "x";
    makeDir(all);
    const auto r = runCommand({binPath("Orvex")},
                              {{"ProgramFiles", ""},
                               {"ALLUSERSPROFILE", all},
                               {"XDG_RUNTIME_DIR", dir / "run"},
                               {"XDG_CONFIG_HOME", dir / "config"},
                               {"XDG_CACHE_HOME", dir / "cache"},
                               {"QT_QPA_PLATFORM", "offscreen"}},
                              {}, 10000);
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
