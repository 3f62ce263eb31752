#pragma once
// Programs nobody here wrote, used to check what Orvex writes: openssl, sqlite3, exiftool.

#include <map>
#include <string>
#include <vector>

namespace orvex::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program (no shell) with extra environment variables and optional standard input.
CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                         const std::string& input = {}, int timeoutMs = 60000);

// Decrypts an .enc file with the openssl command; nullopt-like: exitCode != 0 on failure.
CommandResult opensslDecrypt(const std::string& encPath, const std::string& outPath, const std::string& password);

// Runs SQL through the sqlite3 command on a database file.
CommandResult sqlite(const std::string& dbPath, const std::string& sql);

// The built programs: build/bin/<name>.
std::string binPath(const std::string& name);

} // namespace orvex::test
