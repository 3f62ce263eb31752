#pragma once
// The scan pass: each tick of the scan timer lists the source folder, hands every file to the
// encryption step, moves a rejected file into the reject folder, counts what it handled and reports
// every step on the main window and in the run log. Also the two buttons "Manual Start" and
// "Manual Stop", the mode display and the members that pause and resume the scan timer.
//
// Everything runs on the window thread. Between files the pass lets pending window events run, so a
// button, a menu or another timer may call back into this object in the middle of a pass; the flags
// in Context (InPass, PassRunning, StopRequested, OnePass, ContinuousStart) keep the pass from running
// twice at once and let a stop take effect at the next file.

#include "core/files/encryptstep.h"
#include "core/scan/mainview.h"
#include "core/scan/scantimer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

struct Context;
class ArclabFileIOSystemToolbox;

class ScanPass {
public:
    // `view` is the main window (ctx.services.view is set to it when empty); `toolbox` is the main window's
    // file-I/O control. Both must outlive this object.
    ScanPass(Context& ctx, MainView& view, ArclabFileIOSystemToolbox& toolbox);
    ScanPass(const ScanPass&) = delete;
    ScanPass& operator=(const ScanPass&) = delete;

    // Replaces the lookup of the active password into ctx.CurrentPassword. The main window's lookup
    // loads the hidden password window, calls its FindCurrentPassword and unloads it when it is still
    // loaded; the pass sets and clears FormLoading around it. Without one, the pass reads the password
    // database in the data folder directly.
    void setFindCurrentPassword(std::function<void()> find) { findCurrentPassword_ = std::move(find); }

    // The scan timer `timRun`; its tick runs timRun_Timer.
    ScanTimer& timRun() { return timRun_; }

    // Runs one pass. The argument is not used.
    void timRun_Timer(int32_t Milliseconds = 0);

    // "Manual Start": asks whether to run one full pass only, then runs the pass.
    void cmdStartDir_Click();
    // "Manual Stop": during the file loop, stops the pass after the file in hand; otherwise switches
    // the scan timer off.
    void cmdStopDir_Click();

    // The mode display: `lblMode` and the visibility of the two buttons.
    void tmchkTimer_Timer();

    // Switch the scan timer off / on and refresh the mode display (the weekly-delete dialog).
    void TurnOffTimRun();
    void TurnOnTimRun();

    // Makes the file writable for its owner when the file-I/O control's check passes; returns the check.
    bool ClearFileAttributes(const std::string& path);
    // The same for a file reached through its open folder.
    bool ClearFileAttributesAt(const FileInFolder& file);

    // True from start-up until the first pass; the start-up code sets it.
    bool FirstTick = false;
    // Listed files this run has passed through without rejecting them.
    int32_t TotalProcessThisSession = 0;
    // The listing of the last pass: entry i is the i-th listed path once the loop reached it; entry 0
    // stays empty.
    std::vector<std::string> FileList;

private:
    enum class Ending { Normal, Stopped, FoldersMissing };

    void StopProcess();
    void FindCurrentPassword();
    // From the pass proper to the end of the file loop. Sets how the pass ends; false when it is to be
    // abandoned because the program is exiting.
    bool passProper(Ending& ending);
    // One file of the loop; false when the pass must end now.
    bool processFile(int32_t i);
    // Moves the file `path`, reached as `file`, into the reject folder, when it is still there.
    void rejectFile(const std::string& path, const FileInFolder& file);
    // One log line naming the files of this pass that were left because they are still being written.
    void logFilesStillBeingWritten();
    // Inside a catch block: logs the file's failure with what the exception says and reports the file as not
    // encrypted.
    void fileFailed(const std::string& path);
    Ending endingFromFlags() const;
    void finish(Ending ending);
    void abandon();
    std::string timeText() const;

    Context& ctx_;
    MainView& view_;
    ArclabFileIOSystemToolbox& toolbox_;
    ScanTimer timRun_;
    std::function<void()> findCurrentPassword_;
    std::vector<std::string> stillBeingWritten_; // this pass's files left for a later one
    OutputsThisPass outputsThisPass_;            // never replaced within the pass
};

} // namespace orvex
