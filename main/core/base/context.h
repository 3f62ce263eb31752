#pragma once
// The program's process-wide state and the services it reaches the outside world through.
// One Context lives for the whole run; tests make their own with fakes.
// The program's own procedures and variables keep the names they have always had (CurrentPassword,
// writetofile); what was added around them here (services, dataFolderFd, unreadableSettingsKept) is named
// lowerCamelCase.

#include "core/base/runlog.h"
#include "core/base/settings.h"

#include <string>

namespace orvex {

class MessageBoxes;
class Clock;
class Environment;
class SystemInfo;
class ProcessLauncher;

// The two displays a status text can go to: the main status label and panel 1 of the status bar.
class StatusView {
public:
    virtual ~StatusView() = default;
    virtual void setLabel2(const std::string& text) = 0;
    virtual std::string label2() const = 0;
    virtual void setPanel1(const std::string& text) = 0;
    virtual std::string panel1() const = 0;
};

// The day's activity log file on disk.
class LogWriter {
public:
    virtual ~LogWriter() = default;
    // Brings the file up to date with the run log.
    virtual void writetofile() = 0;
    // Appends the lines of the file, each followed by CR LF, to `dayBuffer`.
    virtual void LoadTodaysLog(std::string& dayBuffer) = 0;
    // While the file cannot be written: what keeps it from being written, as panel 1 shows it; otherwise
    // empty.
    virtual std::string failureText() const { return {}; }
};

struct Context {
    Context(MessageBoxes& boxes, Clock& clock, Environment& env, SystemInfo& sysInfo, ProcessLauncher& launcher)
        : services{boxes, clock, env, sysInfo, launcher} {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // What the program reaches the outside world through.
    struct Services {
        MessageBoxes& boxes;
        Clock& clock;
        Environment& env;
        SystemInfo& sysInfo;
        ProcessLauncher& launcher;
        StatusView* view = nullptr;     // null: status texts are only logged
        LogWriter* logWriter = nullptr; // null: nothing is written to disk
    };

    // The names the program goes by, and the system's name for itself.
    struct Names {
        std::string OSShortName;
        std::string AppTitle;
    };

    // The files and folders derived from the environment.
    struct Paths {
        std::string ConfigPath;
        std::string DataFolder;
        // The data folder, held open once it was checked (-1: not held); see dataFolderAccessPath().
        int dataFolderFd = -1;
        std::string LogFolder;
        std::string ProgramFilesFolder;
        std::string AllUsersDataFolder;
        // The user's documents folder, as MainUtilities::GetPersonalFolder sets it; empty until that runs. An
        // empty folder field shows it, and the folder picker starts in it when its field is empty.
        std::string PersonalFolder;
    };

    // Process-wide flags.
    struct Flags {
        bool FormLoading = false;
        bool Busy = false;
        bool EndRequested = false;
        bool InPass = false;
        bool PassRunning = false;
        bool StopRequested = false;
        bool OnePass = false;
        bool ContinuousStart = false;
        bool RejectFlag = false;
        // A settings file that did not read whole was kept aside this run before the record was written over
        // it.
        bool unreadableSettingsKept = false;
    };

    Services services;
    Names names;
    Paths paths;
    Flags flags;

    // The settings record.
    Settings settings;

    // Run log and status line
    RunLog runLog;
    std::string StatusText;

    // The active password, cached; empty when none is known.
    std::string CurrentPassword;

    // Rewrites the day's log file unless logging is off.
    void writeLogUnlessOff() {
        if (!settings.LoggingOff && services.logWriter)
            services.logWriter->writetofile();
    }
};

} // namespace orvex
