#pragma once
// Reading a file line by line in blocks, and replacing a file atomically; whether a path names a regular file.

#include "platform/files.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvex::ini {

// True when the path names a regular file (a symbolic link is followed).
bool isRegularFile(const std::string& path);

// Streams the lines of a regular file in 64 KiB blocks; memory stays constant in the file's size.
class LineReader {
public:
    explicit LineReader(const std::string& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The next line without its ending, and its ending: "\r\n", "\n", or "" for a last line without one.
    // False at the end of the file and after a read error.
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

// A new content for a file, written beside it and renamed over it only when complete. Refuses a file
// that exists but is not a writable regular file, and a folder that does not exist. A symbolic link is
// followed, so the file it points to gets the new content.
class AtomicOutput {
public:
    bool open(const std::string& path);
    bool exists() const { return exists_; }
    bool write(std::string_view data);
    // Syncs the new content and renames it over the file.
    bool commit();

private:
    AtomicFile file_; // discards an uncommitted new content
    bool exists_ = false;
    std::string target_;
};

} // namespace orvex::ini
