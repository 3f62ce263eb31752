/*
 * Builds the main window and runs the program's start-up, tray behaviour and exit. The constructor
 * creates the scan pass and weekly delete, which share the context and toolbox, then lays out
 * widgets and menus, starts two repeating timers and registers the window as ctx.services.view.
 * Form_Load runs the start-up steps, each wrapped in step so one failure does not stop the rest,
 * and ends by starting timMax; its single tick chooses between tray and normal window and may
 * start a first scan. The close box only saves and hides into the tray, while runExitSteps runs
 * once for every real exit. The MainView setters at the end let the scan code set labels, buttons
 * and the wait cursor.
 */
#include "gui/main/frmmain.h"

#include "core/base/datafolder.h"
#include "core/base/pathhelpers.h"
#include "core/config/configtexts.h"
#include "core/config/daylog.h"
#include "core/config/settingsfile.h"
#include "core/files/keypool.h"
#include "core/files/toolbox.h"
#include "core/options/backups.h"
#include "core/options/options.h"
#include "core/scan/scanpass.h"
#include "core/schedule/weeklydelete.h"
#include "gui/about/frmabout.h"
#include "gui/folders/mk1.h"
#include "gui/history/historyviewer.h"
#include "gui/main/frmserverlog.h"
#include "gui/main/logview.h"
#include "gui/main/mainwindowtexts.h"
#include "gui/main/numericedit.h"
#include "gui/schedule/frmweeklydelete.h"
#include "platform/tray.h"
#include "platform/twips.h"

#include "platform/environment.h"
#include "platform/launcher.h"
#include "platform/messageboxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace orvex {

namespace {

// The program's icon, drawn rather than shipped: a padlock on a folder-coloured square.
QIcon programIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE8, 0xB8, 0x3A));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 4, 28, 24, 4, 4);
    p.setBrush(QColor(0x30, 0x40, 0x60));
    p.drawRect(10, 15, 12, 10);
    p.setPen(QPen(QColor(0x30, 0x40, 0x60), 3));
    p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, so 0 to 180*16 is a half circle: the
    // shackle above the rectangle body.
    p.drawArc(11, 8, 10, 12, 0, 180 * 16);
    return QIcon(pixmap);
}

// Runs one start-up, settings or exit step; a step that fails is logged and does not stop the next one.
template <typename F> void step(Context& ctx, F&& f) {
    // catch (...) also takes exceptions that do not derive from std::exception.
    // logCurrentException is called while the exception is still being handled.
    try {
        f();
    } catch (...) {
        try {
            logCurrentException(ctx, text::kUnexpectedStepError);
        } catch (...) {
            // A run log that cannot take the line does not stop the next step either.
        }
    }
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    // A null name leaves the object name unset. It is used for fixed caption labels that no code
    // looks up.
    if (name)
        label->setObjectName(name);
    // Plain text, so a file name or status text holding < or & is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// pass_ takes the toolbox and this window, and weekly_ takes pass_ and the toolbox. Members are
// initialised in declaration order, so they must be declared in the order these initialisers rely
// on.
frmMain::frmMain(Context& ctx, TrayIcon& tray, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), tray_(tray), toolbox_(std::make_unique<ArclabFileIOSystemToolbox>()),
      pass_(std::make_unique<ScanPass>(ctx, *this, *toolbox_)),
      weekly_(std::make_unique<WeeklyDelete>(ctx, *pass_, *toolbox_)), MK11_(std::make_unique<MK1>(ctx)),
      history_(std::make_unique<HistoryViewer>(ctx, this)) {
    setObjectName("frmMain");
    setWindowIcon(programIcon());
    buildWidgets();
    buildMenus();
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    // The window timers that start with the window.
    timMax_ = new QTimer(this);
    timMax_->setObjectName("timMax");
    // Single-shot and not started here. Form_Load starts it as its last act, so its one tick comes
    // after start-up.
    timMax_->setInterval(100);
    timMax_->setSingleShot(true);
    connect(timMax_, &QTimer::timeout, this, &frmMain::timMax_Timer);

    tmchkTimer_ = new QTimer(this);
    tmchkTimer_->setObjectName("tmchkTimer");
    tmchkTimer_->setInterval(50);
    // Every 50 ms the tick goes to the scan pass. The timer runs from construction until
    // runExitSteps stops it, and enableModeTimer starts it again.
    connect(tmchkTimer_, &QTimer::timeout, this, [this] { pass_->tmchkTimer_Timer(); });
    tmchkTimer_->start();

    timCurTime_ = new QTimer(this);
    timCurTime_->setObjectName("timCurTime");
    timCurTime_->setInterval(25);
    connect(timCurTime_, &QTimer::timeout, this, &frmMain::timCurTime_Timer);
    timCurTime_->start();

    // Tray events arrive as codes for Form_MouseMove. The destructor clears this handler, so the
    // tray never calls into a destroyed window.
    tray_.onEvent = [this](int code) { Form_MouseMove(code); };

    // The destructor clears services.view only while it still points at this window.
    ctx_.services.view = this;
    // The log window is created, hidden, by the first line of the run.
    auto createServerLog = [this] {
        if (!serverLog_)
            serverLog_ = new frmServerLog(ctx_.runLog, this);
    };
    if (ctx_.runLog.size() > 0) {
        createServerLog();
    } else {
        // The handler must unsubscribe itself, but its id is known only after subscribe returns,
        // so the id lives in a shared int the handler also holds. On an empty run log, the first
        // line removes the handler and creates frmServerLog once.
        auto id = std::make_shared<int>(0);
        *id = ctx_.runLog.subscribe([this, id, createServerLog](const std::string&) {
            ctx_.runLog.unsubscribe(*id);
            createServerLog();
        });
    }
}

frmMain::~frmMain() {
    delete weeklyDialog_;
    if (ctx_.services.view == this)
        ctx_.services.view = nullptr;
    tray_.onEvent = nullptr;
    // Pops the override cursor that mWait pushed, so a window destroyed while waiting leaves the
    // application cursor as it was.
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

void frmMain::buildWidgets() {
    auto* central = new QWidget(this);
    central->setObjectName("centralWidget");
    setCentralWidget(central);

    Label2_ = makeLabel(central, "Label2", {}, {8, 6, 760, 22});
    QFont bold = Label2_->font();
    bold.setBold(true);
    Label2_->setFont(bold);

    // Builds four rows 30 px apart starting at y = 36; the third (i = 2) sits at y = 96. Each row
    // has a caption 3 px lower, a read-only path box and a choose button named cmdSelectSource_1
    // to cmdSelectSource_4.
    static const char* const kBoxNames[4] = {"lblSourcePath", "lblDestinPath", "lblMoveToPath", "lblMoveToRejectPath"};
    for (int i = 0; i < 4; ++i) {
        const int y = 36 + i * 30;
        makeLabel(central, nullptr, text::kFolderCaptions[i], {8, y + 3, 120, 20});
        pathBoxes_[i] = new QLineEdit(central);
        pathBoxes_[i]->setObjectName(kBoxNames[i]);
        pathBoxes_[i]->setReadOnly(true);
        pathBoxes_[i]->setGeometry(130, y, 590, 24);
        cmdSelectSource_[i] = makeButton(central, ("cmdSelectSource_" + std::to_string(i + 1)).c_str(),
                                         text::kChooseFolder, {726, y, 40, 24});
    }

    chkActivateSF_ = new QCheckBox(text::kIncludeSubDirectories, central);
    chkActivateSF_->setObjectName("chkActivateSF");
    chkActivateSF_->setToolTip(text::kIncludeSubDirectoriesTip);
    chkActivateSF_->setGeometry(130, 158, 200, 22);

    makeLabel(central, "lblProcessEvery", text::kProcessFilesEvery, {400, 158, 130, 22});
    ctNEdit1_ = new NumericEdit(central);
    ctNEdit1_->setObjectName("ctNEdit1");
    ctNEdit1_->setGeometry(532, 157, 90, 24);
    makeLabel(central, "lblMinutes", text::kMinutes, {628, 158, 80, 22});

    // The scan state and counters.
    lblMode_ = makeLabel(central, "lblMode", {}, {8, 196, 200, 22});
    lblMode_->setFont(bold);
    makeLabel(central, nullptr, text::kFilesFound, {220, 196, 110, 22});
    lblTotFileTobe_ = makeLabel(central, "lblTotFileTobe", "0", {330, 196, 80, 22});
    makeLabel(central, nullptr, text::kFilesProcessed, {420, 196, 120, 22});
    lblCurNumFilesProcessed_ = makeLabel(central, "lblCurNumFilesProcessed", "0", {540, 196, 80, 22});
    makeLabel(central, nullptr, text::kProcessing, {8, 222, 110, 22});
    lblCurrentProcessingFile_ = makeLabel(central, "lblCurrentProcessingFile", {}, {120, 222, 640, 22});
    // Hidden until the scan code shows it through setLblCurrentProcessingFileVisible.
    lblCurrentProcessingFile_->setVisible(false);
    makeLabel(central, nullptr, text::kLastFile, {8, 246, 110, 22});
    lblLastfileProcessed_ = makeLabel(central, "lblLastfileProcessed", {}, {120, 246, 640, 22});

    // The clock and the weekly-delete schedule.
    lblcurTime_ = makeLabel(central, "lblcurTime", {}, {8, 280, 90, 22});
    lbSched_ = makeLabel(central, "lbSched", {}, {100, 280, 440, 22});
    cmdSched_ = makeButton(central, "cmdSched", text::kWeeklyScheduler, {546, 276, 220, 28});

    // Start and Stop share one rectangle. Stop begins hidden, and the scan code swaps them through
    // the two visibility setters.
    cmdStartDir_ = makeButton(central, "cmdStartDir", text::kManualStart, {8, 318, 160, 34});
    cmdStopDir_ = makeButton(central, "cmdStopDir", text::kManualStop, {8, 318, 160, 34});
    cmdStopDir_->setVisible(false);
    cmdExit_ = makeButton(central, "cmdExit", text::kExitAndEnd, {586, 318, 180, 34});

    ProgressConvert_ = new QProgressBar(central);
    ProgressConvert_->setObjectName("ProgressConvert");
    ProgressConvert_->setGeometry(180, 326, 390, 18);
    ProgressConvert_->setValue(0);
    ProgressConvert_->setVisible(false);

    // The run log, below the usual controls; "View Current Log" uncovers it.
    txtDebug_ = new QPlainTextEdit(central);
    txtDebug_->setObjectName("txtDebug");
    txtDebug_->setReadOnly(true);
    txtDebug_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Placed below the window's normal height, so it only comes into view when mnviewCL_Click
    // grows the window to kHeightWithLogTwips.
    txtDebug_->setGeometry(0, twipsToPixels(6000) - 24, twipsToPixels(11415), twipsToPixels(2775));
    txtDebug_->setVisible(false);
    new RunLogBinding(ctx_.runLog, txtDebug_);

    auto* bar = new QStatusBar(this);
    bar->setObjectName("formStatusBar");
    panel1_ = new QLabel(bar);
    panel1_->setObjectName("formStatusBarPanel1");
    panel1_->setTextFormat(Qt::PlainText);
    // A stretch of 1 lets panel 1 take the whole width of the status bar.
    bar->addWidget(panel1_, 1);
    setStatusBar(bar);

    connect(cmdStartDir_, &QPushButton::clicked, this, [this] { pass_->cmdStartDir_Click(); });
    connect(cmdStopDir_, &QPushButton::clicked, this, [this] { pass_->cmdStopDir_Click(); });
    connect(cmdExit_, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdSched_, &QPushButton::clicked, this, &frmMain::cmdSched_Click);
    for (int i = 0; i < 4; ++i)
        connect(cmdSelectSource_[i], &QPushButton::clicked, this, [this, i] { cmdSelectSource_Click(i + 1); });
}

void frmMain::buildMenus() {
    // Captions are read as UTF-8. The object name is how action() finds an item later, so each
    // name must be unique.
    auto add = [](QMenu* menu, const char* name, const char* caption, bool checkable = false) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };

    QMenu* startUp = menuBar()->addMenu(text::kMenuStartUpOptions);
    startUp->setObjectName("mnuStartUpOptions");
    add(startUp, "mnAddtoStartup", text::kMenuAddToStartup);
    add(startUp, "mnuRemoveFromStartup", text::kMenuRemoveFromStartup);
    add(startUp, "mnuStartOnLoad", text::kMenuStartOnLoad, true);
    // mnmax and mnOW start checked; timMax_Timer and setCheckMarks later set them from the
    // settings.
    add(startUp, "mnmax", text::kMenuRunNormal, true)->setChecked(true);
    add(startUp, "mnuPasswords", text::kMenuPasswords);
    add(startUp, "mnBackup", text::kMenuBackup);
    add(startUp, "mnOW", text::kMenuOverwrite, true)->setChecked(true);
    QMenu* restore = startUp->addMenu(text::kMenuRestore);
    restore->setObjectName("mnuRestore");
    add(restore, "mnONLBackup", text::kMenuRestoreConfigUnload);
    add(restore, "mnuNBU", text::kMenuRestoreConfigNormal);
    add(restore, "mnuRPassOn", text::kMenuRestorePasswordUnload);
    add(restore, "mnuPassNormal", text::kMenuRestorePasswordNormal);

    QMenu* view = menuBar()->addMenu(text::kMenuView);
    view->setObjectName("mnuView");
    connect(add(view, "mnviewCL", text::kMenuViewCurrentLog), &QAction::triggered, this, &frmMain::mnviewCL_Click);
    QAction* viewLog = add(view, "mnLog", text::kMenuViewLog, true);
    // Hidden and disabled, yet mnLog_Click still reaches it through action().
    viewLog->setVisible(false);
    viewLog->setEnabled(false);
    add(view, "mnuCurrentPass", text::kMenuViewCurrentPassword);
    connect(add(view, "mnuHsitoryDaily", text::kMenuHistory), &QAction::triggered, this,
            [this] { history_->mnuHsitoryDaily_Click(); });
    add(view, "mnLogOffOn", text::kMenuLoggingOff, true);

    QAction* deleteDone = menuBar()->addAction(text::kMenuDeleteDone);
    deleteDone->setObjectName("mnDeleteDone");
    connect(deleteDone, &QAction::triggered, this, &frmMain::mnDeleteDone_Click);
    QAction* about = menuBar()->addAction(text::kMenuAbout);
    about->setObjectName("mnuabout");
    connect(about, &QAction::triggered, this, [this] { showAboutBox(this); });

    // The tray icon's pop-up menu never shows on the menu bar.
    mPopupSys_ = new QMenu(text::kMenuSysTray, this);
    mPopupSys_->setObjectName("mPopupSys");
    connect(add(mPopupSys_, "mpopRestore", text::kMenuEditPreferences), &QAction::triggered, this,
            &frmMain::mpopRestore_Click);
    connect(add(mPopupSys_, "mPopExit", text::kMenuExit), &QAction::triggered, this, &frmMain::mPopExit_Click);
}

// findChild returns null for an unknown name. Callers here use the result directly, so names must
// match those given in buildMenus.
QAction* frmMain::action(const char* objectName) const {
    return findChild<QAction*>(objectName);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

frmMain::LoadResult frmMain::Form_Load() {
    // FormLoading stays true until the end of start-up. Busy covers the steps between the loading
    // and loaded log lines.
    ctx_.flags.FormLoading = true;
    pass_->FirstTick = true;

    step(ctx_, [&] {
        ReadEnvironmentFolder(ctx_, "ProgramFiles");
        ReadEnvironmentFolder(ctx_, "ALLUSERSPROFILE");
    });
    step(ctx_, [&] {
        ctx_.paths.DataFolder = dataFolderPath(ctx_);
        createDataFolderLevels(ctx_);
    });
    ctx_.flags.Busy = true;
    step(ctx_, [&] { logLine(ctx_, text::kLoading); });
    step(ctx_, [&] {
        ctx_.paths.ConfigPath = dataFolderFile(ctx_, text::kSettingsFileName);
        LoadConfig(ctx_); // the first run has no file: the record keeps what was read
    });
    step(ctx_, [&] {
        ReadEnvironmentFolder(ctx_, "ProgramFiles");
        ReadEnvironmentFolder(ctx_, "ALLUSERSPROFILE");
    });
    step(ctx_, [&] { FindOutWhoAmI(ctx_); });
    // Not wrapped in step, so an exception from these lines leaves Form_Load for the caller.
    ctx_.paths.DataFolder = dataFolderPath(ctx_);
    // The early return skips the scan timer, window, tray and timMax, and FormLoading is left
    // true.
    if (CreateAppDataFolder(ctx_) == StartupStatus::EndSilently)
        return LoadResult::EndSilently;

    step(ctx_, [&] {
        ScanTimer& timer = pass_->timRun();
        timer.setInterval(ctx_.settings.ScanInterval);
        // The scan timer runs only when every folder is set and RunAtStartup is on.
        // ApplyConfiguration applies the same rule.
        timer.setEnabled(ctx_.settings.allFoldersSet() && ctx_.settings.RunAtStartup);
    });
    step(ctx_, [&] {
        show();
        repaint();
    });
    step(ctx_, [&] {
        // Cuts the tip to one character less than kTrayTipField; a field of 64 gives at most 63
        // characters, and a shorter tip stays whole.
        const std::string tip = std::string(text::kTrayTip).substr(0, text::kTrayTipField - 1);
        tray_.add(windowIcon(), tip);
    });
    step(ctx_, [&] { showFolders(); });

    ctx_.flags.Busy = false;
    step(ctx_, [&] { logLine(ctx_, text::kLoaded); });
    step(ctx_, [&] { SaveConfig(ctx_); });
    step(ctx_, [&] { setCheckMarks(); });
    // The daily log folder is created only when missing, and its path is kept in
    // ctx.paths.LogFolder.
    step(ctx_, [&] {
        ctx_.paths.LogFolder = dailyLogsFolder(ctx_);
        if (!IsFolderPresent(ctx_.paths.LogFolder))
            CreateFolderIfMissing(ctx_.paths.LogFolder);
    });
    ctx_.flags.FormLoading = false;
    // Started last, so its tick runs only once the event loop takes over again.
    timMax_->start();
    return LoadResult::Loaded;
}

// The steps start-up and the re-applying of settings share: the path boxes, the caption, the missing-folder
// texts, the interval, the start-at-login entry and panel 1.
void frmMain::showFolders() {
    // Each folder is set in a step of its own, so one failing box does not skip the rest. An empty
    // folder puts the window back to normal size, saves the settings and shows PersonalFolder in
    // its box.
    const Settings& s = ctx_.settings;
    const std::string* fields[4] = {&s.SourceFolder, &s.DestinationFolder, &s.DoneFolder, &s.RejectFolder};
    for (int i = 0; i < 4; ++i) {
        step(ctx_, [&] {
            if (fields[i]->empty()) {
                setWindowStateNormal();
                if (!isMinimized())
                    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
                SaveConfig(ctx_);
            }
            pathBoxes_[i]->setText(QString::fromStdString(fields[i]->empty() ? ctx_.paths.PersonalFolder : *fields[i]));
        });
    }
    setWindowTitle(text::kMainCaption);
    const bool missing = !s.allFoldersSet();
    // Label2 is set only when a folder is missing; otherwise it keeps its text.
    if (missing)
        setLabel2(text::kFoldersMissing);
    statusLogCurrent(ctx_, StatusDisplay::Label2);
    repaint();
    pass_->timRun().setInterval(s.ScanInterval);
    // With a folder missing, scanning is switched off, the window is shown, and the start-at-login
    // entry is removed when removeFromStartup is set.
    if (missing) {
        pass_->timRun().setEnabled(false);
        statusLine(ctx_, StatusDisplay::Label2, text::kFolderParametersMissingTwoBlanks);
        step(ctx_, [&] {
            setWindowStateNormal();
            show();
        });
        step(ctx_, [&] {
            if (removeFromStartup)
                removeFromStartup();
        });
    }
    // Panel 1 shows the source folder after a fixed prefix, even when it is empty.
    showStatus(ctx_, StatusDisplay::Panel1, text::kOrvexFolderPanel + s.SourceFolder);
}

// The interval editor and the option check marks, from the settings record.
void frmMain::setCheckMarks() {
    const Settings& s = ctx_.settings;
    // The editor shows ScanInterval divided by 65535; 131070 shows as "2". 'g' with 15 digits
    // drops trailing zeros.
    ctNEdit1_->setText(QString::number(static_cast<double>(s.ScanInterval) / 65535.0, 'g', 15));
    action("mnuStartOnLoad")->setChecked(s.RunAtStartup);
    chkActivateSF_->setChecked(s.IncludeSubfolders);
    action("mnOW")->setChecked(s.OverwriteFiles);
    action("mnLogOffOn")->setChecked(s.LoggingOff);
}

void frmMain::timMax_Timer() {
    timMax_->stop();
    // With RunNormalAtStartup off, mnmax is unchecked and the window goes to the tray; with it on,
    // mnmax is checked and the window is restored.
    if (!ctx_.settings.RunNormalAtStartup) {
        action("mnmax")->setChecked(false);
        minimizeToTray();
    } else {
        action("mnmax")->setChecked(true);
        restoreWindow();
    }
    const Settings& s = ctx_.settings;
    // The first scan starts at once only when source, destination and done folders are set; the
    // reject folder is not checked here.
    if (!s.SourceFolder.empty() && !s.DestinationFolder.empty() && !s.DoneFolder.empty())
        pass_->timRun_Timer();
}

// Re-applies the settings record after it changes, with the same timer rule as Form_Load, then
// refreshes the boxes and check marks.
void frmMain::ApplyConfiguration() {
    ctx_.flags.FormLoading = false;
    ScanTimer& timer = pass_->timRun();
    timer.setInterval(ctx_.settings.ScanInterval);
    timer.setEnabled(ctx_.settings.allFoldersSet() && ctx_.settings.RunAtStartup);
    showFolders();
    setCheckMarks();
    ctx_.flags.FormLoading = false;
}

// ---------------------------------------------------------------------------------------------------------
// The window in the tray

void frmMain::restoreWindow() {
    // The state is cleared first, so isMinimized is false by the time of the size check and the
    // resize applies.
    setWindowStateNormal();
    raise();
    activateWindow();
    if (!isMinimized())
        resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    show();
}

void frmMain::minimizeToTray() {
    // Drops maximised and full-screen and adds minimised. The window hides only when a tray icon
    // exists; otherwise it stays minimised on the task bar.
    setWindowState((windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen)) | Qt::WindowMinimized);
    if (tray_.isAvailable() && tray_.isAdded())
        hide();
    else
        showMinimized();
}

// Left up or double-click brings the window back, and right up opens the tray menu at the cursor.
// After any event, EndRequested, which runExitSteps sets, ends the program; this is how the tray
// menu's Exit completes.
void frmMain::Form_MouseMove(int trayEvent) {
    switch (trayEvent) {
    case kTrayLeftUp:
    case kTrayLeftDoubleClick:
        setWindowStateNormal();
        raise();
        activateWindow();
        show();
        break;
    case kTrayRightUp:
        raise();
        activateWindow();
        ctx_.services.boxes.popup(*mPopupSys_, QCursor::pos());
        break;
    default:
        break;
    }
    if (ctx_.flags.EndRequested)
        endNow();
}

void frmMain::mpopRestore_Click() {
    restoreWindow();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Once exit has run, state changes no longer show or hide the window.
    if (event->type() != QEvent::WindowStateChange || exitDone_)
        return;
    // Minimising puts the window into the tray; every return to the normal state shows it.
    if (isMinimized()) {
        if (tray_.isAvailable() && tray_.isAdded())
            QTimer::singleShot(0, this, [this] {
                if (isMinimized())
                    hide();
            });
    } else if (!isMaximized() && !isFullScreen()) {
        // A maximised or full-screen window is left alone; only the normal state calls show.
        show();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Closing and exiting

void frmMain::closeEvent(QCloseEvent* event) {
    // After runExitSteps a close goes through; before it, the close is always refused.
    if (exitDone_) {
        event->accept();
        return;
    }
    // The close box: save, write the day's log, then hide in the tray while scanning; the program goes on.
    event->ignore();
    SaveConfig(ctx_);
    ctx_.writeLogUnlessOff();
    // If scanning is off, the window stays where it is and a box says it will not minimise.
    if (pass_->timRun().enabled()) {
        minimizeToTray();
        return;
    }
    ctx_.services.boxes.show({text::kWillNotMinimize, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
}

// The steps every real exit runs, exactly once.
void frmMain::runExitSteps() {
    // exitDone_ makes repeated exits, from the button, the tray menu or exitProgram, run these
    // steps once.
    if (exitDone_)
        return;
    exitDone_ = true;
    step(ctx_, [&] { SaveConfig(ctx_); });
    step(ctx_, [&] { ctx_.writeLogUnlessOff(); });
    step(ctx_, [&] {
        if (onCloseConfigBackup)
            onCloseConfigBackup();
    });
    step(ctx_, [&] {
        pass_->timRun().setEnabled(false);
        tmchkTimer_->stop();
    });
    step(ctx_, [&] { tray_.remove(); });
    step(ctx_, [] { aes::KeyPool::shared().empty(); });
    // Set outside any step, so it holds even when a step above failed.
    ctx_.flags.EndRequested = true;
}

void frmMain::Form_Unload() {
    step(ctx_, [&] {
        // Started detached only if it exists in the program folder, so this process does not wait
        // for it.
        const std::string killer = ctx_.services.env.programFolder() + "/" + text::kKillOrvexExe;
        if (IsFilePresent(killer))
            ctx_.services.launcher.startDetached(killer);
    });
}

void frmMain::endNow() {
    hide();
    // endProgram is used when set; otherwise the event loop ends with code 0.
    if (endProgram)
        endProgram();
    else
        QCoreApplication::exit(0);
}

void frmMain::mPopExit_Click() {
    if (exitDone_)
        return;
    runExitSteps();
    Form_Unload();
    // Back in the tray handler, the end of the program follows (EndRequested).
}

void frmMain::cmdExit_Click() {
    if (exitDone_)
        return;
    runExitSteps();
    Form_Unload();
    // Only the Exit button path closes the password database; the tray menu's Exit does not.
    step(ctx_, [&] {
        if (closePasswordDatabase)
            closePasswordDatabase();
    });
    endNow();
}

void frmMain::exitProgram() {
    // Ends the program the same way the Exit button does.
    cmdExit_Click();
}

// ---------------------------------------------------------------------------------------------------------
// The run log

void frmMain::mnviewCL_Click() {
    // Toggles the height between kHeightTwips and kHeightWithLogTwips and keeps the width.
    if (txtDebug_->isHidden()) {
        resize(width(), twipsToPixels(kHeightWithLogTwips));
        txtDebug_->show();
    } else {
        resize(width(), twipsToPixels(kHeightTwips));
        txtDebug_->hide();
    }
}

void frmMain::mnLog_Click() {
    QAction* item = action("mnLog");
    // On opening, today's log is read into dayBuffer_ when a log writer exists and put before the
    // run log text. The buffer is then cleared, so a second opening does not add it twice.
    if (!item->isChecked()) {
        if (ctx_.services.logWriter)
            ctx_.services.logWriter->LoadTodaysLog(dayBuffer_);
        txtDebug_->setPlainText(QString::fromStdString(dayBuffer_) + txtDebug_->toPlainText());
        dayBuffer_.clear();
        if (!serverLog_)
            serverLog_ = new frmServerLog(ctx_.runLog, this);
        serverLog_->show();
        item->setChecked(true);
    } else {
        if (serverLog_)
            serverLog_->hide();
        item->setChecked(false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// MainView

void frmMain::setLabel2(const std::string& text) {
    Label2_->setText(QString::fromStdString(text));
}
std::string frmMain::label2() const {
    return Label2_->text().toStdString();
}
void frmMain::setPanel1(const std::string& text) {
    panel1_->setText(QString::fromStdString(text));
}
std::string frmMain::panel1() const {
    return panel1_->text().toStdString();
}
void frmMain::setCaption(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}
std::string frmMain::caption() const {
    return windowTitle().toStdString();
}
// Clears only minimised, maximised and full-screen, keeping other state bits such as active.
void frmMain::setWindowStateNormal() {
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}
void frmMain::setLabel2Visible(bool visible) {
    Label2_->setVisible(visible);
}
void frmMain::setLblMode(const std::string& text) {
    lblMode_->setText(QString::fromStdString(text));
}
void frmMain::setLblTotFileTobe(const std::string& text) {
    lblTotFileTobe_->setText(QString::fromStdString(text));
}
void frmMain::setLblCurrentProcessingFile(const std::string& text) {
    lblCurrentProcessingFile_->setText(QString::fromStdString(text));
}
void frmMain::setLblCurrentProcessingFileVisible(bool visible) {
    lblCurrentProcessingFile_->setVisible(visible);
}
void frmMain::setLblLastfileProcessed(const std::string& text) {
    lblLastfileProcessed_->setText(QString::fromStdString(text));
}
void frmMain::setLblCurNumFilesProcessed(const std::string& text) {
    lblCurNumFilesProcessed_->setText(QString::fromStdString(text));
}
void frmMain::setCmdStartDirVisible(bool visible) {
    cmdStartDir_->setVisible(visible);
}
void frmMain::setCmdStopDirVisible(bool visible) {
    cmdStopDir_->setVisible(visible);
}
// QWidget::repaint paints at once instead of waiting for the event loop.
void frmMain::repaint() {
    QWidget::repaint();
}
void frmMain::processEvents() {
    QCoreApplication::processEvents();
}

// waitCursor_ keeps the wait cursor from stacking: mWait twice pushes one override cursor, and a
// single mOk removes it.
void frmMain::mWait() {
    if (waitCursor_)
        return;
    waitCursor_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmMain::mOk() {
    if (!waitCursor_)
        return;
    waitCursor_ = false;
    QApplication::restoreOverrideCursor();
}

// QTimer::start on a running timer restarts its 50 ms interval.
void frmMain::enableModeTimer() {
    tmchkTimer_->start();
}

} // namespace orvex
