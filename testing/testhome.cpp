#include "testing/testhome.h"

#include <cstdlib>
#include <sys/stat.h>

namespace orvex::test {

PrivateHome::PrivateHome() {
    if (dir_.path().empty()) // no temporary folder: nothing to point into
        return;
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"}, // the user's own, as the desktop's is
    };
    for (const auto& f : folders) {
        const std::string folder = dir_ / f.folder;
        ::mkdir(folder.c_str(), 0700);
        ::setenv(f.variable, folder.c_str(), 1);
    }
}

} // namespace orvex::test
