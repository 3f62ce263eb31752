#pragma once
// The record of the named temporary files this program has made and not yet renamed or removed.
//
// A temporary file that must have a name (a file system without nameless files, or the instant before a
// replacing rename) is written into the record, with its folder and the file's own device and inode,
// before anything relies on it, and struck out once it has taken its final name or been removed. What a
// killed write left behind is then known by the record alone, never by the look of a name: a clean-up
// removes a recorded file only while the name still holds that very file and it is this user's.
//
// A freed inode number is soon given to a new file, so device and inode alone cannot tell the file made from
// a later one under the same name. The entry also holds the file's birth time and its inode's generation,
// as far as the file system tells them, and a file is removed only when all of them still match. An entry
// with neither (written by an earlier version, or on a file system that keeps neither) removes nothing.
//
// The record is one small file of this user's (0600). Every change and every clean-up holds an exclusive
// lock on it, so processes sharing it never lose each other's entries.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace orvex::temporaries {

// A file's birth time, to the nanosecond.
struct BirthTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool operator==(const BirthTime&) const = default;
};

struct Entry {
    std::string folder; // the folder as the writer named it, absolute
    dev_t folderDev = 0;
    ino_t folderIno = 0;
    std::string name;   // the temporary's name in the folder
    std::string target; // the name the temporary was to take in the same folder
    dev_t dev = 0;
    ino_t ino = 0;
    std::optional<BirthTime> birth;          // where the file system keeps one
    std::optional<std::uint32_t> generation; // the inode's generation, where the file system tells it
};

// The entry for the temporary `name` in `folder` (for the final name `target`), open as `fd`; nullopt when
// the folder or the file cannot be looked at.
std::optional<Entry> entryFor(const std::filesystem::path& folder, const std::string& name, const std::string& target,
                              int fd);

// Writes `entry` into the record and syncs it. False when the record cannot be written.
bool note(const Entry& entry);

// Strikes `entry` out of the record.
void forget(const Entry& entry);

// Which recorded temporaries a clean-up takes: all of them, those of one folder, or those of one target in
// one folder.
struct Selection {
    std::optional<std::pair<dev_t, ino_t>> folder;
    std::optional<std::string> target;
};

// Removes the recorded temporaries `which` selects that are still there as recorded and this user's, and
// strikes every selected entry out. Per folder (as recorded) the number of files removed; folders where
// none was removed are left out.
std::vector<std::pair<std::string, size_t>> removeRecorded(const Selection& which);

// What stood at the record's name and could not serve as the record, moved aside: where it went, or the
// error that kept it where it is (`to` then empty).
struct MovedAside {
    std::filesystem::path to;
    int error = 0;
};

// Where the record's name holds something that cannot serve as the record (a folder, a FIFO, a link, a file
// that is not this user's), moves it aside whole, to the record's name followed by ".moved-aside" (or, where
// that is taken, ".moved-aside-2" and on), so the record can be made in its place. Nothing when the name is
// free or holds a usable record. Only while the record is this process's alone (it holds the lock).
std::optional<MovedAside> moveAsideUnusableRecord();

// The record in use: the one set for the process, else "$XDG_STATE_HOME/Pellmark Folvance/temporaries"
// (XDG_STATE_HOME defaulting to ~/.local/state). Empty when there is none.
std::filesystem::path recordPath();
void setRecordPath(const std::filesystem::path& path);

} // namespace orvex::temporaries
