/*
 * Implements MainUtilities, which reaches the main window only through UtilityView and reaches
 * settings, logs, clock and message boxes through the shared Context. The conversion wait only
 * reads nPercent, ErrorCode and flgConvert, so it ends through them only when code run during
 * processEvents sets them, for example through SetConversionProgress; otherwise only the time-out,
 * which applies while nPercent is 0, ends it. File operations test paths with stat or lstat,
 * search numbered names on collision, and hand the work to copyReplace or moveNoReplace.
 */
#include "core/options/utilities.h"

#include "core/base/context.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/config/settingsfile.h"
#include "core/options/optiontexts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messageboxes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

void MainUtilities::WaitForConversion(const std::string& fileName) {
    // Reset first so a 100 left from an earlier conversion does not end this wait at once.
    nPercent = 0;
    const QDateTime start = ctx_.services.clock.now();
    // Wakes the wait now and then so the time-out is seen when nothing else happens.
    QTimer wake;
    wake.start(kConversionWakeMs);
    for (;;) {
        // Pending events run before the state is read, so a report that arrived meanwhile is seen
        // this round.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (nPercent == 100) {
            view_.setProgressConvert(0);
            view_.countProcessedFile();
            return;
        }
        // A stopped conversion ends the wait without counting the file or logging anything.
        if (flgConvert == 0)
            return;
        if (ErrorCode != 0) {
            statusLine(ctx_, StatusDisplay::Label2, text::kConversionErrorPrefix + std::to_string(ErrorCode));
            // Cleared so the next wait, which does not reset ErrorCode, does not stop on this same
            // error.
            ErrorCode = 0;
            logLine(ctx_, text::kFileNotCreated + fileName);
            BIGERROR = true;
            return;
        }
        view_.setProgressConvert(nPercent);
        // Only a conversion still at 0 % times out: started at 10:00:00 and still 0 at 10:00:46,
        // secsTo gives 46 > 45.
        if (nPercent == 0 && start.secsTo(ctx_.services.clock.now()) > kConversionTimeoutSecs) {
            const std::string message = text::kConversionTimeOut + fileName;
            statusLine(ctx_, StatusDisplay::Label2, message);
            ErrorCode = 0;
            logLine(ctx_, message);
            BIGERROR = true;
            return;
        }
        // Sleep until the next event (the conversion's report, or the wake-up timer).
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

namespace {

// lstat, so a symbolic link to a file does not count as a regular file.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existsAt(const std::string& path) {
    struct stat st {};
    // lstat counts a dangling link as existing, so freeName never picks its name.
    return ::lstat(path.c_str(), &st) == 0;
}

// "<name> (2)<ext>", "<name> (3)<ext>", ... the first that is free; empty when none is.
std::string freeName(const std::string& path) {
    // For "/a/b.txt": folder "/a", stem "b", ext ".txt", first candidate "/a/b (2).txt"; a bare
    // "b.txt" gives "b (2).txt". The search gives up after n = 9999.
    const fs::path p(path);
    const std::string folder = p.parent_path().string();
    const std::string stem = p.stem().string();
    const std::string ext = p.extension().string();
    for (int n = 2; n < 10000; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
        candidate = folder.empty() ? candidate : folder + "/" + candidate;
        if (!existsAt(candidate))
            return candidate;
    }
    return {};
}

} // namespace

void MainUtilities::ShellFileOperation(const std::string& source, const std::string& target,
                                       const std::string& operation, bool /*showProgress*/, bool noConfirmation,
                                       bool renameOnCollision, bool noConfirmMkdir, bool /*filesOnly*/) {
    const bool copy = operation == text::kShellCopy;
    const bool move = operation == text::kShellMove || operation == text::kShellRename;
    const bool remove = operation == text::kShellDelete;
    view_.setBusyPointer(true);
    bool ok = false;
    // An unknown operation or a source that is not a regular file leaves ok false, so no message
    // is shown.
    if ((copy || move || remove) && isRegularFile(source)) {
        if (remove) {
            ok = ::unlink(source.c_str()) == 0;
        } else {
            std::string to = target;
            if (isFolder(to)) {
                to += '/';
                to += GetFileNameFromPath(source);
            } else if (noConfirmMkdir && operation != text::kShellRename) {
                const std::string folder = fs::path(to).parent_path().string();
                if (!folder.empty())
                    CreateFolderIfMissing(folder);
            }
            // Without renameOnCollision an existing target stays: a copy then needs
            // noConfirmation, and a move is left to moveNoReplace.
            if (existsAt(to) && renameOnCollision)
                to = freeName(to);
            // Empty only when freeName found no free number.
            if (to.empty())
                ok = false;
            else if (copy)
                ok = (noConfirmation || !existsAt(to)) && copyReplace(source, to);
            else
                ok = moveNoReplace(source, to);
        }
    }
    // No step above returns early, so the pointer is always restored before the message.
    view_.setBusyPointer(false);
    if (ok)
        ctx_.services.boxes.show(
            {text::kOperationComplete, text::kFileOperationsTitle, Buttons::Ok, Answer::Ok, Icon::Information});
}

void MainUtilities::DisableTimRun() {
    view_.setScanTimerEnabled(false);
}

void MainUtilities::GetPersonalFolder() {
    // Qt gives an empty string when it cannot determine a documents location.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        ctx_.services.boxes.show({text::kFolderNotValidOnOs, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
        return;
    }
    // encodeName gives the local 8-bit file name encoding that stat takes.
    const QByteArray path = QFile::encodeName(documents);
    if (isFolder(path.toStdString()))
        ctx_.paths.PersonalFolder = path.toStdString();
}

void MainUtilities::MinimizeWindow() {
    view_.minimizeWindow();
}

void MainUtilities::ResetPassState() {
    // The timer is switched on afterwards even if it was off before the call.
    view_.setScanTimerEnabled(false);
    SaveConfig(ctx_);
    view_.setScanTimerEnabled(true);
    ctx_.flags.InPass = false;
}

void MainUtilities::CallStoredObject() {
    if (storedObject)
        storedObject();
}

void MainUtilities::ENDMe() {
    SaveConfig(ctx_);
    if (endProgram)
        endProgram();
    else
        QCoreApplication::exit(0);
}

void MainUtilities::ProcessDir(const std::string& DirName) {
    if (!isFolder(DirName))
        return;
    std::error_code ec;
    size_t files = 0;
    // An error opening or advancing the iterator ends the walk of this folder silently; subfolders
    // already entered are walked in full.
    for (fs::directory_iterator it(DirName, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // symlink_status does not follow links, so linked folders are never entered; a failed
        // lookup gives a type that matches neither branch.
        const auto type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory)
            ProcessDir(it->path().string());
        else if (type == fs::file_type::regular)
            ++files;
    }
    (void)files; // the folder's files are counted and not used
}

std::array<std::string, 3> MainUtilities::elapsedTimeTexts(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    // 3725 s gives 1, 2, 5, shown as "01", "02", "05"; hours have no cap, so 360000 s gives "100".
    const int64_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    std::array<std::string, 3> texts;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] < 10)
            texts[i] = '0';
        texts[i] += std::to_string(parts[i]);
    }
    return texts;
}

void MainUtilities::FormatElapsedTime() const {
    // Seconds since midnight, so a span across midnight gives a negative difference, which
    // elapsedTimeTexts shows as zero.
    const int64_t now = ctx_.services.clock.now().time().msecsSinceStartOfDay() / 1000;
    (void)elapsedTimeTexts(now - StartTime);
}

bool MainUtilities::CheckForTempFiles(const std::string& WhatFile) {
    bool present = false;
    // No delay between checks, so the hundred tries run back to back.
    for (int i = 0; i < 100; ++i) {
        present = IsFilePresent(WhatFile);
        if (!present)
            break;
    }
    return present;
}

} // namespace orvex
