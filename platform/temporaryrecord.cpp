#include "platform/temporaryrecord.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::temporaries {

namespace fs = std::filesystem;

namespace {

std::mutex& pathMutex() {
    static std::mutex m;
    return m;
}

std::optional<fs::path>& chosenPath() {
    static std::optional<fs::path> path;
    return path;
}

fs::path defaultPath() {
    fs::path state;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s == '/')
        state = s;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        state = fs::path(home) / ".local/state";
    else
        return {};
    return state / "Pellmark Folvance" / "temporaries";
}

// Makes the missing folders above `file`, one level at a time, each 0700.
void makeFoldersAbove(const fs::path& file) {
    fs::path level;
    for (const fs::path& part : file.parent_path()) {
        level /= part;
        ::mkdir(level.c_str(), 0700);
    }
}

// The record, open and locked; -1 when there is none (and `create` is false) or it cannot be used: it must
// be a regular file of this user's, reached without following a link. The caller closes it.
int openLocked(bool create) {
    const fs::path path = recordPath();
    if (path.empty())
        return -1;
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    UniqueFd fd(::open(path.c_str(), flags, 0600));
    if (fd.get() < 0 && create && errno == ENOENT) {
        makeFoldersAbove(path);
        fd.reset(::open(path.c_str(), flags, 0600));
    }
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return -1;
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return -1;
    }
    return fd.release();
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<std::string> unhex(const std::string& text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// The birth time of the file open as `fd`, where its file system keeps one.
std::optional<BirthTime> birthOf(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || (sx.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    return BirthTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
}

// The generation of the inode open as `fd`, where its file system tells it.
std::optional<std::uint32_t> generationOf(int fd) {
    int generation = 0; // the file systems hand it over as an int
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(generation);
}

// A number of the record: all of `text` in decimal.
template <typename Number> bool readNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string lineOf(const Entry& e) {
    std::ostringstream line;
    line << hex(e.folder) << ' ' << e.folderDev << ' ' << e.folderIno << ' ' << hex(e.name) << ' ' << hex(e.target)
         << ' ' << e.dev << ' ' << e.ino << ' ';
    if (e.birth)
        line << e.birth->seconds << '.' << e.birth->nanoseconds;
    else
        line << '-';
    line << ' ';
    if (e.generation)
        line << *e.generation;
    else
        line << '-';
    line << '\n';
    return line.str();
}

// "<seconds>.<nanoseconds>", or "-" for none.
bool parseBirth(const std::string& text, std::optional<BirthTime>& birth) {
    if (text == "-")
        return true;
    const size_t dot = text.find('.');
    BirthTime b;
    if (dot == std::string::npos || !readNumber(std::string_view(text).substr(0, dot), b.seconds) ||
        !readNumber(std::string_view(text).substr(dot + 1), b.nanoseconds) || b.nanoseconds >= 1000000000u)
        return false;
    birth = b;
    return true;
}

// A number, or "-" for none.
bool parseGeneration(const std::string& text, std::optional<std::uint32_t>& generation) {
    if (text == "-")
        return true;
    std::uint32_t g = 0;
    if (!readNumber(text, g))
        return false;
    generation = g;
    return true;
}

std::optional<Entry> parse(const std::string& line) {
    std::istringstream in(line);
    std::string folder, name, target;
    Entry e;
    if (!(in >> folder >> e.folderDev >> e.folderIno >> name >> target >> e.dev >> e.ino))
        return std::nullopt;
    const auto f = unhex(folder), n = unhex(name), t = unhex(target);
    if (!f || !n || !t || n->empty() || n->find('/') != std::string::npos)
        return std::nullopt;
    e.folder = *f;
    e.name = *n;
    e.target = *t;
    // An entry an earlier version wrote ends here: it has neither birth time nor generation.
    std::string birth, generation;
    if (in >> birth && !(in >> generation && parseBirth(birth, e.birth) && parseGeneration(generation, e.generation)))
        return std::nullopt;
    return e;
}

// True when the file open as `fd` is the one `e` was written for: the same device and inode, and the same
// birth time and generation as far as they were recorded. An entry that recorded neither cannot tell its
// file from a later one with the same inode number, so it matches nothing.
bool isRecordedFile(int fd, const Entry& e) {
    struct stat st {};
    if (!e.birth && !e.generation)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != e.dev || st.st_ino != e.ino)
        return false;
    return (!e.birth || birthOf(fd) == e.birth) && (!e.generation || generationOf(fd) == e.generation);
}

bool sameEntry(const Entry& a, const Entry& b) {
    return a.folderDev == b.folderDev && a.folderIno == b.folderIno && a.name == b.name && a.dev == b.dev &&
           a.ino == b.ino;
}

std::string readWhole(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

// The entries of the record; a line a killed writer left unfinished is passed over.
std::vector<Entry> readEntries(int fd) {
    std::vector<Entry> entries;
    std::istringstream in(readWhole(fd));
    for (std::string line; std::getline(in, line);) {
        if (auto e = parse(line))
            entries.push_back(std::move(*e));
    }
    return entries;
}

void writeEntries(int fd, const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries)
        text += lineOf(e);
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return;
    if (writeAll(fd, text.data(), text.size()))
        ::fdatasync(fd);
}

} // namespace

std::optional<MovedAside> moveAsideUnusableRecord() {
    constexpr int kAsideNames = 100;
    const fs::path path = recordPath();
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()))
        return std::nullopt;
    for (int n = 1; n <= kAsideNames; ++n) {
        fs::path aside = path;
        aside += n == 1 ? std::string(".moved-aside") : ".moved-aside-" + std::to_string(n);
        if (renameNoReplace(path, aside))
            return MovedAside{aside, 0};
        if (errno != EEXIST)
            return MovedAside{{}, errno};
    }
    return MovedAside{{}, EEXIST};
}

fs::path recordPath() {
    const std::lock_guard<std::mutex> lock(pathMutex());
    return chosenPath() ? *chosenPath() : defaultPath();
}

void setRecordPath(const fs::path& path) {
    const std::lock_guard<std::mutex> lock(pathMutex());
    chosenPath() = path;
}

std::optional<Entry> entryFor(const fs::path& folder, const std::string& name, const std::string& target, int fd) {
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    const UniqueFd dirFd(error ? -1 : ::open(absolute.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat dir {};
    struct stat file {};
    if (dirFd.get() < 0 || ::fstat(dirFd.get(), &dir) != 0 || ::fstat(fd, &file) != 0)
        return std::nullopt;
    // The folder is recorded by the name the system knows it by, so a later run finds it also where this one
    // reached it through a descriptor it held (a /proc/self/fd path names another folder, or none, later).
    const fs::path known = fs::read_symlink(pathOfOpenFile(dirFd.get()), error);
    const fs::path recorded = !error && known.is_absolute() ? known : absolute.lexically_normal();
    return Entry{recorded.string(), dir.st_dev,  dir.st_ino,      name, target, file.st_dev,
                 file.st_ino,       birthOf(fd), generationOf(fd)};
}

bool note(const Entry& entry) {
    const UniqueFd fd(openLocked(true));
    if (fd.get() < 0)
        return false;
    std::string line = lineOf(entry);
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
        return false;
    if (end > 0) {
        // A line a killed writer left unfinished is ended first, so this one stands on its own.
        char last = '\n';
        if (::pread(fd.get(), &last, 1, end - 1) != 1)
            return false;
        if (last != '\n')
            line.insert(line.begin(), '\n');
    }
    return writeAll(fd.get(), line.data(), line.size()) && ::fdatasync(fd.get()) == 0;
}

void forget(const Entry& entry) {
    const UniqueFd fd(openLocked(false));
    if (fd.get() < 0)
        return;
    std::vector<Entry> entries = readEntries(fd.get());
    const auto gone = std::erase_if(entries, [&](const Entry& e) { return sameEntry(e, entry); });
    if (gone > 0)
        writeEntries(fd.get(), entries);
}

std::vector<std::pair<std::string, size_t>> removeRecorded(const Selection& which) {
    std::vector<std::pair<std::string, size_t>> removed;
    const UniqueFd fd(openLocked(false));
    if (fd.get() < 0)
        return removed;
    const uid_t me = ::geteuid();
    std::vector<Entry> kept;
    const std::vector<Entry> entries = readEntries(fd.get());
    for (const Entry& e : entries) {
        const bool selected =
            (!which.folder || (which.folder->first == e.folderDev && which.folder->second == e.folderIno)) &&
            (!which.target || *which.target == e.target);
        if (!selected) {
            kept.push_back(e);
            continue;
        }
        // The folder must still be the one recorded, and the name must still hold the very file made there.
        // A folder that cannot be reached now (a disk not mounted) keeps its entries for a later clean-up.
        const UniqueFd dir(::open(e.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat d {};
        struct stat st {};
        if (dir.get() < 0 || ::fstat(dir.get(), &d) != 0) {
            kept.push_back(e);
            continue;
        }
        if (d.st_dev != e.folderDev || d.st_ino != e.folderIno)
            continue;
        if (::fstatat(dir.get(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_dev != e.dev || st.st_ino != e.ino || st.st_uid != me)
            continue; // gone, or no longer the file made there: the name is not the program's any more
        // A later file may have been given the same inode number: what the file itself tells must match too.
        const UniqueFd file(
            ::openat(dir.get(), e.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0 || !isRecordedFile(file.get(), e))
            continue;
        if (::unlinkat(dir.get(), e.name.c_str(), 0) != 0) {
            kept.push_back(e);
            continue;
        }
        auto at = std::find_if(removed.begin(), removed.end(), [&](const auto& r) { return r.first == e.folder; });
        if (at == removed.end())
            removed.emplace_back(e.folder, 1);
        else
            ++at->second;
    }
    if (kept.size() != entries.size())
        writeEntries(fd.get(), kept);
    return removed;
}

} // namespace orvex::temporaries
