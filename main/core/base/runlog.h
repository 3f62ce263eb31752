#pragma once
// The run log: every line logged during this run, in order, and the status-line convention that feeds it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvex {

struct Context;

class RunLog {
public:
    using Listener = std::function<void(const std::string& line)>;

    void append(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    size_t size() const { return lines_.size(); }

    // Listeners see every line appended after they subscribe (the text boxes that show the log).
    int subscribe(Listener listener);
    void unsubscribe(int id);

private:
    std::vector<std::string> lines_;
    std::map<int, Listener> listeners_;
    int nextId_ = 1;
};

// Where a status text is shown before it is logged.
enum class StatusDisplay { Label2, Panel1, None };

// Makes a text safe as one log line: control characters and bytes that are not UTF-8 become \xNN,
// so a file name cannot forge or break a line.
std::string escapeLogText(const std::string& text);

// Appends one line (escaped) to the run log.
void AddToDebugLog(Context& ctx, const std::string& line);

// Logs "<general date-time> <text>" with no display.
void logLine(Context& ctx, const std::string& text);

// Inside a catch block: logs `prefix` followed by what the exception being handled says (nothing more for
// an exception that is no std::exception).
void logCurrentException(Context& ctx, const std::string& prefix);

// The status-line convention: show `text` in the display (escaped), read it back into StatusText, log it,
// and empty StatusText.
void statusLine(Context& ctx, StatusDisplay where, const std::string& text);

// Logs what a display holds now (reading it back into StatusText), without changing it.
void statusLogCurrent(Context& ctx, StatusDisplay where);

// Shows a text in a display without logging it, escaped as a log line is (so the display, and a line read
// back from it, show a name that is not UTF-8 as the log does).
void showStatus(Context& ctx, StatusDisplay where, const std::string& text);

// While the day's log cannot be written (and logging is on), shows why in panel 1 again, without logging it.
void showLogFailure(Context& ctx);

} // namespace orvex
