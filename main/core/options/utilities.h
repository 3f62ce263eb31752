#pragma once
// Utility procedures of the main window that no command, event or timer of the program invokes:
// a wait for a file conversion done elsewhere, one file operation, the user's documents folder, a few
// window and timer shortcuts, a folder walk and a check for a file that should go away.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

struct Context;

// What the procedures need of the main window.
class UtilityView {
public:
    virtual ~UtilityView() = default;
    // The progress bar `ProgressConvert`, 0 to 100.
    virtual void setProgressConvert(int percent) = 0;
    // TotalProcessThisSession goes up by one and `lblCurNumFilesProcessed` shows it.
    virtual void countProcessedFile() = 0;
    // The scan timer's `Enabled`.
    virtual void setScanTimerEnabled(bool on) = 0;
    // The window's state becomes minimised.
    virtual void minimizeWindow() = 0;
    // The hourglass pointer while a file operation runs.
    virtual void setBusyPointer(bool busy) = 0;
};

class MainUtilities {
public:
    // How long a conversion may go without reporting any progress.
    static constexpr int kConversionTimeoutSecs = 45;
    // How often the conversion wait looks at the clock while nothing else happens.
    static constexpr int kConversionWakeMs = 100;

    MainUtilities(Context& ctx, UtilityView& view) : ctx_(ctx), view_(view) {}

    // The state of a conversion done elsewhere.
    int32_t nPercent = 0;   // progress in percent; 100 is done
    int32_t ErrorCode = 0;  // 0 is no error
    int16_t flgConvert = 0; // 0 is no conversion running
    bool BIGERROR = false;  // a conversion failed or timed out

    void SetConversionError(int32_t value) { ErrorCode = value; }
    void SetConversionProgress(int32_t value) { nPercent = value; }

    // Waits, letting window events run, until the conversion reports 100 % (the file is counted), stops
    // running, reports an error, or reports no progress for 45 seconds (the last two are logged and set
    // BIGERROR). The wait sleeps in the event loop; it never spins.
    void WaitForConversion(const std::string& fileName);

    // One file operation: "COPY", "MOVE", "RENAME" or "DELETE" (any other name does nothing). Copies
    // replace their target atomically, moves and renames never replace one; a target that is a folder
    // receives the file under its own name. `noConfirmation` lets a copy replace an existing file;
    // `renameOnCollision` gives the copy or move a free name "<name> (2)<ext>", ... instead;
    // `noConfirmMkdir` creates a missing target folder (one level). Only regular files are handled, and
    // there is no progress display to silence. Success says "Operation Complete"; a failure says nothing.
    void ShellFileOperation(const std::string& source, const std::string& target, const std::string& operation,
                            bool showProgress, bool noConfirmation, bool renameOnCollision, bool noConfirmMkdir,
                            bool filesOnly);

    void DisableTimRun();

    // PersonalFolder := the user's documents folder when it exists; nothing when it does not; a message
    // when the system names none.
    void GetPersonalFolder();

    void MinimizeWindow();

    // Scan timer off, settings saved, scan timer on, InPass cleared.
    void ResetPassState();

    // Calls the stored object's member, when an object has been stored (nothing stores one).
    void CallStoredObject();
    std::function<void()> storedObject;

    // Saves the settings and ends the program at once, without the exit steps.
    void ENDMe();
    // What ends the program; without one, the application's event loop is told to end.
    std::function<void()> endProgram;

    // Walks the folder tree depth first (symbolic links are not followed) and does nothing with its files.
    static void ProcessDir(const std::string& DirName);

    // Hours, minutes and seconds of an elapsed time as two-digit texts (negative counts as 0).
    static std::array<std::string, 3> elapsedTimeTexts(int64_t seconds);
    // Computes the time elapsed since the start time (which nothing sets) as texts and keeps none.
    void FormatElapsedTime() const;
    int32_t StartTime = 0;

    // Checks up to 100 times in a row whether the file is there, stopping once it is gone; true when it
    // is still there.
    static bool CheckForTempFiles(const std::string& WhatFile);

private:
    Context& ctx_;
    UtilityView& view_;
};

} // namespace orvex
