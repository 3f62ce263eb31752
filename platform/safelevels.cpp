/*
 * Walks a path one name at a time from "/", opening each level relative to the one above with
 * O_PATH and O_NOFOLLOW and judging it before the next step. The walk keeps a stack of reached
 * levels and a queue of names still to take. ".." pops the stack, and a link's target is put at
 * the front of the queue and walked the same way. Only when every level passes is the last one
 * opened for reading; the first failure returns that level and its reason.
 */
#include "platform/safelevels.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

// As many links as the system itself follows in one path before it gives up.
constexpr int kMostLinks = 40;

// Splits on "/", dropping empty names and ".", so "/a//./b/" gives {a, b}. ".." is kept for the
// walk to handle.
std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> buffer(PATH_MAX);
    if (!::getcwd(buffer.data(), buffer.size()))
        return "/" + path;
    return std::string(buffer.data()) + "/" + path;
}

// The user's private group (see isPrivateGroupOf), if the user has one.
std::optional<gid_t> privateGroupOf(uid_t user) {
    // One buffer serves both lookups. The login is copied out first because getgrgid_r reuses the
    // buffer.
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* account = nullptr;
    if (::getpwuid_r(user, &pw, buffer.data(), buffer.size(), &account) != 0 || !account)
        return std::nullopt;
    const gid_t group = pw.pw_gid;
    const std::string login = pw.pw_name;
    struct group gr {};
    struct group* found = nullptr;
    // The primary group must carry the login's name, and any member other than the user makes it
    // shared, so it is not treated as private.
    if (::getgrgid_r(group, &gr, buffer.data(), buffer.size(), &found) != 0 || !found || login != gr.gr_name)
        return std::nullopt;
    for (char** member = gr.gr_mem; *member; ++member) {
        if (login != *member)
            return std::nullopt;
    }
    return group;
}

struct Level {
    int fd = -1; // opened without following a link and without reading it (O_PATH); the walk closes it
    std::string path;
    struct stat st {};
};

struct Step {
    std::string name;
    bool make = false; // made where missing
    bool own = false;  // one of the program's own levels: never a link
};

class Walk {
public:
    explicit Walk(const SafeLevelsRequest& request) : request_(request), user_(::geteuid()) {}

    SafeLevels run() {
        std::deque<Step> steps = firstSteps();
        Level root{keep(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::string(1, '/'), {}};
        if (root.fd < 0 || ::fstat(root.fd, &root.st) != 0)
            return cannotReach("/", errno);
        levels_.push_back(std::move(root));
        bool judgedAsLast = steps.empty();
        if (auto refused = judge(judgedAsLast, false))
            return *refused;
        int links = 0;
        while (!steps.empty()) {
            const Step step = steps.front();
            steps.pop_front();
            judgedAsLast = false;
            // ".." pops back to the level above but never past "/". That level was already judged
            // on the way down, so nothing new is checked here.
            if (step.name == "..") {
                if (levels_.size() > 1)
                    levels_.pop_back();
                continue;
            }
            const Level& parent = levels_.back();
            Level level;
            level.path = (parent.path == "/" ? "" : parent.path) + "/" + step.name;
            level.fd = keep(openLevel(parent.fd, step));
            if (level.fd < 0 || ::fstat(level.fd, &level.st) != 0)
                return cannotReach(level.path, errno);
            // A link is never pushed as a level. Its target's names take its place at the front of
            // the queue, in order, so "x -> ../y" followed by "z" walks "..", "y", "z". An
            // absolute target drops back to the root.
            if (S_ISLNK(level.st.st_mode)) {
                if (step.own)
                    return cannotUse(level.path, levels::kNotAFolder);
                if (!ownedByUserOrRoot(level.st))
                    return refuse(level.path, levels::kOthersOwn);
                std::string target;
                // Links are counted across the whole walk, which ends a loop such as a link to
                // itself. Past kMostLinks the walk fails with ELOOP.
                if (++links > kMostLinks)
                    return cannotReach(level.path, ELOOP);
                if (!readLink(level.fd, target))
                    return cannotReach(level.path, errno);
                const std::vector<std::string> names = namesOf(target);
                for (auto name = names.rbegin(); name != names.rend(); ++name)
                    steps.push_front({*name, false, false});
                if (target[0] == '/')
                    levels_.resize(1);
                continue;
            }
            levels_.push_back(std::move(level));
            judgedAsLast = steps.empty();
            if (auto refused = judge(judgedAsLast, step.own))
                return *refused;
        }
        // The walk ended on a level reached again (by ".." or a link), judged before as one on the way.
        if (!judgedAsLast)
            if (auto refused = judge(true, false))
                return *refused;
        return openLast();
    }

private:
    std::deque<Step> firstSteps() const {
        // An empty path walks just "/". Steps below makeBelow are marked to be made: path "/a/b/c"
        // with makeBelow "/a" marks "b" and "c". makeBelow must be a strict prefix by names, or
        // nothing is made.
        const std::vector<std::string> names = namesOf(absolute(request_.path.empty() ? "/" : request_.path));
        size_t makeFrom = names.size();
        if (!request_.makeBelow.empty()) {
            const std::vector<std::string> below = namesOf(absolute(request_.makeBelow));
            if (below.size() < names.size() && std::equal(below.begin(), below.end(), names.begin()))
                makeFrom = below.size();
        }
        std::deque<Step> steps;
        for (size_t i = 0; i < names.size(); ++i)
            steps.push_back({names[i], i >= makeFrom, false});
        for (const std::string& name : request_.ownLevels)
            steps.push_back({name, true, true});
        return steps;
    }

    static int openLevel(int parent, const Step& step) {
        constexpr int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(parent, step.name.c_str(), flags);
        // EEXIST after mkdirat means someone made the level meanwhile. It is reopened either way
        // and then judged like any other level.
        if (fd < 0 && errno == ENOENT && step.make &&
            (::mkdirat(parent, step.name.c_str(), 0700) == 0 || errno == EEXIST))
            fd = ::openat(parent, step.name.c_str(), flags);
        return fd;
    }

    static bool readLink(int linkFd, std::string& target) {
        std::vector<char> buffer(PATH_MAX);
        // An empty name reads the link open as linkFd itself. A target that fills the whole buffer
        // may be cut short, so it fails as too long, as an empty one does.
        const ssize_t n = ::readlinkat(linkFd, "", buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
            if (n >= 0)
                errno = ENAMETOOLONG;
            return false;
        }
        target.assign(buffer.data(), static_cast<size_t>(n));
        return true;
    }

    bool ownedByUserOrRoot(const struct stat& st) const { return st.st_uid == user_ || st.st_uid == 0; }

    // True when someone other than the user may write what `st` describes. The user's private group is
    // looked up once a walk, at the first level a group may write.
    bool othersMayWrite(const struct stat& st) const {
        if ((st.st_mode & S_IWOTH) != 0)
            return true;
        if ((st.st_mode & S_IWGRP) == 0)
            return false;
        // The nested optional tells "not looked up" from "looked up, none found". With no private
        // group, any group-writable level counts as writable by others.
        if (!privateGroup_)
            privateGroup_ = privateGroupOf(user_);
        return *privateGroup_ != st.st_gid;
    }

    // What keeps the level last reached (the last of the walk when `last`) from being used; nothing when it
    // can be.
    std::optional<SafeLevels> judge(bool last, bool own) const {
        const Level& level = levels_.back();
        // The last level of a PrivateFile request must be a regular file, and every other level a
        // folder. A non-folder among the program's own levels is reported as such rather than as a
        // system error.
        if (last && request_.last == LastLevel::PrivateFile) {
            if (!S_ISREG(level.st.st_mode))
                return cannotUse(level.path, levels::kNotAFile);
        } else if (!S_ISDIR(level.st.st_mode)) {
            return own ? cannotUse(level.path, levels::kNotAFolder) : cannotReach(level.path, ENOTDIR);
        }
        // A shared last folder may belong to someone else only when the level above it is not
        // writable by others.
        const bool aboveOpen = levels_.size() > 1 && othersMayWrite(levels_[levels_.size() - 2].st);
        const bool shared = last && request_.last == LastLevel::SharedFolder;
        if (!ownedByUserOrRoot(level.st) && (!shared || aboveOpen))
            return refuse(level.path, levels::kOthersOwn);
        // On the way, a sticky folder others may write passes, with the next level's owner check
        // still to come. The last level gets no such allowance.
        if (!shared && othersMayWrite(level.st) && (last || (level.st.st_mode & S_ISVTX) == 0))
            return refuse(level.path, levels::kOthersWrite);
        return std::nullopt;
    }

    SafeLevels openLast() {
        const Level& last = levels_.back();
        // A folder is reopened through "." for reading. A file's O_PATH handle cannot be read, so
        // the file is opened again through the path pathOfOpenFile gives for that handle.
        const int fd = S_ISDIR(last.st.st_mode) ? ::openat(last.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                : ::open(pathOfOpenFile(last.fd).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return cannotReach(last.path, errno);
        SafeLevels done;
        done.fd = fd;
        return done;
    }

    static SafeLevels refuse(const std::string& path, const char* why) {
        SafeLevels result = cannotUse(path, why);
        result.unsafe = true;
        return result;
    }
    static SafeLevels cannotUse(const std::string& path, const std::string& why) {
        SafeLevels result;
        result.level = path;
        result.reason = why;
        return result;
    }
    static SafeLevels cannotReach(const std::string& path, int error) {
        return cannotUse(path, systemErrorText(error));
    }

    // opened_ owns every descriptor the walk opens, so they all close when the Walk ends,
    // including levels popped from the stack.
    int keep(int fd) {
        if (fd >= 0)
            opened_.emplace_back(fd);
        return fd;
    }

    const SafeLevelsRequest& request_;
    const uid_t user_;
    mutable std::optional<std::optional<gid_t>> privateGroup_; // looked up on first need
    std::deque<UniqueFd> opened_;
    std::vector<Level> levels_;
};

} // namespace

SafeLevels openSafeLevels(const SafeLevelsRequest& request) {
    return Walk(request).run();
}

bool isPrivateGroupOf(gid_t group, uid_t user) {
    return privateGroupOf(user) == group;
}

} // namespace orvex
