/*
 * Keeps at most one list window and one log window, each built and loaded on first use. Both are
 * held in QPointer, so a window that has been destroyed reads as null and is built anew the next
 * time it is asked for.
 */
#include "gui/history/historyviewer.h"

#include "gui/history/frmhistory.h"
#include "gui/history/frmhistoryinfo.h"

namespace orvex {

HistoryViewer::HistoryViewer(Context& ctx, QWidget* mainWindow) : ctx_(ctx), mainWindow_(mainWindow) {}

// data() is null for a window already destroyed, and deleting null does nothing, so only windows
// still open are deleted.
HistoryViewer::~HistoryViewer() {
    delete list_.data();
    delete log_.data();
}

frmHistory* HistoryViewer::list() const {
    return list_.data();
}

frmHistoryInfo* HistoryViewer::log() const {
    return log_.data();
}

void HistoryViewer::mnuHsitoryDaily_Click() {
    if (!list_) {
        list_ = new frmHistory(ctx_, mainWindow_);
        // Each window reaches the other only through the viewer's callbacks, so the viewer must
        // outlive both windows.
        list_->openLog = [this](const std::string& name) { openLog(name); };
        list_->Form_Load();
    }
    list_->show();
    list_->raise();
    list_->activateWindow();
}

void HistoryViewer::openLog(const std::string& name) {
    if (!log_) {
        log_ = new frmHistoryInfo(ctx_, mainWindow_);
        log_->closeList = [this] { closeList(); };
        log_->Form_Load();
    }
    log_->show();
    log_->raise();
    log_->activateWindow();
    log_->readtheHistoryfile(name);
}

void HistoryViewer::closeList() {
    if (list_)
        list_->close();
}

} // namespace orvex
