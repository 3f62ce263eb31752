#include "core/config/daylog.h"

#include "core/base/datafolder.h"
#include "core/base/runlog.h"
#include "core/config/configtexts.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvex {

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr char kLineEnd[] = "\r\n";

// Opens an existing day file without following a link, and without blocking on anything that is not a
// regular file.
int openDayFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

bool isWritableRegular(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0;
}

// The mode of every day log, whatever file stood at its name before.
constexpr mode_t kDayLogMode = 0600;

// A day log that lines may be appended to as it is: the user's own, only the user's to read and write.
bool isPrivateOwn(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == kDayLogMode;
}

// True when the first `size` bytes of the file open as `fd` are whole lines, every one ended by CR LF (or there
// are none): what the rewrite would make of them, byte for byte. Read in blocks, once.
bool holdsOnlyWholeLines(int fd, off_t size) {
    std::vector<char> block(kBlock);
    char before = '\n'; // the byte before the block
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, static_cast<off_t>(block.size())));
        const ssize_t n = ::pread(fd, block.data(), want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = block[static_cast<size_t>(i)];
            if (c == '\n' && before != '\r')
                return false;
            before = c;
        }
        at += n;
    }
    return size == 0 || before == '\n';
}

// Reads `fd` to its end and hands its lines to `sink` in blocks, each line ended by CR LF: a line ended by
// LF alone, or not ended at all, gets CR LF. False on a read error or when the sink fails.
template <typename Sink> bool streamLines(int fd, Sink&& sink, uint64_t& bytesRead) {
    std::vector<char> in(kBlock);
    std::string out;
    out.reserve(kBlock + kBlock / 2);
    bool pendingCr = false;
    bool midLine = false;
    for (;;) {
        const ssize_t n = readSome(fd, in.data(), in.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytesRead += static_cast<uint64_t>(n);
        for (ssize_t i = 0; i < n; ++i) {
            const char c = in[static_cast<size_t>(i)];
            if (pendingCr) {
                pendingCr = false;
                if (c == '\n') {
                    out += kLineEnd;
                    midLine = false;
                    continue;
                }
                out += '\r'; // a CR inside a line stays as it is
                midLine = true;
            }
            if (c == '\r') {
                pendingCr = true;
            } else if (c == '\n') {
                out += kLineEnd;
                midLine = false;
            } else {
                out += c;
                midLine = true;
            }
        }
        if (!sink(std::string_view(out)))
            return false;
        out.clear();
    }
    if (pendingCr || midLine)
        out += kLineEnd;
    return out.empty() || sink(std::string_view(out));
}

// Hands the run log's lines [from, upTo) to `sink` in blocks, each line ended by CR LF. The run log's lines
// are escaped already; escaping again changes nothing and keeps a line from ever breaking in two.
template <typename Sink> bool streamRunLines(const RunLog& log, size_t from, size_t upTo, Sink&& sink) {
    std::string out;
    for (size_t i = from; i < upTo; ++i) {
        out += escapeLogText(log.lines()[i]);
        out += kLineEnd;
        if (out.size() >= kBlock) {
            if (!sink(std::string_view(out)))
                return false;
            out.clear();
        }
    }
    return out.empty() || sink(std::string_view(out));
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::string dailyLogsFolder(const Context& ctx) {
    return dataFolderFile(ctx, text::kDailyLogsFolder);
}

std::string dayLogPath(const Context& ctx, const QDate& date) {
    return dailyLogsFolder(ctx) + "/" + date.toString(QStringLiteral("yyyyMMdd")).toStdString() + text::kDailyLogSuffix;
}

bool isDayLogName(const std::string& name) {
    constexpr size_t kDigits = 8; // yyyyMMdd
    const std::string_view suffix = text::kDailyLogSuffix;
    return name.size() == kDigits + suffix.size() && name.ends_with(suffix) &&
           std::all_of(name.begin(), name.begin() + kDigits, [](char c) { return c >= '0' && c <= '9'; });
}

int openLogFile(const std::string& path) {
    const int fd = openDayFile(path, O_RDONLY);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool appendLogFile(const std::string& path, std::string& out) {
    const UniqueFd in(openLogFile(path));
    if (in.get() < 0)
        return false;
    const size_t start = out.size();
    uint64_t bytesRead = 0;
    const bool ok = streamLines(
        in.get(),
        [&](std::string_view block) {
            out.append(block);
            return true;
        },
        bytesRead);
    if (!ok) {
        // Keep only the whole lines read before the failure.
        const size_t end = out.rfind(kLineEnd);
        out.resize(end == std::string::npos || end < start ? start : end + 2);
    }
    return true;
}

void DayLog::LoadTodaysLog(std::string& dayBuffer) {
    if (ctx_.paths.DataFolder.empty())
        return;
    LogFilePath = dayLogPath(ctx_, ctx_.services.clock.now().date());
    appendLogFile(LogFilePath, dayBuffer);
}

void DayLog::writetofile() {
    if (ctx_.paths.DataFolder.empty())
        return;
    errno = 0;
    if (bringUpToDate()) {
        if (failure_) {
            // The log can be written again: say what kept it from being written, then write that too.
            const Failure failure = *failure_;
            failure_.reset();
            logLine(ctx_, text::kDayLogFailedSince + generalDateTime(failure.since).toStdString() + ": " +
                              failure.path + ": " + failure.reason);
            writetofile();
        }
        return;
    }
    if (failure_)
        return; // the first failure has been shown already
    failure_ = Failure{ctx_.services.clock.now(), shownPath(ctx_, LogFilePath),
                       errno ? systemErrorText(errno) : std::string(text::kDayLogNotAFile)};
    const std::string shown = failureText();
    showStatus(ctx_, StatusDisplay::Panel1, shown);
    if (journal_) {
        std::fprintf(journal_, "%s\n", escapeLogText(shown).c_str());
        std::fflush(journal_);
    }
}

std::string DayLog::failureText() const {
    if (!failure_)
        return {};
    return text::kDayLogNotWritten + failure_->path + ": " + failure_->reason + text::kDayLogLinesKept;
}

void DayLog::reportUnwritten() {
    if (!failure_ || !journal_)
        return;
    const auto state = files_.find(LogFilePath);
    const size_t from = state == files_.end() ? 0 : state->second.linesWritten;
    const RunLog& log = ctx_.runLog;
    if (from >= log.size())
        return;
    const std::string header =
        text::kDayLogNotWritten + failure_->path + ": " + failure_->reason + text::kDayLogUnwrittenFollow;
    std::fprintf(journal_, "%s\n", escapeLogText(header).c_str());
    for (size_t i = from; i < log.size(); ++i)
        std::fprintf(journal_, "%s\n", escapeLogText(log.lines()[i]).c_str());
    std::fflush(journal_);
}

bool DayLog::bringUpToDate() {
    const std::string path = dayLogPath(ctx_, ctx_.services.clock.now().date());
    LogFilePath = path;
    // The folder is made again when it has gone (one level); when it cannot be, errno says why.
    if (::mkdir(dailyLogsFolder(ctx_).c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    errno = 0;
    FileState& state = files_[path];
    const size_t total = ctx_.runLog.size();

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT && rewrite(path, state, total); // a missing file gets every line of the run
    if (state.linesWritten >= total)
        return true; // the file already holds every line of the run
    // A file this run has not written yet is appended to too, where every line of it ends in CR LF.
    const bool unchanged = state.known && S_ISREG(st.st_mode) && st.st_dev == state.dev && st.st_ino == state.ino &&
                           st.st_size == state.size && sameTime(st.st_mtim, state.mtime);
    if ((unchanged || !state.known) && append(path, state, total))
        return true;
    errno = 0;
    return rewrite(path, state, total);
}

bool DayLog::append(const std::string& path, FileState& state, size_t upTo) {
    const UniqueFd out(openDayFile(path, O_RDWR | O_APPEND));
    struct stat st {};
    if (out.get() < 0 || ::fstat(out.get(), &st) != 0 || !isPrivateOwn(st))
        return false;
    // Check the file that is open, not just the name: it must still be the one this run last wrote, or, on
    // this run's first write, hold only lines ended by CR LF, so the appended lines give the bytes a rewrite
    // would. A file that changes while it is checked is left to the rewrite.
    if (state.known ? st.st_dev != state.dev || st.st_ino != state.ino || st.st_size != state.size ||
                          !sameTime(st.st_mtim, state.mtime)
                    : !holdsOnlyWholeLines(out.get(), st.st_size))
        return false;
    const off_t before = st.st_size;
    if (!state.known) {
        struct stat checked {};
        if (::fstat(out.get(), &checked) != 0 || checked.st_size != before || !sameTime(checked.st_mtim, st.st_mtim))
            return false;
    }
    const bool ok = streamRunLines(ctx_.runLog, state.linesWritten, upTo, [&](std::string_view block) {
        return writeAll(out.get(), block.data(), block.size());
    });
    if (!ok) {
        // Leave no partial line behind; the lines stay pending.
        if (::ftruncate(out.get(), before) != 0)
            state.known = false;
        return false;
    }
    if (::fstat(out.get(), &st) != 0) {
        state.known = false;
        return false;
    }
    state.linesWritten = upTo;
    state.known = true;
    state.dev = st.st_dev;
    state.ino = st.st_ino;
    state.size = st.st_size;
    state.mtime = st.st_mtim;
    return true;
}

bool DayLog::rewrite(const std::string& path, FileState& state, size_t upTo) {
    const UniqueFd in(openDayFile(path, O_RDONLY));
    if (in.get() < 0 && errno != ENOENT)
        return false; // there is something we cannot read: keep it
    size_t from = state.linesWritten;
    struct stat st {};
    if (in.get() >= 0) {
        if (::fstat(in.get(), &st) != 0 || !isWritableRegular(st))
            return false;
    } else {
        from = 0; // a missing file gets every line of the run
    }

    AtomicFile out;
    if (!out.open(path, kDayLogMode))
        return false;
    const auto write = [&](std::string_view block) { return out.write(block); };
    if (in.get() >= 0) {
        uint64_t bytesRead = 0;
        if (!streamLines(in.get(), write, bytesRead))
            return false;
        // A file that grew while it was copied would lose its new end: leave it for the next write.
        if (::fstat(in.get(), &st) != 0 || static_cast<uint64_t>(st.st_size) != bytesRead)
            return false;
    }
    if (!streamRunLines(ctx_.runLog, from, upTo, write))
        return false;
    if (::fstat(out.fd(), &st) != 0 || !out.commit())
        return false;
    state.linesWritten = upTo;
    state.known = true;
    state.dev = st.st_dev;
    state.ino = st.st_ino;
    state.size = st.st_size;
    state.mtime = st.st_mtim;
    return true;
}

} // namespace orvex
