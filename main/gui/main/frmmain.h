#pragma once
// The main window: the four working folders, the scan controls, the run log, the menus and the tray
// icon. It owns the scan pass and its timers and forwards its commands to the core.

#include "core/options/optionsview.h"
#include "core/scan/mainview.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orvex {

class ArclabFileIOSystemToolbox;
class BackupCommands;
class frmServerLog;
class frmweeklyDelete;
class HistoryViewer;
class MK1;
class OptionCommands;
class PasswordStore;
class PasswordWindow;
class Registry;
class NumericEdit;
class ScanPass;
class TrayIcon;
class WeeklyDelete;

class frmMain : public QMainWindow, public MainView, public OptionsView {
    Q_OBJECT
public:
    frmMain(Context& ctx, TrayIcon& tray, QWidget* parent = nullptr);
    ~frmMain() override;

    Context& context() { return ctx_; }
    ScanPass& scanPass() { return *pass_; }

    // Connects the menus, buttons and editor to their commands, and the exit steps, the restores and the
    // scan pass to the password store, the password window and the registry. All three must outlive the
    // window.
    void connectCommands(Registry& registry, PasswordStore& store, PasswordWindow& passwords);
    OptionCommands& options() { return *options_; }
    BackupCommands& backups() { return *backups_; }

    // ---- Start-up ----
    // Everything start-up does after the single-instance check, in order. EndSilently when the program
    // must end at once (an empty ProgramFiles); nothing was shown then.
    enum class LoadResult { Loaded, EndSilently };
    LoadResult Form_Load();
    // The start-up tick, 100 ms after loading: hides or shows the window and runs the first pass.
    void timMax_Timer();
    // Re-applies the settings record to the running window (after a settings restore).
    void ApplyConfiguration();

    // ---- Tray icon, window and shutdown ----
    void Form_MouseMove(int trayEvent);
    void mpopRestore_Click();
    void mPopExit_Click();
    void cmdExit_Click();
    // A real exit from outside (a signal, the desktop session ending): the same steps as "&Exit".
    void exitProgram();
    bool exitStepsDone() const { return exitDone_; }

    // What ends the program once the exit steps have run. The application sets it.
    std::function<void()> endProgram;
    // Closes the password recordset and connection when they are open ("Exit and End Program").
    std::function<void()> closePasswordDatabase;
    // The exit backup of the settings file and the password database.
    std::function<void()> onCloseConfigBackup;
    // Removes the start-at-login entry (a working folder is missing at start-up).
    std::function<void()> removeFromStartup;

    // ---- Weekly delete ----
    // The 25 ms clock tick: the time, the schedule text and the schedule test.
    void timCurTime_Timer();
    // Shows the schedule dialog, or brings the open one forward.
    void cmdSched_Click();
    // "Manually Delete Done Files": one delete run now.
    void mnDeleteDone_Click();
    WeeklyDelete& weeklyDelete() { return *weekly_; }
    frmweeklyDelete* weeklyDialog() const;

    // ---- Folder picker ----
    // One of the four "..." buttons (1 source, 2 destination, 3 done, 4 reject).
    void cmdSelectSource_Click(int Index);
    MK1& MK11() { return *MK11_; }

    // ---- Run log ----
    void mnviewCL_Click();
    void mnLog_Click();
    HistoryViewer& history() { return *history_; }

    // The restored window size, in twips.
    static constexpr int kWidthTwips = 11655;
    static constexpr int kHeightTwips = 6780;
    static constexpr int kHeightWithLogTwips = 9600;
    // Puts the window into its normal state, brings it forward, gives it its usual size unless it is
    // minimised, and shows it.
    void restoreWindow() override;
    // Minimises the window and hides it; the tray icon (or the task bar without a tray) brings it back.
    void minimizeToTray() override;

    // ---- MainView ----
    void setLabel2(const std::string& text) override;
    std::string label2() const override;
    void setPanel1(const std::string& text) override;
    std::string panel1() const override;
    void setCaption(const std::string& text) override;
    std::string caption() const override;
    void setWindowStateNormal() override;
    void setLabel2Visible(bool visible) override;
    void setLblMode(const std::string& text) override;
    void setLblTotFileTobe(const std::string& text) override;
    void setLblCurrentProcessingFile(const std::string& text) override;
    void setLblCurrentProcessingFileVisible(bool visible) override;
    void setLblLastfileProcessed(const std::string& text) override;
    void setLblCurNumFilesProcessed(const std::string& text) override;
    void setCmdStartDirVisible(bool visible) override;
    void setCmdStopDirVisible(bool visible) override;
    void repaint() override;
    void processEvents() override;
    void mWait() override;
    void mOk() override;
    void enableModeTimer() override;

    // ---- OptionsView ----
    void setChecked(OptionMark item, bool checked) override;
    bool isChecked(OptionMark item) const override;
    bool chkActivateSF() const override;
    std::string ctNEdit1Text() const override;
    void setCtNEdit1Text(const std::string& text) override;
    void setScanTimerInterval(int32_t milliseconds) override;

    // Menu items and widgets other parts of the program wire up.
    QAction* action(const char* objectName) const;
    NumericEdit* intervalEditor() const { return ctNEdit1_; }
    QCheckBox* includeSubfolders() const { return chkActivateSF_; }
    QPushButton* folderButton(int index) const { return cmdSelectSource_[index - 1]; }
    QLineEdit* pathBox(int index) const { return pathBoxes_[index - 1]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void showFolders();
    void setCheckMarks();
    QAction* markAction(OptionMark item) const;
    void runExitSteps();
    void Form_Unload();
    void endNow();

    Context& ctx_;
    TrayIcon& tray_;
    std::unique_ptr<ArclabFileIOSystemToolbox> toolbox_; // ArclabFileIOSystemToolbox1
    std::unique_ptr<ScanPass> pass_;
    std::unique_ptr<OptionCommands> options_;
    std::unique_ptr<BackupCommands> backups_;
    std::unique_ptr<WeeklyDelete> weekly_;
    std::unique_ptr<MK1> MK11_;
    QPointer<frmweeklyDelete> weeklyDialog_;
    std::unique_ptr<HistoryViewer> history_;

    QLabel* Label2_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLineEdit* pathBoxes_[4] = {};
    QPushButton* cmdSelectSource_[4] = {};
    QCheckBox* chkActivateSF_ = nullptr;
    NumericEdit* ctNEdit1_ = nullptr;
    QLabel* lblMode_ = nullptr;
    QLabel* lblTotFileTobe_ = nullptr;
    QLabel* lblCurrentProcessingFile_ = nullptr;
    QLabel* lblLastfileProcessed_ = nullptr;
    QLabel* lblCurNumFilesProcessed_ = nullptr;
    QLabel* lblcurTime_ = nullptr;
    QLabel* lbSched_ = nullptr;
    QPushButton* cmdStartDir_ = nullptr;
    QPushButton* cmdStopDir_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QPushButton* cmdSched_ = nullptr;
    QPlainTextEdit* txtDebug_ = nullptr;
    QProgressBar* ProgressConvert_ = nullptr;
    QMenu* mPopupSys_ = nullptr;
    frmServerLog* serverLog_ = nullptr;

    QTimer* timMax_ = nullptr;
    QTimer* tmchkTimer_ = nullptr;
    QTimer* timCurTime_ = nullptr;

    std::string dayBuffer_; // Text1: the day's file as last read by "View Log"
    bool waitCursor_ = false;
    bool exitDone_ = false;
};

} // namespace orvex
