#pragma once
// Reading a file line by line in blocks, and rewriting a file safely beside other writers; whether a path
// names a regular file.

#include "platform/files.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace orvex::ini {

// True when the path names a regular file (a symbolic link is followed).
bool isRegularFile(const std::string& path);

// Streams the lines of a regular file in 64 KiB blocks; memory stays constant in the file's size. A line
// ends at CR LF, at LF and at a lone CR.
class LineReader {
public:
    explicit LineReader(const std::string& path);
    // Reads from an open file descriptor, which the reader then owns.
    struct Adopt {
        int fd;
    };
    explicit LineReader(Adopt open);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The next line without its ending, and its ending: "\r\n", "\n", "\r", or "" for a last line without
    // one. False at the end of the file and after a read error.
    bool next(std::string& text, std::string& eol);
    bool failed() const { return failed_; }

private:
    bool fill();

    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool end_ = false;
    bool failed_ = false;
};

// One rewrite of a file, safe beside other writers: its new content is written beside it and renamed over
// it only when complete and only when the file has not changed since it was read.
//
// Writers of the same file follow one another: a rewrite holds an exclusive lock (flock) on the file from
// before it reads it until after the new content has replaced it. The lock sits on the file itself, and the
// file is replaced by every rewrite, so a writer that waited for the lock may hold it on a file that is no
// longer there: once it holds the lock it checks that the path still names the file it locked, and starts
// over on the new file when it does not. A lock file beside it would have served as well, but would stay in
// the user's folder for good. A file that does not exist yet has nothing to lock: its first content is put in
// place only when the name is still free, and a writer that finds it taken starts over. Programs that take
// no lock are noticed too: before the replace the file must still have the size and times it had when it
// was read.
//
// A symbolic link is followed, so the file it points to gets the new content (and is created when it does
// not exist yet). Temporary files left by a killed rewrite of the file are removed by the next one.
//
// A replace would cut a file's other hard links (they would keep the old content), and needs a new file in
// the file's folder. So a file with more than one link, and a writable file in a folder that takes no new
// file, are written in place instead, still under the lock and after the same check: the new content is
// gathered in an unnamed temporary file of the user's own, then, once the file has room for all of it, copied
// over the file's old content.
class FileRewrite {
public:
    FileRewrite() = default;
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // Locks the file and opens its new content. False when the file exists but is not a readable and
    // writable regular file, or its folder does not exist.
    bool open(const std::string& path);
    // The file's lines as they are now; no lines when it does not exist.
    LineReader& reader() { return *reader_; }
    bool write(std::string_view data);

    enum class Outcome { Replaced, Changed, Failed };
    // Syncs the new content and puts it in place of the file. Changed: another writer changed the file since
    // it was read; nothing was replaced and the rewrite must start over from the new content.
    Outcome commit();

private:
    bool lockCurrentFile();
    bool unchangedSinceRead() const;
    bool openInPlace();
    bool copyInPlace();

    std::string target_;
    bool exists_ = false;
    UniqueFd locked_;
    struct stat read_ {};
    std::optional<LineReader> reader_;
    AtomicFile file_;  // discards an uncommitted new content
    UniqueFd inPlace_; // written in place: the file, open for writing
    UniqueFd spool_;   // and its new content, gathered meanwhile
};

// For tests: runs just before every rewrite checks the file and replaces it (nothing: no hook).
void setBeforeReplaceHook(std::function<void(const std::string& path)> hook);

} // namespace orvex::ini
