#pragma once
// File operations that never leave a half-written or lost file behind.
//
// - AtomicFile / atomicWrite: data goes to a temporary file in the target's folder, is synced, and only then
//   takes the target's name, so the target is always either its old or its new content. A replaced target's
//   owner and group carry over to the new content wherever the writer may set them. The temporary file has
//   no name where the file system allows it (O_TMPFILE): a write that is killed leaves nothing behind. It is
//   linked under the target's name at the end, or, to replace the target, under a temporary name for the
//   instant before the rename. Every named temporary is written into the record of temporaries before
//   anything relies on it, so a clean-up knows the program's own leftovers by the record, not by their
//   names: a file of the same look that the program did not make is never removed.
// - copyReplace: a copy that replaces its target atomically.
// - moveNoReplace: a move or rename that fails instead of replacing an existing target; across file
//   systems it copies, syncs, renames into place and only then removes the source.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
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
    // Gives up the descriptor without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// read(2) that carries on when interrupted: the bytes read (0 at the end of the file), or -1.
ssize_t readSome(int fd, void* buffer, size_t size);
// Writes all of `size` bytes, carrying on when interrupted.
bool writeAll(int fd, const void* data, size_t size);

class AtomicFile {
public:
    AtomicFile();
    ~AtomicFile(); // discards an uncommitted temporary file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in the folder of `target` with the given permission bits. When `target`
    // exists, the temporary file takes its owner and group as far as the writer may give them (the superuser
    // both, the owner a group of its own). A temporary name starts with "." and ends in ".part", whatever the
    // target's name.
    // `Named` gives the temporary file a name from the start, for a look at it by that name before the commit.
    enum class Temporary { NamelessWhereAllowed, Named };
    bool open(const std::filesystem::path& target, mode_t mode = 0644,
              Temporary kind = Temporary::NamelessWhereAllowed);
    bool write(const void* data, size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }
    // Syncs the temporary file and puts it in place of the target (replacing it).
    bool commit();
    // Syncs the temporary file and gives it the target's name only when the target does not exist (EEXIST
    // otherwise).
    bool commitNoReplace();
    // Removes the temporary file.
    void discard();

    int fd() const { return fd_; }
    // A path that opens the temporary file while it is open: its name, or its entry under /proc/self/fd.
    const std::filesystem::path& tempPath() const { return temp_; }
    // True when the temporary file has no name.
    bool nameless() const { return nameless_; }

private:
    bool finish(bool replace);
    bool linkUnderTemporaryName();
    void forgetName();

    int fd_ = -1;
    bool failed_ = false;
    bool nameless_ = false;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    struct Noted;
    std::unique_ptr<Noted> noted_; // the named temporary's entry in the record of temporaries, if any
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
// digits + ".part". The form alone never makes a file the program's own.
bool isAtomicTemporaryName(std::string_view name);

// Removes the recorded AtomicFile temporaries of `target` in its folder: those of a write of it that was
// killed. Only while no one else writes `target`. Returns how many were removed.
size_t removeAtomicTemporariesOf(const std::filesystem::path& target);

// The file a path finally names: while it is a symbolic link, the link's target (a relative one taken from
// the link's folder), which need not exist yet. nullopt, errno ELOOP, after 40 links.
std::optional<std::filesystem::path> followSymlinks(const std::filesystem::path& path);

// Removes the AtomicFile temporaries in `folder` that the record holds (left behind when a write was killed)
// and that are still there as made: the same file, this user's. Returns how many were removed. A file the
// record does not hold stays, whatever its name. Only while no write of this record runs in the folder.
size_t removeAtomicTemporaries(const std::filesystem::path& folder);

// Removes every temporary the record holds, as removeAtomicTemporaries does for one folder: for a program
// that alone writes its record, at a start before it writes anything. Per folder (absolute, as it was
// written) the number removed; folders where none was removed are left out.
std::vector<std::pair<std::string, size_t>> removeAllRecordedTemporaries();

// Where the named temporaries are recorded: by default "$XDG_STATE_HOME/Pellmark Folvance/temporaries"
// (XDG_STATE_HOME defaulting to ~/.local/state), shared by every program of the user that uses this layer.
// A program that cleans up after itself at a start gives its own record here first.
void setTemporaryRecord(const std::filesystem::path& record);

// For tests: false makes every temporary a named one, as on a file system without nameless files.
void setNamelessTemporariesAllowed(bool allowed);

// The system's text for an errno value, ended by a full stop ("No space left on device.").
std::string systemErrorText(int error);

// The names of the entries of the open folder `dirFd`, without "." and "..", in the order the folder lists
// them. The folder is read through a duplicate of `dirFd`, which stays open. Empty when it cannot be read.
std::vector<std::string> folderEntryNames(int dirFd);

// The path of what is open as `fd` through the process's table of open files ("/proc/self/fd/<fd>"): it
// opens that very file or folder, wherever its own path now leads.
std::string pathOfOpenFile(int fd);

// Syncs a folder so a rename inside it survives a crash.
void syncFolder(const std::filesystem::path& folder);

} // namespace orvex
