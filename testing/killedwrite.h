#pragma once
// A write of the files layer killed before its end, for the tests of what a clean-up removes.

#include "platform/files.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace orvex::test {

// Starts an atomic write of `content` to `target` with a named temporary (as on a file system without
// nameless files) in a child process that then ends without finishing or cleaning up, as a killed program
// does. The child uses the record of temporaries this process has set. The temporary's path, or "" when
// the child could not make one.
inline std::string leaveKilledWrite(const std::filesystem::path& target, std::string_view content) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        setNamelessTemporariesAllowed(false);
        auto* file = new AtomicFile; // never destroyed: the child ends as if killed
        if (file->open(target, 0600) && file->write(content)) {
            const std::string path = file->tempPath().string();
            [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], path.data(), path.size());
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string path;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return path;
}

} // namespace orvex::test
