/*
 * Drives the scan pass from the run timer. timRun_Timer makes the opening checks (start-up
 * setting, folder settings, active password), then passProper checks the folders and lists the
 * files, and processFile encrypts them one at a time while window events run between files. Flags
 * in ctx_.flags carry state between these calls and the button handlers: StopRequested and OnePass
 * end the loop, InPass keeps a second pass from starting inside a running one, and PassRunning
 * drives the mode label. Every pass ends in finish or abandon, which empty the key pool and reset
 * the flags.
 */
#include "core/scan/scanpass.h"

#include "core/base/context.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/files/filetexts.h"
#include "core/passwords/passwordtexts.h"
#include "core/scan/scantexts.h"
#include "core/scan/workingfolders.h"
#include "platform/clock.h"
#include "platform/messageboxes.h"

#include "core/config/settingsfile.h"
#include "core/files/encryptstep.h"
#include "core/files/keypool.h"
#include "core/files/toolbox.h"
#include "core/passwords/passwordstore.h"
#include "platform/files.h"
#include "platform/folderfd.h"

#include <QDateTime>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace orvex {

namespace {

// Each byte goes through unsigned char before toupper, so bytes above 127 are never passed as
// negative values; used to compare extensions without regard to case.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// This view is registered as the context's view only when none is set yet. Each tick of the run
// timer calls timRun_Timer with the timer's own interval.
ScanPass::ScanPass(Context& ctx, MainView& view, ArclabFileIOSystemToolbox& toolbox)
    : ctx_(ctx), view_(view), toolbox_(toolbox) {
    if (!ctx_.services.view)
        ctx_.services.view = &view_;
    timRun_.setOnTick([this] { timRun_Timer(timRun_.interval()); });
}

std::string ScanPass::timeText() const {
    return longTime(ctx_.services.clock.now()).toStdString();
}

void ScanPass::timRun_Timer(int32_t /*Milliseconds*/) {
    const Settings& s = ctx_.settings;

    // Opening checks. They run even when a pass is already in progress further down the call stack.
    if (ctx_.flags.ContinuousStart) {
        // A continuous start (the No answer in cmdStartDir_Click) clears any earlier stop and
        // one-pass request.
        ctx_.flags.ContinuousStart = false;
        ctx_.flags.StopRequested = false;
        ctx_.flags.OnePass = false;
    }
    // On the first tick with RunAtStartup off, the timer is stopped and StopRequested is set, so
    // endingFromFlags picks Stopped and finish shows the user-stopped status without scanning.
    if (FirstTick) {
        FirstTick = false;
        if (!s.RunAtStartup) {
            timRun_.setEnabled(false);
            tmchkTimer_Timer();
            ctx_.flags.StopRequested = true;
            finish(endingFromFlags());
            return;
        }
    }
    // From here on neither the first-tick nor the continuous-start mark applies; both are cleared
    // on every tick that gets this far.
    ctx_.flags.ContinuousStart = false;
    FirstTick = false;
    tmchkTimer_Timer();

    if (!s.allFoldersSet()) {
        view_.setWindowStateNormal();
        showStatus(ctx_, StatusDisplay::Label2, text::kFolderParametersMissing);
        timRun_.setEnabled(false);
        tmchkTimer_Timer();
        return;
    }

    // Only an empty cached password starts a lookup; FormLoading is set around it and cleared on
    // both outcomes. When no password is found, the timer is stopped so no further pass runs.
    if (ctx_.CurrentPassword.empty()) {
        ctx_.flags.FormLoading = true;
        FindCurrentPassword();
        if (ctx_.CurrentPassword.empty()) {
            ctx_.services.boxes.show(
                {text::kNoActivePasswordBox, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
            showStatus(ctx_, StatusDisplay::Label2, text::kNoActivePasswordLabel);
            timRun_.setEnabled(false);
            tmchkTimer_Timer();
            ctx_.flags.FormLoading = false;
            return;
        }
        ctx_.flags.FormLoading = false;
    }

    // The timer stays off for the length of the pass and takes the interval from the settings;
    // finish enables it again only for a continuous run.
    timRun_.setEnabled(false);
    timRun_.setInterval(s.ScanInterval);

    // A pass already running further down the call stack, reached again through processEvents, is
    // left to carry on; this tick ran only the opening checks.
    if (ctx_.flags.InPass)
        return;

    // The pass proper.
    try {
        Ending ending;
        stillBeingWritten_.clear();
        outputsThisPass_.clear();
        // passProper returns false only when an exit was requested during the loop; the pass is
        // then abandoned, with no ending status, no config save and no log write.
        if (!passProper(ending)) {
            abandon();
            return;
        }
        logFilesStillBeingWritten();
        finish(ending);
    } catch (...) {
        logCurrentException(ctx_, text::kUnexpectedScanError);
        abandon();
        tmchkTimer_Timer();
    }
}

bool ScanPass::passProper(Ending& ending) {
    const Settings& s = ctx_.settings;

    view_.setLabel2Visible(true);
    view_.setCaption(text::kCaptionSearching);
    view_.mWait();
    statusLine(ctx_, StatusDisplay::Label2, text::kRunningAt + timeText());
    ctx_.flags.InPass = true;
    statusLine(ctx_, StatusDisplay::Label2, text::kPleaseWaitSearching);
    view_.repaint();

    // The ending starts as FoldersMissing, so every early return for an empty folder setting, a
    // missing folder or unusable working folders finishes with that ending.
    ending = Ending::FoldersMissing;
    if (s.SourceFolder.empty() || s.DestinationFolder.empty() || s.DoneFolder.empty())
        return true;
    if (!IsFolderPresent(s.SourceFolder)) {
        statusLine(ctx_, StatusDisplay::Label2,
                   text::kSourceFolderPrefix + s.SourceFolder + text::kSourceFolderMissingSuffix);
        view_.mOk();
        return true;
    }
    if (!IsFolderPresent(s.DestinationFolder)) {
        statusLine(ctx_, StatusDisplay::Label2,
                   text::kDestinationFolderPrefix + s.DestinationFolder + text::kDoesNotExistBypassing +
                       s.SourceFolder + text::kEventsSuffix);
        view_.mOk();
        return true;
    }
    if (!IsFolderPresent(s.DoneFolder)) {
        statusLine(ctx_, StatusDisplay::Label2,
                   text::kDoneFolderPrefix + s.DoneFolder + text::kDoesNotExistBypassing + s.SourceFolder +
                       text::kEventsSuffix);
        view_.mOk();
        return true;
    }

    if (!workingFoldersUsable(ctx_)) {
        view_.mOk();
        return true;
    }

    // From here the ending is Normal unless the loop changes it; a folder that is gone at this
    // second check ends the pass without encrypting anything.
    ending = Ending::Normal;
    if (!IsFolderPresent(s.SourceFolder) || !IsFolderPresent(s.DestinationFolder) || !IsFolderPresent(s.DoneFolder))
        return true;

    statusLine(ctx_, StatusDisplay::Label2, text::kPleaseWaitEncrypting);

    const int32_t n = toolbox_.ToolboxListFiles(s.SourceFolder, text::kListMask, s.IncludeSubfolders);
    // The list has one slot more than the count so files are indexed from 1: with n = 3 there are
    // four slots, files at 1 to 3 and slot 0 unused. A negative count gives an empty list and ends
    // the pass as Normal, with no message.
    FileList.assign(n >= 0 ? static_cast<size_t>(n) + 1 : 0, std::string());
    view_.setLblTotFileTobe(std::to_string(n));
    if (n == 0) {
        showStatus(ctx_, StatusDisplay::Panel1, text::kNoRecordsThisPass);
        showStatus(ctx_, StatusDisplay::Label2, text::kNoRecordsThisPass);
        view_.mOk();
        return true;
    }
    if (n < 0)
        return true;

    // Keys for the listed files are derived ahead, on every core, while the loop runs.
    aes::KeyPool::shared().expect(ctx_.CurrentPassword, static_cast<size_t>(n));
    // Each file starts with PassRunning set, a repaint and processEvents, so a Stop click is seen
    // between files. StopRequested then stops the timer, clears OnePass and ends the pass as
    // Stopped.
    for (int32_t i = 1; i <= n; ++i) {
        ctx_.flags.PassRunning = true;
        view_.repaint();
        view_.processEvents();
        // A real exit ran while the window's events ran: the program ends before another file is taken.
        if (ctx_.flags.EndRequested)
            return false;
        if (ctx_.flags.StopRequested) {
            ctx_.flags.OnePass = false;
            StopProcess();
            ending = endingFromFlags();
            return true;
        }
        // processFile returns false only when a rejected file ends a one-pass or stopped run.
        if (!processFile(i)) {
            ending = endingFromFlags();
            return true;
        }
    }
    ending = endingFromFlags();
    return true;
}

// A file whose extension already matches the encrypted extension (compared without case) is not
// encrypted but is still counted in TotalProcessThisSession. Files held back as still being
// written, rejected files and files that threw are not counted.
bool ScanPass::processFile(int32_t i) {
    std::string path;
    try {
        path = toolbox_.ToolboxListedFile(i);
        // The path goes into its slot first, so a file that fails later is still recorded in
        // FileList.
        FileList[static_cast<size_t>(i)] = path;

        if (upper(GetFileExtension(path)) != upper(text::kEncExtension)) {
            // Every step on the file goes through the folder the listing found it in. A folder that is no
            // longer there (renamed away, or swapped for a link) is never followed: its file is as good as
            // gone, and the steps below say so as for any file that vanished.
            const UniqueFd folder(toolbox_.ToolboxOpenListedFolder(i));
            const FileInFolder file{folder.get(), GetFileNameFromPath(path)};
            // A file still being written is left alone for a later pass: neither taken nor counted. The step
            // asks again after each answer to one of its questions.
            WritingCheck writing{[&] {
                // A folder that could not be opened gives false here, so the file is not held back
                // as being written; ClearFileAttributesAt then does nothing for it.
                return folder.get() >= 0 &&
                       toolbox_.FileStillBeingWrittenAt(file.folderFd, file.name, ctx_.services.clock.now());
            }};
            if (writing.stillBeingWritten()) {
                stillBeingWritten_.push_back(path);
                return true;
            }
            // The escaped name is shown in both the current-file and last-file labels.
            const std::string name = escapeLogText(file.name);
            view_.setLblMode(text::kScanning);
            view_.setLblCurrentProcessingFileVisible(true);
            view_.setLblCurrentProcessingFile(name);
            view_.setLblLastfileProcessed(name);

            ClearFileAttributesAt(file);
            const Settings& s = ctx_.settings;
            // EncryptFile is given copies of the password and folders rather than references into
            // ctx_, together with the pass's output list and the writing check it asks again after
            // each answer.
            EncryptFile(ctx_, path, file, std::string(ctx_.CurrentPassword), std::string(s.DestinationFolder),
                        std::string(s.DoneFolder), &outputsThisPass_, &writing);
            // The step found the file still being written: it is kept for a later pass and not
            // counted.
            if (writing.leftBeingWritten) {
                stillBeingWritten_.push_back(path);
                return true;
            }

            // A rejected file goes to the reject folder and is not counted; in a one-pass or
            // stopped run the timer is stopped and the pass ends after it.
            if (ctx_.flags.RejectFlag) {
                rejectFile(path, file);
                if (ctx_.flags.OnePass || ctx_.flags.StopRequested) {
                    StopProcess();
                    return false;
                }
                return true;
            }
        }
    } catch (...) {
        // An exception from any step is logged for this file, which is not counted; the loop goes
        // on with the next file.
        fileFailed(path);
        return true;
    }

    view_.repaint();
    ++TotalProcessThisSession;
    view_.setLblCurNumFilesProcessed(std::to_string(TotalProcessThisSession));
    return true;
}

void ScanPass::rejectFile(const std::string& path, const FileInFolder& file) {
    struct stat st {};
    // The entry is examined without following a link, and a directory is never moved. When the
    // plain name is already taken in the reject folder, a time-stamped name becomes the target,
    // and the outcome of that rename is reported.
    if (file.folderFd >= 0 && ::fstatat(file.folderFd, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(st.st_mode)) {
        const std::string& reject = ctx_.settings.RejectFolder;
        std::string target = reject + "/" + file.name;
        bool renamed = false;
        if (IsFilePresent(target)) {
            target = timeStampedPath(ctx_, reject, file.name);
            statusLine(ctx_, StatusDisplay::Panel1,
                       text::kFilePrefix + path + text::kFileExistsRenameTo + GetFileNameFromPath(target));
            renamed = moveNoReplaceFrom(file, target);
            if (!renamed)
                statusLine(ctx_, StatusDisplay::Panel1, text::kFilePrefix + path + text::kDidNotRename);
        }
        // After a rename into the reject folder the file is already there; moving it again could only fail.
        if (!renamed && !moveNoReplaceFrom(file, target)) {
            // errno is saved at once, before building and showing the status line can change it.
            const int error = errno;
            statusLine(ctx_, StatusDisplay::Panel1,
                       text::kFilePrefix + path + text::kDidNotMoveToReject + " " + systemErrorText(error));
        }
    }
    // RejectFlag is cleared and the file reported as not encrypted even when nothing was moved,
    // such as for a directory or an entry that fstatat could not read.
    ctx_.flags.RejectFlag = false;
    statusLine(ctx_, StatusDisplay::Panel1, text::kFilePrefix + path + text::kDidNotEncrypt);
    ctx_.writeLogUnlessOff();
}

// All held-back files go into one log line joined by ", " after the prefix (for two files: prefix,
// "a", ", ", "b"); the list is then cleared for the next pass.
void ScanPass::logFilesStillBeingWritten() {
    if (stillBeingWritten_.empty())
        return;
    std::string line = text::kStillBeingWritten;
    for (size_t i = 0; i < stillBeingWritten_.size(); ++i)
        line += (i ? ", " : "") + stillBeingWritten_[i];
    logLine(ctx_, line);
    stillBeingWritten_.clear();
}

void ScanPass::fileFailed(const std::string& path) {
    // RejectFlag is cleared so a reject raised before the exception does not carry over to the
    // next file.
    ctx_.flags.RejectFlag = false;
    logCurrentException(ctx_, text::kUnexpectedErrorFor + path + ": ");
    statusLine(ctx_, StatusDisplay::Panel1, text::kFilePrefix + path + text::kDidNotEncrypt);
    ctx_.writeLogUnlessOff();
}

ScanPass::Ending ScanPass::endingFromFlags() const {
    return ctx_.flags.StopRequested ? Ending::Stopped : Ending::Normal;
}

void ScanPass::finish(Ending ending) {
    // The keys derived ahead for this pass are dropped on every ending.
    aes::KeyPool::shared().empty();
    switch (ending) {
    // Normal: the timer is enabled again only for a continuous run; a one-pass run clears OnePass
    // and stays off.
    case Ending::Normal: {
        showStatus(ctx_, StatusDisplay::Panel1, text::kPausedAt + timeText());
        view_.setCaption(text::kPausedAt + timeText());
        ctx_.flags.StopRequested = false;
        ctx_.flags.InPass = false;
        if (ctx_.flags.OnePass)
            ctx_.flags.OnePass = false;
        else
            timRun_.setEnabled(true);
        statusLine(ctx_, StatusDisplay::Label2, text::kPausedAt + timeText());
        SaveConfig(ctx_);
        ctx_.writeLogUnlessOff();
        tmchkTimer_Timer();
        view_.enableModeTimer();
        ctx_.flags.PassRunning = false;
        view_.mOk();
        break;
    }
    // Stopped leaves the timer off as the stop left it, and does not refresh the mode label or
    // enable the mode timer.
    case Ending::Stopped:
        showStatus(ctx_, StatusDisplay::Panel1, text::kUserStoppedEncrypting);
        view_.setCaption(text::kCaptionDoneEncrypting);
        ctx_.flags.StopRequested = false;
        ctx_.flags.InPass = false;
        statusLine(ctx_, StatusDisplay::Label2, text::kUserStoppedEncrypting);
        SaveConfig(ctx_);
        ctx_.writeLogUnlessOff();
        ctx_.flags.PassRunning = false;
        view_.mOk();
        break;
    // FoldersMissing refreshes the mode label while the timer is still off and then disables it,
    // so no further pass starts until the user starts one.
    case Ending::FoldersMissing:
        showStatus(ctx_, StatusDisplay::Panel1, text::kFoldersMissingEnding);
        view_.setCaption(text::kCaptionProblem);
        ctx_.flags.StopRequested = false;
        ctx_.flags.InPass = false;
        statusLine(ctx_, StatusDisplay::Label2, text::kFoldersMissingEnding);
        SaveConfig(ctx_);
        ctx_.writeLogUnlessOff();
        tmchkTimer_Timer();
        view_.enableModeTimer();
        timRun_.setEnabled(false);
        ctx_.flags.PassRunning = false;
        view_.mOk();
        break;
    }
    // While the day's log cannot be written, panel 1 says so again after every pass.
    showLogFailure(ctx_);
}

// An abandoned pass only resets the flags, stops the timer and restores the pointer: no status, no
// config save, no log write.
void ScanPass::abandon() {
    aes::KeyPool::shared().empty();
    ctx_.flags.InPass = false;
    ctx_.flags.PassRunning = false;
    ctx_.flags.StopRequested = false;
    timRun_.setEnabled(false);
    view_.mOk();
}

void ScanPass::FindCurrentPassword() {
    try {
        // An injected lookup is used when one is set; otherwise a store of its own reads the
        // active password.
        if (findCurrentPassword_)
            findCurrentPassword_();
        else
            orvex::FindCurrentPassword(ctx_);
    } catch (...) {
        // A lookup that fails finds no password; the pass says so.
        ctx_.CurrentPassword.clear();
    }
}

void ScanPass::StopProcess() {
    timRun_.setEnabled(false);
    statusLine(ctx_, StatusDisplay::Label2, text::kUserStoppedProcess);
}

// Yes runs a single pass; No runs continuously, and its ContinuousStart mark makes the next tick
// clear StopRequested and OnePass. Either way the timer is enabled and the tick handler runs at
// once instead of waiting for the interval.
void ScanPass::cmdStartDir_Click() {
    if (!ctx_.settings.allFoldersSet()) {
        showStatus(ctx_, StatusDisplay::Label2, text::kFolderParametersMissing);
        return;
    }
    const Answer answer = ctx_.services.boxes.show(
        {text::kOnePassQuestion, text::kOnePassTitle, Buttons::YesNo, Answer::Yes, Icon::None});
    if (answer == Answer::Yes) {
        ctx_.flags.ContinuousStart = false;
        timRun_.setEnabled(true);
        statusLine(ctx_, StatusDisplay::Label2, text::kStartedAt + timeText());
        ctx_.flags.OnePass = true;
    } else {
        ctx_.flags.OnePass = false;
        ctx_.flags.ContinuousStart = true;
        timRun_.setEnabled(true);
        statusLine(ctx_, StatusDisplay::Label2, text::kStartedAt + timeText());
        ctx_.flags.StopRequested = false;
    }
    timRun_Timer(ctx_.settings.ScanInterval);
}

void ScanPass::cmdStopDir_Click() {
    // During a pass the click only asks for a stop, which the loop sees after its next
    // processEvents; otherwise the timer is stopped at once.
    if (ctx_.flags.PassRunning) {
        ctx_.flags.OnePass = false;
        ctx_.flags.StopRequested = true;
        return;
    }
    timRun_.setEnabled(false);
    statusLine(ctx_, StatusDisplay::Label2, text::kTimerStopped);
}

// Timer on gives "Auto"; timer off gives "Stopped" with no pass and "Running" during one. Because
// the timer is off while a pass runs, a running pass shows Running with the Stop button; Start
// shows only when both are off.
void ScanPass::tmchkTimer_Timer() {
    const bool on = timRun_.enabled();
    if (on)
        view_.setLblMode(text::kModeAuto);
    if (!ctx_.flags.PassRunning && !on)
        view_.setLblMode(text::kModeStopped);
    if (ctx_.flags.PassRunning && !on)
        view_.setLblMode(text::kModeRunning);
    const bool startVisible = !ctx_.flags.PassRunning && !on;
    view_.setCmdStartDirVisible(startVisible);
    view_.setCmdStopDirVisible(!startVisible);
}

void ScanPass::TurnOffTimRun() {
    timRun_.setEnabled(false);
    tmchkTimer_Timer();
}

void ScanPass::TurnOnTimRun() {
    timRun_.setEnabled(true);
    tmchkTimer_Timer();
}

bool ScanPass::ClearFileAttributes(const std::string& path) {
    // A plain path is taken relative to the current directory.
    return ClearFileAttributesAt({AT_FDCWD, path});
}

bool ScanPass::ClearFileAttributesAt(const FileInFolder& file) {
    // The result is the toolbox check's answer; a folder handle of -1 gives false, and the result
    // does not depend on the chmod below.
    const bool r = file.folderFd != -1 && toolbox_.ToolboxFileCheckAt(file.folderFd, file.name);
    if (r) {
        // Read-only stands for a file its owner may not write; there is no archive flag to clear.
        const UniqueFd fd(::openat(file.folderFd, file.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        // Only a regular file without the owner write bit gains it, and the other mode bits are
        // kept. O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the open from waiting on a FIFO.
        if (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::fchmod(fd.get(), (st.st_mode & 07777) | S_IWUSR);
    }
    return r;
}

} // namespace orvex
