/*
 * Builds on-disk fixtures for black-box tests: a configured data folder with its settings file,
 * and a password database. The database is made by the seeding script and then filled through the
 * sqlite3 command. A failed gtest ASSERT returns from the helper, not from the test that called
 * it.
 */
#include "tests/support/seed.h"

#include "core/config/settingsfile.h"
#include "platform/lines.h"
#include "testing/tempdir.h"
#include "tests/support/peers.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orvex::test {

void seedConfiguredDataFolder(const std::string& root, const std::string& dataFolder, bool runAtStartup,
                              bool runNormalAtStartup) {
    for (const char* f : {"src", "dst", "done", "rej"})
        makeDir(root + "/" + f);
    std::filesystem::create_directories(dataFolder);
    // As the program makes it: the user's own, and no one else's to write (whatever the umask).
    std::filesystem::permissions(dataFolder, std::filesystem::perms::owner_all);
    Settings s;
    s.SourceFolder = root + "/src";
    s.DestinationFolder = root + "/dst";
    s.DoneFolder = root + "/done";
    s.RejectFolder = root + "/rej";
    s.ScanInterval = 65535;
    s.RunAtStartup = runAtStartup;
    s.RunNormalAtStartup = runNormalAtStartup;
    // The settings line ends in CRLF, like the first-run empty record.
    writeFile(dataFolder + "/Orvex.cfg", *formatSettingsLine(s) + "\r\n");
}

void seedPasswordDb(const std::string& path, const PasswordRows& rows) {
    // An existing database keeps its schema; only a missing one is made by the script.
    if (!exists(path)) {
        const auto made = runCommand({createPasswordDbScript(), path});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // All rows are deleted and then each row is inserted in order, so the table holds exactly
    // `rows` and rowid order follows their order. The whole batch reaches sqlite3 on its standard
    // input.
    std::string sql = "DELETE FROM EncDecPasswords;";
    for (const auto& [password, active] : rows)
        sql += "INSERT INTO EncDecPasswords (Password, Active) VALUES (" + sqlQuote(password) + ", " +
               std::to_string(active) + ");";
    const auto r = sqlite(path, sql);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::vector<std::string> passwordTable(const std::string& path) {
    const auto r = sqlite(path, "SELECT Password, Active FROM EncDecPasswords ORDER BY rowid;");
    EXPECT_EQ(r.err, "");
    // Each output line is one row as sqlite3 prints it by default, its columns joined by "|".
    const auto lines = splitLines(r.out);
    return {lines.begin(), lines.end()};
}

std::string createPasswordDbScript() {
    return std::string(ORVEX_SOURCE_DIR) + "/scripts/create-password-db";
}

// Doubles each single quote and wraps the whole in quotes: it's becomes 'it''s'.
std::string sqlQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

} // namespace orvex::test
