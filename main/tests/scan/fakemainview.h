#pragma once
// A main window without widgets: remembers what the scan pass showed, with a history of the status
// texts, and lets a test act from inside "let pending window events run".

#include "core/scan/mainview.h"
#include "tests/support/fakecontext.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex::test {

class FakeMainView final : public RecordingStatusView<MainView> {
public:
    void setCaption(const std::string& t) override { caption_ = t; }
    std::string caption() const override { return caption_; }
    void setWindowStateNormal() override { ++normalCalls; }
    void setLabel2Visible(bool v) override { label2Visible = v; }
    void setLblMode(const std::string& t) override { lblMode = t; }
    void setLblTotFileTobe(const std::string& t) override { lblTotFileTobe = t; }
    void setLblCurrentProcessingFile(const std::string& t) override {
        if (onFileShown)
            onFileShown(t);
        lblCurrentProcessingFile = t;
    }
    void setLblCurrentProcessingFileVisible(bool v) override { lblCurrentProcessingFileVisible = v; }
    void setLblLastfileProcessed(const std::string& t) override { lblLastfileProcessed = t; }
    void setLblCurNumFilesProcessed(const std::string& t) override { lblCurNumFilesProcessed = t; }
    void setCmdStartDirVisible(bool v) override { startVisible = v; }
    void setCmdStopDirVisible(bool v) override { stopVisible = v; }
    void repaint() override { ++repaints; }
    void processEvents() override {
        ++eventRuns;
        if (onProcessEvents)
            onProcessEvents(eventRuns);
    }
    void mWait() override { waitPointer = true; }
    void mOk() override { waitPointer = false; }
    void enableModeTimer() override { ++modeTimerEnables; }

    // Runs inside processEvents with the number of that call (from 1).
    std::function<void(int)> onProcessEvents;
    // Runs when a file name is about to be shown as the file in hand.
    std::function<void(const std::string&)> onFileShown;

    std::string lblMode, lblTotFileTobe, lblCurrentProcessingFile, lblLastfileProcessed, lblCurNumFilesProcessed;
    bool label2Visible = false, lblCurrentProcessingFileVisible = false;
    bool startVisible = false, stopVisible = false, waitPointer = false;
    int normalCalls = 0, repaints = 0, eventRuns = 0, modeTimerEnables = 0;

private:
    std::string caption_;
};

} // namespace orvex::test
