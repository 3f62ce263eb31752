#include "tests/support/seed.h"

#include "tests/support/peers.h"
#include "core/config/settingsfile.h"
#include "tests/support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orvex::test {

void seedConfiguredDataFolder(const std::string& root, const std::string& dataFolder, bool runAtStartup,
                              bool runNormalAtStartup) {
    for (const char* f : {"src", "dst", "done", "rej"})
        makeDir(root + "/" + f);
    std::filesystem::create_directories(dataFolder);
    Settings s;
    s.SourceFolder = root + "/src";
    s.DestinationFolder = root + "/dst";
    s.DoneFolder = root + "/done";
    s.RejectFolder = root + "/rej";
    s.ScanInterval = 65535;
    s.RunAtStartup = runAtStartup;
    s.RunNormalAtStartup = runNormalAtStartup;
    writeFile(dataFolder + "/Orvex.cfg", *formatSettingsLine(s) + "\r\n");
}

void seedPasswordDb(const std::string& path, const std::string& sql) {
    ASSERT_EQ(runCommand({std::string(ORVEX_SOURCE_DIR) + "/scripts/create-password-db", path}).exitCode, 0);
    if (!sql.empty()) {
        ASSERT_EQ(sqlite(path, sql).exitCode, 0);
    }
}

} // namespace orvex::test
