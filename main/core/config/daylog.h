#pragma once
// The daily activity log: "<DataFolder>/Daily Activity Logs/<yyyyMMdd> Activity.Log", one log line per text
// line, every line ended by CR LF.
//
// After each write the day's file holds what it held before this run first wrote to it, followed by every
// line of the run log, each once. A run that passes midnight gives the new day's file all of the run's
// lines. A day file that has gone missing (its folder deleted, say) is written again with all of them.
//
// Cost: while the file is exactly as this run last left it (same file, size and modification time), or, on
// this run's first write, holds only lines ended by CR LF (read through once to tell), the new lines are
// appended, which gives the same bytes as rewriting it. Otherwise the file is rewritten atomically: its current content
// streamed (line ends made CR LF), then the lines it lacks. Lines are appended only to the user's own file of mode
// 0600; any other file at the day log's name is rewritten, and the day log is always the user's, mode 0600. When the
// folder or the file cannot be read or written, nothing is replaced and the lines wait for the next write.

#include "core/base/context.h"

#include <QDate>
#include <QDateTime>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace orvex {

// "<DataFolder>/Daily Activity Logs"
std::string dailyLogsFolder(const Context& ctx);

// The day's log file for a date: "<DataFolder>/Daily Activity Logs/<yyyyMMdd> Activity.Log".
std::string dayLogPath(const Context& ctx, const QDate& date);

// True when `name` is the name of a day log: eight digits, then " Activity.Log".
bool isDayLogName(const std::string& name);

// Opens a log file for reading: a regular file, reached without following a link and without blocking on
// anything else. The open descriptor, or -1 when the file cannot be opened or is not a regular file.
int openLogFile(const std::string& path);

// Appends a log file's lines to `out`, each ended by CR LF; after a read failure only the whole lines read
// before it. False when the file cannot be opened or is not a regular file (links are not followed).
bool appendLogFile(const std::string& path, std::string& out);

class DayLog final : public LogWriter {
public:
    // `journal` is where a failure is also told, and where the lines that could not be written go at exit:
    // standard error, which the desktop session keeps in its journal.
    explicit DayLog(Context& ctx, std::FILE* journal = stderr) : ctx_(ctx), journal_(journal) {}

    // Brings today's file up to date with the run log. Never throws; a failed write leaves the file as it
    // was and retries the same lines next time. The first failure is shown in panel 1 and told on the
    // journal; once the file can be written again, a log line says since when and why it could not be.
    void writetofile() override;

    // Panel 1's text for the failure while the file cannot be written; empty once it can.
    std::string failureText() const override;

    // At exit: when the last write failed, tells the journal why and hands it the run's lines that today's
    // file lacks, one a line, so that none is lost.
    void reportUnwritten();

    // Appends the lines of today's file, each followed by CR LF, to `dayBuffer`. A missing or unreadable
    // file adds nothing more than the whole lines read before the failure.
    void LoadTodaysLog(std::string& dayBuffer) override;

    // The path of the day's file, set by every read and write.
    std::string LogFilePath;

private:
    // What this run knows of one day's file.
    struct FileState {
        size_t linesWritten = 0; // run-log lines the file holds
        bool known = false;      // the fields below describe the file as this run last left it
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
    };

    // A write that failed, kept until the file can be written again.
    struct Failure {
        QDateTime since;
        std::string path;
        std::string reason;
    };

    // Writes the run log's new lines into today's file; false (errno saying why, when it can) on failure.
    bool bringUpToDate();
    bool append(const std::string& path, FileState& state, size_t upTo);
    bool rewrite(const std::string& path, FileState& state, size_t upTo);

    Context& ctx_;
    std::FILE* journal_;
    std::map<std::string, FileState> files_;
    std::optional<Failure> failure_;
};

} // namespace orvex
