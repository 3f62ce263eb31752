#pragma once
// The file-I/O control: folder listings, copy, rename and move, file dates and a file check.
//
// Each window that needs listings owns one instance; a listing belongs to the instance that made it.
// Copy, rename and move keep no state.

#include "platform/files.h"

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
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

    // The folder of entry `index`, opened again from the folder the listing opened (which the listing keeps
    // open), one level at a time without following a link; the caller closes it. -1, errno ENOENT, when
    // that folder is no longer where the listing found it (renamed away, or swapped for a link or another
    // folder): its files are then as good as gone. Every step on a listed file goes through this folder.
    int ToolboxOpenListedFolder(int32_t index) const;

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
    // The same for the entry `name` of the open folder `folderFd`.
    bool ToolboxFileCheckAt(int folderFd, const std::string& name) const;

    // True when the file is still being written, so a later pass should take it:
    // - it was modified less than 2 seconds before `now` (a writer that opens it anew for each piece holds
    //   it open only for a moment);
    // - or another process holds it open for writing: a read lease cannot be taken on it, or the lease is
    //   broken while it is held (someone opened the file for writing meanwhile);
    // - or no lease can be asked for at all (a file of another owner, a file system without leases), so
    //   that nothing tells whether it is open for writing, and it was modified less than a minute before
    //   `now`.
    // The signal the kernel sends when a lease is broken is one the process ignores: it never ends the
    // program, whichever thread it meets.
    bool FileStillBeingWritten(const std::string& path, const QDateTime& now) const;
    // The same for the entry `name` of the open folder `folderFd`.
    bool FileStillBeingWrittenAt(int folderFd, const std::string& name, const QDateTime& now) const;

private:
    // A folder of the last listing: its names below the listed folder (none for the listed folder itself)
    // and its identity when it was listed.
    struct ListedFolder {
        std::vector<std::string> below;
        dev_t device = 0;
        ino_t inode = 0;
    };
    struct ListedEntry {
        std::string path;
        size_t folder = 0; // index into folders_
    };
    void listFolder(int folderFd, const std::string& folderPath, const std::vector<std::string>& below,
                    const std::string& mask, bool subfolders);

    std::vector<ListedEntry> listing_;
    std::vector<ListedFolder> folders_;
    std::shared_ptr<UniqueFd> listedRoot_; // the folder the last listing opened
};

} // namespace orvex
