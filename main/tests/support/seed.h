#pragma once
// Ready-made data for tests that start the program or its main window.

#include <string>

namespace orvex::test {

// Makes the folders src, dst, done and rej under `root`, the data folder, and a settings file naming the
// four folders, with a one-unit scan interval and the two start-up options given.
void seedConfiguredDataFolder(const std::string& root, const std::string& dataFolder, bool runAtStartup,
                              bool runNormalAtStartup);

// A password database made by the seeding script, then `sql` (if any) run by the sqlite3 peer.
void seedPasswordDb(const std::string& path, const std::string& sql = {});

} // namespace orvex::test
