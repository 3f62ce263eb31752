/*
 * Runs the deletion of old files from the done folder, either on the weekly schedule or at once
 * from the menu. testSchedule, called on each clock tick, arms the 10 ms delete timer at most once
 * per due minute. The timer's handler performs one run: it switches scanning off, deletes each
 * visible file in the done folder whose creation day is older than the configured age, switches
 * scanning on and then reports the failures. running_ keeps a second run from starting inside the
 * first, and failedDeletes_ carries the failure count from the per-file step to the end of the
 * run.
 */
#include "core/schedule/weeklydelete.h"

#include "core/base/context.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/files/toolbox.h"
#include "core/scan/scanpass.h"
#include "core/schedule/schedule.h"
#include "core/schedule/scheduletexts.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace orvex {

namespace {

// The folder without its trailing separators, when it is a full path other than the root.
std::optional<std::string> usableFolder(std::string folder) {
    // Strips trailing slashes but keeps a lone slash: "/data/done//" becomes "/data/done" and
    // "///" becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Rejects empty and relative paths, and also "/", which is the only slash-only form left after
    // the loop.
    if (folder.empty() || folder.front() != '/' || folder.find_first_not_of('/') == std::string::npos)
        return std::nullopt;
    return folder;
}

// The names of the folder's entries that are not hidden, in byte order.
std::vector<std::string> visibleNames(int dirFd) {
    std::vector<std::string> names = folderEntryNames(dirFd);
    std::erase_if(names, [](const std::string& name) { return name.front() == '.'; });
    // Byte order makes the deletion order, and so the order of the status lines, follow the names.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

WeeklyDelete::WeeklyDelete(Context& ctx, ScanPass& scan, ArclabFileIOSystemToolbox& toolbox)
    : ctx_(ctx), scan_(scan), toolbox_(toolbox) {
    timDelete_.setObjectName("timDelete");
    // Interval 0 marks the timer as disarmed until testSchedule starts it.
    timDelete_.setInterval(0);
    QObject::connect(&timDelete_, &QTimer::timeout, [this] { timDelete_Timer(); });
}

void WeeklyDelete::testSchedule() {
    const QDateTime now = ctx_.services.clock.now();
    if (!scheduleDue(ctx_.settings, now))
        return;
    const qint64 minute = minuteKey(now);
    // Ticks within one due minute share the same key, so only the first of them arms the timer.
    if (minute == lastArmedMinute_)
        return;
    lastArmedMinute_ = minute;
    timDelete_.start(10);
}

void WeeklyDelete::timDelete_Timer() {
    // The timer repeats, so it is stopped at once and reset to the disarmed interval.
    timDelete_.stop();
    timDelete_.setInterval(0);
    // A tick that comes while a run is still busy, for example while its error boxes are open,
    // only disarms the timer.
    if (running_)
        return;
    running_ = true;
    failedDeletes_ = 0;
    scan_.TurnOffTimRun();
    try {
        // The appended slash is stripped again by usableFolder, and an empty setting becomes "/",
        // which is then rejected as the root.
        scandirDel(ctx_.settings.DoneFolder + "/");
    } catch (...) {
        // A failure ends the run quietly; what was deleted stays deleted.
    }
    scan_.TurnOnTimRun();
    // The boxes come only after TurnOnTimRun, so a box left open does not hold scanning off; the
    // loop leaves the counter at 0.
    for (; failedDeletes_ > 0; --failedDeletes_)
        ShowKillFileError(ctx_);
    running_ = false;
}

void WeeklyDelete::scandirDel(const std::string& Directory) {
    const std::optional<std::string> folder = usableFolder(Directory);
    if (!folder) {
        // The message quotes the argument as it was passed, including its trailing slash.
        statusLine(ctx_, StatusDisplay::Panel1, text::kDeleteSkipped + Directory);
        return;
    }
    // A done folder that does not exist (or is no folder) lists nothing, so nothing happens.
    const UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return;
    // Entries are reached by name relative to the open descriptor; the folder path only feeds the
    // status text.
    for (const std::string& name : visibleNames(dir.get()))
        deleteIfOld(dir.get(), *folder, name);
}

void WeeklyDelete::deleteIfOld(int dirFd, const std::string& folder, const std::string& name) {
    const QDateTime created = toolbox_.ToolboxFileCreatedAt(dirFd, name);
    if (!created.isValid())
        return;
    // The cutoff is recomputed from the clock for each file. With DeleteAgeDays 7 and today the
    // 10th, the cutoff is the 3rd, so a file created on the 2nd is deleted and one created on the
    // 3rd is kept.
    const QDate cutoff = ctx_.services.clock.now().date().addDays(-ctx_.settings.DeleteAgeDays);
    if (created.date() >= cutoff)
        return;
    // A failed deletion is only counted here; it still gets its status line below.
    if (!deleteFileAt(dirFd, name))
        ++failedDeletes_;
    statusLine(ctx_, StatusDisplay::Panel1, text::kDeletingFile + folder + "/" + name);
}

} // namespace orvex
