#pragma once
// The desktop's runtime folder for a program started outside a desktop session. Without XDG_RUNTIME_DIR,
// Qt warns on start-up and falls back to runtime-<user> in the temporary folder ($TMPDIR, else /tmp): the
// launcher names that folder itself, the user's own with mode 0700, as Orvex's run script does, and starts
// quietly.

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::iniedit {

inline void nameRuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return;
    const passwd* user = ::getpwuid(::getuid());
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/runtime-" + (user ? std::string(user->pw_name) : std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // Only a folder of the user's own serves; any other is left to Qt, which says what is wrong with it.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    if ((st.st_mode & 07777) != 0700)
        ::chmod(folder.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace orvex::iniedit
