#pragma once
// The file-I/O control: folder listings, copy, rename and move, file dates and a file check.
//
// Each window that needs listings owns one instance; a listing belongs to the instance that made it.
// Copy, rename and move keep no state.

#include <QDateTime>
#include <cstdint>
#include <string>
#include <vector>

struct statx;

namespace orvex {

// A file's creation date from its statx result, in local time: its birth time, which a move or a rename
// keeps; its modification time only where the file system records no birth time. A modification time
// carried over from elsewhere (an unpacked archive, a copy that keeps dates) never makes a file older.
QDateTime creationDateOf(const struct statx& stx);

class ArclabFileIOSystemToolbox {
public:
    // Lists the regular files of `folder` whose names match `mask` ("*.*" and "*" match every name), with
    // the files of its subfolders when `subfolders` is true, and returns how many there are; -1 when the
    // folder itself cannot be read. Symbolic links, FIFOs, sockets and devices are never listed, opened or
    // followed. Order: byte order of the name, a folder's files before its subfolders (each in byte order).
    // A subfolder that cannot be read is skipped.
    int32_t ToolboxListFiles(const std::string& folder, const std::string& mask = "*.*", bool subfolders = false);

    // The full path of entry `index` (from 1) of the last listing; empty when there is no such entry.
    std::string ToolboxListedFile(int32_t index) const;

    // Copies `source` over `target`, replacing it atomically.
    bool ToolboxCopyFile(const std::string& source, const std::string& target);

    // Rename and move never replace an existing target: they fail and the file stays where it was.
    // Across file systems the file is copied, synced and renamed into place before the source is removed.
    bool ToolboxRenameFile(const std::string& source, const std::string& target);
    bool ToolboxMoveFile(const std::string& source, const std::string& target);

    // The file's creation date (see creationDateOf). Invalid when there is nothing at the path. A symbolic
    // link is not followed.
    QDateTime ToolboxFileCreated(const std::string& path) const;
    // The same for the entry `name` of the open folder `dirFd`, when it is a regular file; invalid for
    // anything else.
    QDateTime ToolboxFileCreatedAt(int dirFd, const std::string& name) const;

    // The running program's date: the modification time of its executable. The program's file name is
    // accepted for the caller's sake; the running executable is what is dated.
    QDateTime ToolboxFileDate(const std::string& programFileName = {}) const;

    // True when the path names a regular file (not through a symbolic link) that can be opened for reading.
    bool ToolboxFileCheck(const std::string& path) const;

    // True when the file is still being written, so a later pass should take it: it was modified less than
    // 2 seconds before `now`, or another process holds it open for writing (a read lease cannot be taken on
    // it; where no lease can be tried, a file of another owner or a file system without leases, only the
    // time tells).
    bool FileStillBeingWritten(const std::string& path, const QDateTime& now) const;

private:
    std::vector<std::string> listing_;
};

} // namespace orvex
