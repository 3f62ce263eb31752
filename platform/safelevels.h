#pragma once
// Opening a folder or file that no one but the user (or root) can swap for another: every level from "/"
// down to it is checked before it is used, and each is opened relative to the level above it without
// following a link on the way. C++ standard library and the system only: the component runtime uses it too.
//
// The rule for each level: it is a folder of the user's own or root's that neither group nor others may write.
// A level others may write is accepted only with the sticky bit (as /tmp), and then only when the level below
// it is the user's own or root's: no one else can rename or replace what they own in it. A group that is the
// user's private group (see isPrivateGroupOf) counts as the user's own.
//
// Links in the given path are followed when the link itself is the user's own or root's (a link in a sticky
// folder owned by someone else is refused, as any level of theirs would be); where it leads is then walked and
// checked the same way, from "/" for a link that leads to an absolute path. The levels the caller names in
// `ownLevels` are the program's own: they are never links.

#include <string>
#include <sys/types.h>
#include <vector>

namespace orvex {

// What the last level must be.
enum class LastLevel {
    PrivateFolder, // a folder held to the rule, as every level above it
    SharedFolder,  // a folder anyone may be allowed to write (a shared inbox); only the levels above it are held
                   // to the rule, and its owner where the level above it is one others may write
    PrivateFile,   // a regular file of the user's own or root's that no one else may write
};

struct SafeLevelsRequest {
    std::string path; // absolute, or relative to the working folder
    // Names below `path`, one level each, that the program makes itself: made (0700) where missing.
    std::vector<std::string> ownLevels;
    // Missing levels of `path` below this folder are made (0700) and then checked as the rest; empty: none.
    std::string makeBelow;
    LastLevel last = LastLevel::PrivateFolder;
};

struct SafeLevels {
    int fd = -1; // the last level, open for reading (the caller closes it); -1 when it cannot be used
    // Otherwise: the level, as a path from "/" as walked, and why (a sentence ending in a full stop).
    std::string level;
    std::string reason;
    // True when someone else could change the level; false when it is missing, cannot be made or opened, or
    // is not what it must be.
    bool unsafe = false;
};

SafeLevels openSafeLevels(const SafeLevelsRequest& request);

// True when `group` is the user's private group: the user's primary group, named after the user, with no
// other member, as systems that give every user a group of its own make it (and a umask of 002 then makes
// the user's folders writable by that group). Writing for that group is writing for the user alone.
bool isPrivateGroupOf(gid_t group, uid_t user);

// Why a level cannot be trusted.
namespace levels {
inline constexpr char kNotAFolder[] = "it is not a folder (a link is not followed).";
inline constexpr char kOthersOwn[] = "it belongs to another user.";
inline constexpr char kOthersWrite[] = "others may write it.";
inline constexpr char kNotAFile[] = "it is not a regular file.";
} // namespace levels

} // namespace orvex
