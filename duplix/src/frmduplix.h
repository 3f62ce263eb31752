#pragma once
// frmDuplix: the one progress window of the library. It shows the file being copied, where from and where
// to, a bar of the bytes written and an animation, and its Cancel button cancels the copy.

#include "progress.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace duplixor {

class AnimationControl;

class frmDuplix : public QWidget, public detail::ProgressWindow {
    Q_OBJECT
public:
    frmDuplix(); // loads the window (Form_Load), hidden
    ~frmDuplix() override;

    // The library's cancel flag.
    bool CancelCopy() const;
    void CancelCopy(bool cancel);

    void setCaptions(const std::string& duplixing, const std::string& fromTo) override;
    void restart(int32_t max) override;
    void setValue(int32_t value) override;
    void showWindow() override;

    // Unloads the window: its one-second wait, then the window goes. The object is deleted here, or, when
    // one of its handlers is still running, as soon as that handler has ended.
    void Form_Unload();

    // The window's wait of n seconds, during which pending events run. Tests put their own in place;
    // an empty function restores the real one.
    using Waiter = std::function<void(int seconds)>;
    static void setWaiter(Waiter waiter);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdCancel_Click();

private:
    void Form_Load();
    void Form_Activate();
    void WaitSeconds(int seconds);
    void leaveHandler(bool inButtonSlot);

    QLabel* lblDuplixing;
    QLabel* lblFromTo;
    QPushButton* cmdCancel;
    QLabel* lblCountdown;
    QProgressBar* prgProgress;
    AnimationControl* aniCopy;

    int running_ = 0; // handlers and waits of this window on the stack
    bool unloaded_ = false;
};

} // namespace duplixor
