#pragma once
// Programs nobody here wrote, used to check what Orvex writes: openssl, sqlite3, exiftool.

#include "testing/command.h"

#include <string>

namespace orvex::test {

// Decrypts an .enc file with the openssl command; nullopt-like: exitCode != 0 on failure.
CommandResult opensslDecrypt(const std::string& encPath, const std::string& outPath, const std::string& password);

// Runs SQL through the sqlite3 command on a database file.
CommandResult sqlite(const std::string& dbPath, const std::string& sql);

// The built programs: build/bin/<name>.
std::string binPath(const std::string& name);

// A folder that nothing can be moved into or out of, not even by the superuser, while this lives (chattr +i).
// `made` is false where the file system or the user cannot make it so.
struct ImmutableFolder {
    explicit ImmutableFolder(std::string folder);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    std::string path;
    bool made;
};

} // namespace orvex::test
