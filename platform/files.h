#pragma once
// File operations that never leave a half-written or lost file behind.
//
// - AtomicFile / atomicWrite: data goes to a temporary file in the target's folder, is synced, and only then
//   renamed over the target, so the target is always either its old or its new content. A replaced target's
//   owner and group carry over to the new content wherever the writer may set them.
// - copyReplace: a copy that replaces its target atomically.
// - moveNoReplace: a move or rename that fails instead of replacing an existing target; across file
//   systems it copies, syncs, renames into place and only then removes the source.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace orvex {

// Owns an open file descriptor and closes it.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1);

private:
    int fd_;
};

// read(2) that carries on when interrupted: the bytes read (0 at the end of the file), or -1.
ssize_t readSome(int fd, void* buffer, size_t size);
// Writes all of `size` bytes, carrying on when interrupted.
bool writeAll(int fd, const void* data, size_t size);

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile(); // discards an uncommitted temporary file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `target` with the given permission bits. When `target` exists, the
    // temporary file takes its owner and group as far as the writer may give them (the superuser both, the
    // owner a group of its own). The temporary name starts with "." and ends in ".part", whatever the
    // target's name.
    bool open(const std::filesystem::path& target, mode_t mode = 0644);
    bool write(const void* data, size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }
    // Syncs and renames the temporary file over the target (replacing it).
    bool commit();
    // Syncs and renames the temporary file to the target only when the target does not exist.
    bool commitNoReplace();
    // Removes the temporary file.
    void discard();

    int fd() const { return fd_; }
    const std::filesystem::path& tempPath() const { return temp_; }

private:
    bool finish(bool replace);

    int fd_ = -1;
    bool failed_ = false;
    std::filesystem::path target_;
    std::filesystem::path temp_;
};

// Writes `data` to `target` atomically. Keeps nothing of a failed write.
bool atomicWrite(const std::filesystem::path& target, std::string_view data, mode_t mode = 0644);

// Looks at a complete copy under its temporary name; false keeps it from replacing its target.
using AcceptCopy = std::function<bool(const std::filesystem::path& copy)>;

// Copies `source` over `target` atomically. With no mode given the copy takes the source's permission bits.
// With `accept` the target is replaced only when it accepts the complete copy.
bool copyReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                 std::optional<mode_t> mode = std::nullopt, const AcceptCopy& accept = nullptr);

// Moves `source` to `target`; fails (and leaves the source where it was) when `target` exists. The file
// keeps its modification time. On failure errno says why.
bool moveNoReplace(const std::filesystem::path& source, const std::filesystem::path& target);

// Renames `from` to `to` only while nothing takes the name `to`; fails with EEXIST otherwise. Where the file
// system cannot rename without replacing, a link takes the new name and the old one goes. On failure errno
// says why and the file keeps its old name alone.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// True when `name` has the form of an AtomicFile temporary: "." + the target's name + "." + six letters or
// digits + ".part".
bool isAtomicTemporaryName(std::string_view name);

// Removes the AtomicFile temporaries of `target` in its folder: those of a write of it that was killed. Only
// while no one else writes `target`. Returns how many were removed.
size_t removeAtomicTemporariesOf(const std::filesystem::path& target);

// The file a path finally names: while it is a symbolic link, the link's target (a relative one taken from
// the link's folder), which need not exist yet. nullopt, errno ELOOP, after 40 links.
std::optional<std::filesystem::path> followSymlinks(const std::filesystem::path& path);

// Removes the regular files of this user directly in `folder` whose names are AtomicFile temporaries (left
// behind when the program was killed mid-write). Returns how many were removed. No link is followed, no
// folder entered, another user's file stays. Only for a folder no one else writes such files into while
// the program runs.
size_t removeAtomicTemporaries(const std::filesystem::path& folder);

// The system's text for an errno value, ended by a full stop ("No space left on device.").
std::string systemErrorText(int error);

// The names of the entries of the open folder `dirFd`, without "." and "..", in the order the folder lists
// them. The folder is read through a duplicate of `dirFd`, which stays open. Empty when it cannot be read.
std::vector<std::string> folderEntryNames(int dirFd);

// Syncs a folder so a rename inside it survives a crash.
void syncFolder(const std::filesystem::path& folder);

} // namespace orvex
