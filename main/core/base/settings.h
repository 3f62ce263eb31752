#pragma once
// The settings record: fifteen values kept in one line of "Orvex.cfg", in this order.

#include <cstdint>
#include <string>

namespace orvex {

struct Settings {
    std::string SourceFolder;        // 1
    bool IncludeSubfolders = false;  // 2
    std::string DestinationFolder;   // 3
    std::string DoneFolder;          // 4
    bool RunNormalAtStartup = false; // 5
    int32_t ScanInterval = 0;        // 6  milliseconds: N x 65535 for N "minute(s)"
    int16_t DeleteWeekday = 0;       // 7  0 none, 1 Monday .. 7 Sunday
    int16_t DeleteHour = 0;          // 8  1..12
    int16_t DeleteMinute = 0;        // 9  0..59
    std::string DeleteAmPm;          // 10 "AM" or "PM"
    int16_t DeleteAgeDays = 0;       // 11 0 turns the weekly delete off
    bool RunAtStartup = false;       // 12
    std::string RejectFolder;        // 13
    bool OverwriteFiles = false;     // 14
    bool LoggingOff = false;         // 15

    bool operator==(const Settings&) const = default;

    bool allFoldersSet() const {
        return !SourceFolder.empty() && !DestinationFolder.empty() && !DoneFolder.empty() && !RejectFolder.empty();
    }
};

} // namespace orvex
