#pragma once
// What the scan pass needs of the main window: the texts it shows, the two buttons it shows and
// hides, the pointer, and a way to let pending window events run between files. The main window
// implements it; tests use a plain fake. Label2 and panel 1 of the status bar come from StatusView.

#include "core/base/context.h"

#include <string>

namespace orvex {

class MainView : public StatusView {
public:
    // The window's caption.
    virtual void setCaption(const std::string& text) = 0;
    virtual std::string caption() const = 0;

    // Puts the window into its normal state (neither minimised nor maximised).
    virtual void setWindowStateNormal() = 0;

    // The status label `Label2` (its text comes from StatusView).
    virtual void setLabel2Visible(bool visible) = 0;

    // `lblMode`: "Mode: Auto", "Mode: Running", "Mode: Stopped" or "SCANNING".
    virtual void setLblMode(const std::string& text) = 0;
    // `lblTotFileTobe`: the number of files found by the listing.
    virtual void setLblTotFileTobe(const std::string& text) = 0;
    // `lblCurrentProcessingFile`: the name of the file in hand.
    virtual void setLblCurrentProcessingFile(const std::string& text) = 0;
    virtual void setLblCurrentProcessingFileVisible(bool visible) = 0;
    // `lblLastfileProcessed`: the name of the last file taken.
    virtual void setLblLastfileProcessed(const std::string& text) = 0;
    // `lblCurNumFilesProcessed`: the files handled in this run.
    virtual void setLblCurNumFilesProcessed(const std::string& text) = 0;

    // Visibility of the buttons "Manual Start" (`cmdStartDir`) and "Manual Stop" (`cmdStopDir`).
    virtual void setCmdStartDirVisible(bool visible) = 0;
    virtual void setCmdStopDirVisible(bool visible) = 0;

    // Repaints the window now.
    virtual void repaint() = 0;
    // Lets pending window events run (button clicks, menus, timers) and returns. Handlers run from
    // here may call back into the scan pass.
    virtual void processEvents() = 0;

    // The hourglass pointer and the default pointer.
    virtual void mWait() = 0;
    virtual void mOk() = 0;

    // Enables the 50 ms mode timer `tmchkTimer`, whose tick calls ScanPass::tmchkTimer_Timer().
    virtual void enableModeTimer() = 0;
};

} // namespace orvex
