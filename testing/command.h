#pragma once
// Running another program from a test and taking what it printed.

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

} // namespace orvex::test
