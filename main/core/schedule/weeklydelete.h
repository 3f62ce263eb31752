#pragma once
// The weekly delete of the done folder: the schedule test that the main window's clock tick runs, the
// delete timer `timDelete` it arms, one delete run, and `scandirDel`, which removes the old files of one
// folder. The manual command "Manually Delete Done Files" runs the same delete at once.
//
// Everything runs on the window thread. A run switches the scan timer off and on again around itself.
// Runs never nest: while one is in progress (also while its error boxes are shown) the delete timer
// only disarms itself. Files that could not be deleted are told about after the scan timer is back on,
// so an unattended box never keeps the scanning stopped.

#include <QTimer>
#include <cstdint>
#include <string>

namespace orvex {

struct Context;
class ArclabFileIOSystemToolbox;
class ScanPass;

class WeeklyDelete {
public:
    // `scan` switches the scan timer off and on; `toolbox` dates the files. Both must outlive this object.
    WeeklyDelete(Context& ctx, ScanPass& scan, ArclabFileIOSystemToolbox& toolbox);
    WeeklyDelete(const WeeklyDelete&) = delete;
    WeeklyDelete& operator=(const WeeklyDelete&) = delete;

    // The schedule test of one clock tick: arms timDelete with 10 ms when the schedule is due, once in each
    // scheduled minute however many ticks fall into it.
    void testSchedule();

    // The delete timer: disarmed with interval 0 at the start; its tick runs timDelete_Timer.
    QTimer& timDelete() { return timDelete_; }

    // One delete run: timDelete disarmed, scan timer off, scandirDel on the done folder, scan timer on,
    // then a box for each file that could not be deleted.
    void timDelete_Timer();
    // "Manually Delete Done Files": the same run at once, whatever the schedule says.
    void mnDeleteDone_Click() { timDelete_Timer(); }

    // Deletes the files directly in `Directory` (regular, not hidden; never folders, links or what lies in
    // subfolders) whose creation day (birth time) lies before today minus DeleteAgeDays. Each deletion is
    // shown in panel 1 and logged, also one that fails: a read-only file stays and is told about after the
    // run. A file whose date cannot be read is left alone. An empty, relative or root folder, or one that
    // cannot be opened, deletes nothing; one line in the log says so.
    void scandirDel(const std::string& Directory);

    bool running() const { return running_; }

private:
    void deleteIfOld(int dirFd, const std::string& folder, const std::string& name);

    Context& ctx_;
    ScanPass& scan_;
    ArclabFileIOSystemToolbox& toolbox_;
    QTimer timDelete_;
    bool running_ = false;
    qint64 lastArmedMinute_ = -1;
    int failedDeletes_ = 0;
};

} // namespace orvex
