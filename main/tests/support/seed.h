#pragma once
// Ready-made data for tests: a configured data folder and password databases.

#include <string>
#include <utility>
#include <vector>

namespace orvex::test {

// Makes the folders src, dst, done and rej under `root`, the data folder, and a settings file naming the
// four folders, with a one-unit scan interval and the two start-up options given.
void seedConfiguredDataFolder(const std::string& root, const std::string& dataFolder, bool runAtStartup,
                              bool runNormalAtStartup);

// Rows of the password table, in row order: the Password and the Active value.
using PasswordRows = std::vector<std::pair<std::string, int>>;

// The password database at `path` holding exactly `rows`: made by the seeding script when it is missing,
// its rows then replaced by the sqlite3 peer.
void seedPasswordDb(const std::string& path, const PasswordRows& rows = {});

// The table as the sqlite3 peer reads it: "Password|Active" for each row, in row order.
std::vector<std::string> passwordTable(const std::string& path);

// The seeding script, scripts/create-password-db.
std::string createPasswordDbScript();

// `text` as an SQL string literal, its quotes doubled.
std::string sqlQuote(const std::string& text);

} // namespace orvex::test
