// The INI editor window's construction: its controls, menus and toolbar; the layout of its panes; closing.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/keypreview.h"
#include "inieditor/gui/labeledit.h"
#include "inieditor/gui/layout.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/clock.h"
#include "platform/messageboxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

// The dialog's default extension, title and filter are set before the controls exist. The controls
// are built before the menus and the toolbar, since buildToolbar fills the tbToolbar that
// buildControls creates.
frmINIEdit::frmINIEdit(IniEditContext context, QWidget* parent) : QMainWindow(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("frmINIEdit"));
    setWindowTitle(qs(kDesignCaption));
    CommonDialog1_.DefaultExt = kDialogDefaultExt;
    CommonDialog1_.DialogTitle = kDialogOpenTitle;
    CommonDialog1_.Filter = kDialogFilter;
    buildControls();
    buildMenus();
    buildToolbar();
    // The size is given in the unit toPixels converts from, the same unit toTwips gives and the
    // layout works in.
    resize(toPixels(10635), toPixels(9285));
    // The window sees every key before the tree and the list do.
    new KeyPreview(this, [this](const QKeyEvent& key) {
        // Key presses go to Form_KeyDown, and every other key event passed on goes to Form_KeyUp.
        if (key.type() == QEvent::KeyPress)
            Form_KeyDown(key.key(), key.modifiers());
        else
            Form_KeyUp(key.key(), key.modifiers());
    });
    // Keeps FileOpen in step with whether an INI file is open.
    SetINIFileOpenListener([this](bool open) { FileOpen = open; });
}

frmINIEdit::~frmINIEdit() {
    // The listener set in the constructor captures this, so it is replaced by an empty one before
    // the window is destroyed.
    SetINIFileOpenListener({});
}

void frmINIEdit::buildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    tvTreeView = new QTreeWidget(client_);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView->setHeaderHidden(true);
    // Editing starts by clicking a node that is already selected.
    tvTreeView->setEditTriggers(QAbstractItemView::SelectedClicked);
    tvTreeView->viewport()->installEventFilter(this);
    tvTreeView->viewport()->setMouseTracking(false);
    connect(tvTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // While quiet_ is set, a change of the current node does not run the click handler.
        if (!quiet_)
            tvTreeView_NodeClick(current);
    });
    treeDelegate_ = new LabelEditDelegate(this, [this](const QModelIndex& index, const QString& text) {
        // The node is looked up by the number stored under kIndexRole, not by the model index
        // itself; an unknown number refuses the edit.
        QTreeWidgetItem* node = nodeByIndex(index.data(kIndexRole).toInt());
        const bool kept = node && tvTreeView_AfterLabelEdit(node, text);
        // The status bar is refreshed only when the new label was kept, and that result is
        // returned to the delegate.
        if (kept)
            UpdateStatusBar();
        return kept;
    });
    tvTreeView->setItemDelegate(treeDelegate_);

    lvListView = new IniListView(client_);
    lvListView->setObjectName(QStringLiteral("lvListView"));
    lvListView->setGridLines(true);
    // The list follows the same rule: the status bar is refreshed only for a kept label, and the
    // result is returned.
    lvListView->afterLabelEdit = [this](int row, const QString& text) {
        const bool kept = lvListView_AfterLabelEdit(row, text);
        if (kept)
            UpdateStatusBar();
        return kept;
    };
    connect(lvListView, &IniListView::rowActivated, this, &frmINIEdit::OpenListItem);
    connect(lvListView, &IniListView::keyReleased, this, &frmINIEdit::HandleListKey);
    connect(lvListView, &IniListView::mousePressed, this, [this](Qt::MouseButton) { lvListView_MouseDown(); });
    connect(lvListView, &IniListView::mouseReleased, this,
            [this](Qt::MouseButton button, const QPoint&) { ShowListPopup(button); });

    imgSplitter = new QWidget(client_);
    imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    // The bar between the tree and the list, whose events this window watches.
    imgSplitter->setCursor(Qt::SplitHCursor);
    imgSplitter->installEventFilter(this);
    picSplitter = new QWidget(client_);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    picSplitter->setAutoFillBackground(true);
    picSplitter->setBackgroundRole(QPalette::Dark);
    picSplitter->hide();

    tbToolbar = new QToolBar(client_);
    tbToolbar->setObjectName(QStringLiteral("tbToolbar"));

    sbStatusBar = new QStatusBar(client_);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    // Panels 3 and 4 carry fixed captions; the others start empty here.
    const char* fixed[] = {nullptr, nullptr, kPanelCaps, kPanelNum, nullptr};
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(fixed[i] ? qs(fixed[i]) : QString(), sbStatusBar);
        panels_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        // Only panel 2 gets a stretch factor, so it takes all the width the others leave.
        sbStatusBar->addWidget(panels_[i], i == 1 ? 1 : 0);
    }
    // Panel 5 shows the date of the context's clock at construction, as year-month-day; nothing
    // here updates it later.
    panels_[4]->setText(ctx_.clock.now().date().toString(QStringLiteral("yyyy-MM-dd")));
}

// Each entry gets an object name so that menuEntry can find it. An empty shortcut sets none, and a
// null handler leaves the entry unconnected, as for mnuEditEditWordPad.
QAction* frmINIEdit::addMenuEntry(QMenu* menu, const char* name, const char* caption, void (frmINIEdit::*handler)(),
                                  const QKeySequence& shortcut) {
    QAction* action = menu->addAction(qs(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void frmINIEdit::buildMenus() {
    QMenu* file = menuBar()->addMenu(qs(kMenuFile));
    file->setObjectName(QStringLiteral("mnuFile"));
    addMenuEntry(file, "mnuFileExit", kMenuFileExit, &frmINIEdit::mnuFileExit_Click,
                 QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(qs(kMenuEdit));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    addMenuEntry(edit, "mnuEditEditWordPad", kMenuEditWordPad, nullptr, QKeySequence(Qt::CTRL | Qt::Key_E));
    addMenuEntry(edit, "mnuEditRename", kMenuEditRename, &frmINIEdit::mnuEditRename_Click, QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditFind", kMenuEditFind, &frmINIEdit::mnuEditFind_Click, QKeySequence(Qt::Key_F3));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditDelete", kMenuEditDelete, &frmINIEdit::mnuEditDelete_Click,
                 QKeySequence(Qt::Key_Delete));

    QMenu* view = menuBar()->addMenu(qs(kMenuView));
    view->setObjectName(QStringLiteral("mnuView"));
    addMenuEntry(view, "mnuViewStatusbar", kMenuViewStatusbar, &frmINIEdit::mnuViewStatusbar_Click,
                 QKeySequence(Qt::CTRL | Qt::Key_S));
    addMenuEntry(view, "mnuViewToolbar", kMenuViewToolbar, &frmINIEdit::ToggleToolbar);
    view->addSeparator();
    addMenuEntry(view, "mnuViewGridlines", kMenuViewGridlines, &frmINIEdit::mnuViewGridlines_Click);
    view->addSeparator();
    addMenuEntry(view, "mnuViewIcons", kMenuViewIcons, &frmINIEdit::mnuViewIcons_Click);
    addMenuEntry(view, "mnuViewSmallIcons", kMenuViewSmallIcons, &frmINIEdit::mnuViewSmallIcons_Click);
    addMenuEntry(view, "mnuViewList", kMenuViewList, &frmINIEdit::mnuViewList_Click);
    addMenuEntry(view, "mnuViewDetails", kMenuViewDetails, &frmINIEdit::mnuViewDetails_Click);
    view->addSeparator();
    addMenuEntry(view, "mnuViewRefresh", kMenuViewRefresh, &frmINIEdit::mnuViewRefresh_Click, QKeySequence(Qt::Key_F5));
    // The view entries are made checkable after they are created. The status bar, grid lines and
    // details entries start checked, matching the grid lines set on the list and the visible
    // status bar.
    for (const char* name : {"mnuViewStatusbar", "mnuViewToolbar", "mnuViewGridlines", "mnuViewIcons",
                             "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"})
        menuEntry(name)->setCheckable(true);
    for (const char* name : {"mnuViewStatusbar", "mnuViewGridlines", "mnuViewDetails"})
        menuEntry(name)->setChecked(true);

    // The pop-up menu of the panes; never in the menu bar.
    mnupop = new QMenu(qs(kMenuPop), this);
    mnupop->setObjectName(QStringLiteral("mnupop"));
    QMenu* create = mnupop->addMenu(qs(kMenuCreate));
    create->setObjectName(QStringLiteral("mnuCreate"));
    addMenuEntry(create, "mnuCreateSection", kMenuCreateSection, &frmINIEdit::mnuCreateSection_Click);
    addMenuEntry(create, "mnuCreateKeyValue", kMenuCreateKeyValue, &frmINIEdit::mnuCreateKeyValue_Click);
    addMenuEntry(mnupop, "mnuRename", kMenuRename, &frmINIEdit::mnuRename_Click);
    QMenu* remove = mnupop->addMenu(qs(kMenuDelete));
    remove->setObjectName(QStringLiteral("mnuDelete"));
    addMenuEntry(remove, "mnuDeleteSection", kMenuDeleteSection, &frmINIEdit::mnuDeleteSection_Click);
    addMenuEntry(remove, "mnuDeleteKey", kMenuDeleteKey, &frmINIEdit::mnuDeleteKey_Click);
    addMenuEntry(remove, "mnuDeleteValue", kMenuDeleteValue, &frmINIEdit::mnuDeleteValue_Click);
    mnupop->addSeparator();
    addMenuEntry(mnupop, "mnuExpande", kMenuExpande, &frmINIEdit::mnuExpande_Click);
    addMenuEntry(mnupop, "mnuExpandeAll", kMenuExpandeAll, &frmINIEdit::mnuExpandeAll_Click);
    mnupop->addSeparator();
    addMenuEntry(mnupop, "mnuCollapse", kMenuCollapse, &frmINIEdit::mnuCollapse_Click);
    addMenuEntry(mnupop, "mnuCollapseAll", kMenuCollapseAll, &frmINIEdit::mnuCollapseAll_Click);
    mnupop->addSeparator();
    addMenuEntry(mnupop, "mnuRefresh", kMenuRefresh, &frmINIEdit::mnuViewRefresh_Click);
}

void frmINIEdit::buildToolbar() {
    struct Button {
        const char* key;
        const char* tip;
        const char* image;
    };
    // Groups of two buttons; a null key marks an empty slot, so Delete stands alone in its group.
    const Button groups[][2] = {
        {{kKeyLeft, kTipBack, "Left"}, {kKeyRight, kTipForward, "Right"}},
        {{kKeyDelete, kTipDelete, "Delete"}, {nullptr, nullptr, nullptr}},
        {{kKeyWordPad, kTipWordPad, "Notepad"}, {kKeyRefresh, kTipRefresh, "Refresh"}},
        {{kKeyAbout, nullptr, "About"}, {kKeyExit, kTipExit, "Exit"}},
    };
    for (const auto& group : groups) {
        // A separator goes before every group but the first, since the toolbar is still empty when
        // the first group is added.
        if (!tbToolbar->actions().isEmpty())
            tbToolbar->addSeparator();
        for (const auto& b : group) {
            if (!b.key)
                continue;
            // A button without a tip, such as About, gets an empty text.
            QAction* action = tbToolbar->addAction(picture(b.image), b.tip ? qs(b.tip) : QString());
            // The key is kept in the action's data, where toolbarButton finds it, and a copy of it
            // goes into the click handler.
            action->setData(qs(b.key));
            action->setObjectName(QStringLiteral("tb_") + qs(b.key));
            connect(action, &QAction::triggered, this, [this, key = qs(b.key)] { tbToolbar_ButtonClick(key); });
        }
    }
    // The toolbar starts hidden, matching mnuViewToolbar's unchecked state.
    tbToolbar->hide();
}

// ---- closing ----

void frmINIEdit::closeEvent(QCloseEvent* event) {
    const Answer answer = ctx_.boxes.show({kAreYouSure, kExitTitle, Buttons::YesNo, Answer::Yes, Icon::Information});
    // Any answer but Yes ignores the close event, so the window stays open.
    if (answer != Answer::Yes) {
        event->ignore();
        return;
    }
    // The window's own windows go with it.
    UnloadFind();
    event->accept();
}

// ---- layout ----

void frmINIEdit::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmINIEdit::Form_Resize() {
    // The minimum width and the centring apply only in the normal state, never while the window is
    // minimized, maximized or full screen.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frame = frameGeometry();
        // The window is widened until the frame reaches the minimum plus one pixel: a 580-pixel
        // frame against a minimum of 600 pixels adds 21 to the width.
        if (toTwips(frame.width()) < kMinWindowWidth)
            resize(width() + toPixels(kMinWindowWidth) - frame.width() + 1, height());
        // Also as the window is first shown, so that a dialog it opens at once stands over it.
        if (const QScreen* s = screen()) {
            // Centred on the screen's whole geometry, not only its available area.
            const QRect area = s->geometry();
            move(area.x() + (area.width() - frameGeometry().width()) / 2,
                 area.y() + (area.height() - frameGeometry().height()) / 2);
        }
    }
    // A copy of the stored splitter position, passed by reference so that SizeControls can write
    // back the position the layout settles on.
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::SizeControls(double& X) {
    LayoutInput in;
    in.splitter = X;
    in.windowWidth = toTwips(frameGeometry().width());
    in.clientWidth = toTwips(client_->width());
    in.clientHeight = toTwips(client_->height());
    // isVisibleTo(this) gives the state each widget takes once the window is shown, so the layout
    // is right even before show.
    in.toolbarVisible = tbToolbar->isVisibleTo(this);
    in.toolbarHeight = toTwips(tbToolbar->sizeHint().height());
    in.statusBarVisible = sbStatusBar->isVisibleTo(this);
    in.statusBarHeight = toTwips(sbStatusBar->sizeHint().height());
    in.columns = 2;
    // The layout is computed in the toTwips unit from this input; the geometry below converts each
    // result back with toPixels.
    const Layout l = iniedit::SizeControls(in);
    X = l.splitter;
    // Kept so that the next resize starts from the splitter position the layout returned.
    splitterLeft_ = l.splitter;
    // The toolbar sits at the top and the status bar at the bottom of the client area, each at its
    // preferred height.
    tbToolbar->setGeometry(0, 0, client_->width(), tbToolbar->sizeHint().height());
    sbStatusBar->setGeometry(0, client_->height() - sbStatusBar->sizeHint().height(), client_->width(),
                             sbStatusBar->sizeHint().height());
    panels_[0]->setFixedWidth(toPixels(l.panel1Width));
    // The tree's left edge and the splitter's width come from LayoutInput as given, not from the
    // computed layout.
    tvTreeView->setGeometry(toPixels(in.treeLeft), toPixels(l.top), toPixels(l.treeWidth), toPixels(l.height));
    imgSplitter->setGeometry(toPixels(l.splitter), toPixels(l.top), toPixels(in.splitterWidth), toPixels(l.height));
    lvListView->setGeometry(toPixels(l.listLeft), toPixels(l.top), toPixels(l.listWidth), toPixels(l.height));
    lvListView->setColumnWidth(toPixels(l.columnWidth));
}

// ---- for tests ----

QString frmINIEdit::statusPanel(int panel) const {
    // Panels are numbered from 1: statusPanel(1) reads panels_[0], and only 1 to 5 exist.
    return panels_[panel - 1]->text();
}

QAction* frmINIEdit::toolbarButton(const QString& key) const {
    for (QAction* action : tbToolbar->actions())
        if (action->data().toString() == key)
            return action;
    // nullptr when no button carries that key.
    return nullptr;
}

QAction* frmINIEdit::menuEntry(const char* name) const {
    // Looks the action up by object name among all of the window's descendants; nullptr when none
    // has that name.
    return findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace orvex::iniedit
