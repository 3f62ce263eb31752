/*
 * Thin wrappers that run outside tools through runCommand and hand back their CommandResult.
 * ImmutableFolder sets chattr +i when it is built and clears it when destroyed, but only if the
 * set succeeded.
 */
#include "tests/support/peers.h"

#include <utility>

namespace orvex::test {

CommandResult opensslDecrypt(const std::string& encPath, const std::string& outPath, const std::string& password) {
    // The password goes through the environment variable that -pass names, so it never appears
    // among the command's arguments.
    return runCommand({"openssl", "enc", "-d", "-aes-256-ecb", "-pbkdf2", "-iter", "100000", "-md", "sha256", "-pass",
                       "env:ORVEX_TEST_PASS", "-in", encPath, "-out", outPath},
                      {{"ORVEX_TEST_PASS", password}});
}

CommandResult sqlite(const std::string& dbPath, const std::string& sql) {
    return runCommand({"sqlite3", "-batch", dbPath}, {}, sql + "\n");
}

std::string binPath(const std::string& name) {
    return std::string(ORVEX_BIN_DIR) + "/" + name;
}

ImmutableFolder::ImmutableFolder(std::string folder)
    : path(std::move(folder)), made(runCommand({"chattr", "+i", path}).exitCode == 0) {}

ImmutableFolder::~ImmutableFolder() {
    if (made)
        runCommand({"chattr", "-i", path});
}

} // namespace orvex::test
