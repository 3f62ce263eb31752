#pragma once
// What can stand at a file's name besides a plain file, for the tests of what the program does with a
// place it finds taken: each made at a path, and recognised where it was moved.

#include "testing/tempdir.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orvex::test {

struct StandIn {
    const char* what;
    // Makes it at `at`; `dir` is a folder of the test's for anything it points to.
    void (*make)(const std::string& at, const std::string& dir);
    // True when `at` is what was made, whole.
    bool (*isIt)(const std::string& at);
};

// A folder that holds a file, an empty folder, a FIFO and a link to a file.
inline std::vector<StandIn> standIns() {
    namespace fs = std::filesystem;
    return {
        {"a folder that holds a file",
         [](const std::string& at, const std::string&) {
             makeDir(at);
             writeFile(at + "/kept", "kept");
         },
         [](const std::string& at) { return readFile(at + "/kept") == "kept"; }},
        {"an empty folder", [](const std::string& at, const std::string&) { makeDir(at); },
         [](const std::string& at) { return fs::is_directory(fs::symlink_status(at)) && fs::is_empty(at); }},
        {"a FIFO", [](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0600); },
         [](const std::string& at) { return fs::is_fifo(fs::symlink_status(at)); }},
        {"a link to a file",
         [](const std::string& at, const std::string& dir) {
             writeFile(dir + "/elsewhere", "elsewhere");
             fs::create_symlink(dir + "/elsewhere", at);
         },
         [](const std::string& at) { return fs::is_symlink(at) && readFile(at) == "elsewhere"; }},
    };
}

} // namespace orvex::test
