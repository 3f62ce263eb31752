#pragma once
// The history viewer: "Select DailyHistory File to View" opens the list of the daily activity logs
// (frmHistory); "Load Selected History" shows the chosen log in the log window (frmHistoryInfo).
// There is at most one of each window; both open at the main window's top left corner.

#include <QPointer>
#include <string>

class QWidget;

namespace orvex {

struct Context;
class frmHistory;
class frmHistoryInfo;

class HistoryViewer {
public:
    // `mainWindow` is where both windows open; it and `ctx` must outlive the viewer.
    HistoryViewer(Context& ctx, QWidget* mainWindow);
    ~HistoryViewer();
    HistoryViewer(const HistoryViewer&) = delete;
    HistoryViewer& operator=(const HistoryViewer&) = delete;

    // Shows the list window modeless, loading it (and listing the folder) when it is not open.
    void mnuHsitoryDaily_Click();

    // The open windows, or null.
    frmHistory* list() const;
    frmHistoryInfo* log() const;

private:
    // Shows the log window, loading it when it is not open, and has it read `name` from the log folder.
    void openLog(const std::string& name);
    void closeList();

    Context& ctx_;
    QWidget* mainWindow_;
    QPointer<frmHistory> list_;
    QPointer<frmHistoryInfo> log_;
};

} // namespace orvex
