#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frmfind.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/iniparse.h"
#include "inieditor/gui/keypreview.h"
#include "inieditor/gui/labeledit.h"
#include "inieditor/gui/layout.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/linestream.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/clock.h"
#include "platform/messageboxes.h"
#include "platform/pathtext.h"
#include "platform/twips.h"
#include "profileapi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

namespace orvex::iniedit {

namespace {

using namespace orvex::initext;
using namespace orvex::ini;

constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kNodeKeyRole = Qt::UserRole + 2;

QString qs(const char* text) { return QString::fromUtf8(text); }

double toTwips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }
int toPixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel); }

// The first letter of every word upper case, the others lower case; words are separated by blanks.
QString properCase(const QString& text) {
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return out;
}

// The pictures of the tree, the list and the toolbar, from the desktop's own icon set.
QIcon lookUpPicture(const QString& name) {
    static const struct {
        const char* name;
        QStyle::StandardPixmap pixmap;
    } pictures[] = {
        {"Key", QStyle::SP_FileIcon},           {"Value", QStyle::SP_FileDialogDetailedView},
        {"Left", QStyle::SP_ArrowLeft},         {"Right", QStyle::SP_ArrowRight},
        {"Delete", QStyle::SP_TrashIcon},       {"Notepad", QStyle::SP_FileDialogContentsView},
        {"Refresh", QStyle::SP_BrowserReload},  {"About", QStyle::SP_DialogHelpButton},
        {"Exit", QStyle::SP_DialogCloseButton},
    };
    QStyle* style = QApplication::style();
    if (name == QLatin1String("Section")) { // a closed folder, open while selected
        QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
        icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        return icon;
    }
    for (const auto& p : pictures)
        if (name == QLatin1String(p.name))
            return style->standardIcon(p.pixmap);
    return {};
}

// Looked up once: a file of many keys shows the same few pictures many times.
const QIcon& picture(const char* name) {
    static QHash<QString, QIcon> pictures;
    auto it = pictures.find(qs(name));
    if (it == pictures.end())
        it = pictures.insert(qs(name), lookUpPicture(qs(name)));
    return *it;
}

// A normal file: it exists, is a regular file and is not hidden.
bool normalFileExists(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return isRegularFile(path) && !name.empty() && name.front() != '.';
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string windowsFolder() {
    char buffer[4096] = {};
    const UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool blankAtEnds(const QString& name) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    return blank(name.front()) || blank(name.back());
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// Names that the file can hold and read back as the same name.
bool goodSectionName(const QString& name) {
    return !name.isEmpty() && !hasLineBreak(name) && !blankAtEnds(name) && !name.contains(QLatin1Char(']'));
}

bool goodKeyName(const QString& name) {
    return !name.isEmpty() && !hasLineBreak(name) && !blankAtEnds(name) && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
}

// A name as the profile lookups find it: without the blanks at its ends, letters in lower case. Two names
// the lookups take for one are the same name here too.
QString lookupName(const QString& name) {
    return pathToQString(lookupKey(qStringToPath(name)));
}

bool sameName(const QString& a, const QString& b) {
    return lookupName(a) == lookupName(b);
}

bool nameTaken(const QString& name, const QStringList& names) {
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); });
}

// The first of base0, base1, ... that no sibling bears.
QString freeName(const QString& base, const QStringList& siblings) {
    for (int n = 0;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!nameTaken(candidate, siblings))
            return candidate;
    }
}

QStringList textsOf(const QList<QTreeWidgetItem*>& nodes) {
    QStringList texts;
    for (const QTreeWidgetItem* node : nodes)
        texts << node->text(0);
    return texts;
}

QList<QTreeWidgetItem*> childrenOf(const QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < node->childCount(); ++i)
        children << node->child(i);
    return children;
}

} // namespace

frmINIEdit::frmINIEdit(IniEditContext context, QWidget* parent) : QMainWindow(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("frmINIEdit"));
    setWindowTitle(qs(kDesignCaption));
    CommonDialog1_.DefaultExt = kDialogDefaultExt;
    CommonDialog1_.DialogTitle = kDialogOpenTitle;
    CommonDialog1_.Filter = kDialogFilter;
    buildControls();
    buildMenus();
    buildToolbar();
    resize(toPixels(10635), toPixels(9285));
    // The window sees every key before the tree and the list do.
    new KeyPreview(this, [this](const QKeyEvent& key) {
        if (key.type() == QEvent::KeyPress)
            Form_KeyDown(key.key(), key.modifiers());
        else
            Form_KeyUp(key.key(), key.modifiers());
    });
    SetINIFileOpenListener([this](bool open) { FileOpen = open; });
}

frmINIEdit::~frmINIEdit() { SetINIFileOpenListener({}); }

void frmINIEdit::buildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    tvTreeView = new QTreeWidget(client_);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView->setHeaderHidden(true);
    tvTreeView->setEditTriggers(QAbstractItemView::SelectedClicked);
    tvTreeView->viewport()->installEventFilter(this);
    tvTreeView->viewport()->setMouseTracking(false);
    connect(tvTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!quiet_)
            tvTreeView_NodeClick(current);
    });
    treeDelegate_ = new LabelEditDelegate(this, [this](const QModelIndex& index, const QString& text) {
        QTreeWidgetItem* node = nodeByIndex(index.data(kIndexRole).toInt());
        const bool kept = node && tvTreeView_AfterLabelEdit(node, text);
        if (kept)
            UpdateStatusBar();
        return kept;
    });
    tvTreeView->setItemDelegate(treeDelegate_);

    lvListView = new IniListView(client_);
    lvListView->setObjectName(QStringLiteral("lvListView"));
    lvListView->setGridLines(true);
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
    const char* fixed[] = {nullptr, nullptr, kPanelCaps, kPanelNum, nullptr};
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(fixed[i] ? qs(fixed[i]) : QString(), sbStatusBar);
        panels_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        sbStatusBar->addWidget(panels_[i], i == 1 ? 1 : 0);
    }
    panels_[4]->setText(ctx_.clock.now().date().toString(QStringLiteral("yyyy-MM-dd")));
}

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
    addMenuEntry(file, "mnuFileExit", kMenuFileExit, &frmINIEdit::mnuFileExit_Click, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(qs(kMenuEdit));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    addMenuEntry(edit, "mnuEditEditWordPad", kMenuEditWordPad, nullptr, QKeySequence(Qt::CTRL | Qt::Key_E));
    addMenuEntry(edit, "mnuEditRename", kMenuEditRename, &frmINIEdit::mnuEditRename_Click, QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditFind", kMenuEditFind, &frmINIEdit::mnuEditFind_Click, QKeySequence(Qt::Key_F3));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditDelete", kMenuEditDelete, &frmINIEdit::mnuEditDelete_Click, QKeySequence(Qt::Key_Delete));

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
    addMenuEntry(view, "mnuViewRefresh", kMenuViewRefresh, &frmINIEdit::mnuViewRefresh_Click,
                 QKeySequence(Qt::Key_F5));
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
    const Button groups[][2] = {
        {{kKeyLeft, kTipBack, "Left"}, {kKeyRight, kTipForward, "Right"}},
        {{kKeyDelete, kTipDelete, "Delete"}, {nullptr, nullptr, nullptr}},
        {{kKeyWordPad, kTipWordPad, "Notepad"}, {kKeyRefresh, kTipRefresh, "Refresh"}},
        {{kKeyAbout, nullptr, "About"}, {kKeyExit, kTipExit, "Exit"}},
    };
    for (const auto& group : groups) {
        if (!tbToolbar->actions().isEmpty())
            tbToolbar->addSeparator();
        for (const auto& b : group) {
            if (!b.key)
                continue;
            QAction* action = tbToolbar->addAction(picture(b.image), b.tip ? qs(b.tip) : QString());
            action->setData(qs(b.key));
            action->setObjectName(QStringLiteral("tb_") + qs(b.key));
            connect(action, &QAction::triggered, this, [this, key = qs(b.key)] { tbToolbar_ButtonClick(key); });
        }
    }
    tbToolbar->hide();
}

// ---- loading, parsing and display ----

void frmINIEdit::Form_Load(const std::string& commandLine) {
    WindowsFolder = windowsFolder();
    tbToolbar->hide();
    if (!commandLine.empty()) {
        OpenINIFile(absolutePath(commandLine));
        EnableFileCommands();
        if (normalFileExists(GetINIFileName()))
            FilltvTreeView();
        else
            setCaptionForFile();
    } else {
        OpenINIFile("");
        EnableFileCommands();
        OpenINIDialog();
    }
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::setCaptionForFile() {
    setWindowTitle(QString::fromStdString(ctx_.appTitle) + qs(kCaptionOpen) +
                   properCase(pathToQString(GetINIFileName())) + qs(kCaptionClose));
}

QTreeWidgetItem* frmINIEdit::makeSectionNode(const QString& name) {
    if (sectionByKey(name) || readsAsNumber(qStringToPath(name)))
        return nullptr;
    auto* node = makeKeyNode(name);
    node->setIcon(0, picture("Section"));
    node->setData(0, kNodeKeyRole, lookupName(name));
    return node;
}

QTreeWidgetItem* frmINIEdit::makeKeyNode(const QString& name) {
    auto* node = new QTreeWidgetItem(QStringList{name});
    node->setIcon(0, picture("Key"));
    node->setData(0, kIndexRole, nextNodeIndex_++);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

QTreeWidgetItem* frmINIEdit::sectionByKey(const QString& name) const {
    const QString key = lookupName(name);
    for (int i = 0; i < tvTreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvTreeView->topLevelItem(i);
        if (node->data(0, kNodeKeyRole).toString() == key)
            return node;
    }
    return nullptr;
}

QTreeWidgetItem* frmINIEdit::nodeByIndex(int index) const {
    for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
        if (nodeIndex(*it) == index)
            return *it;
    return nullptr;
}

int frmINIEdit::nodeIndex(const QTreeWidgetItem* node) { return node ? node->data(0, kIndexRole).toInt() : 0; }

void frmINIEdit::selectNode(QTreeWidgetItem* node) {
    quiet_ = true;
    tvTreeView->setCurrentItem(node);
    quiet_ = false;
}

void frmINIEdit::FilltvTreeView() {
    if (!FileOpen)
        return;
    setCaptionForFile();
    quiet_ = true;
    tvTreeView->clear();
    quiet_ = false;
    SectionCount = 0;
    const std::string path = GetINIFileName();
    if (!path.empty()) {
        // The nodes are built apart from the tree and added in one go.
        QList<QTreeWidgetItem*> sections;
        QHash<QString, QTreeWidgetItem*> byKey;
        ParseSink sink;
        sink.section = [&](const std::string& name) {
            ++SectionCount;
            const QString text = pathToQString(name);
            if (byKey.contains(lookupName(text)))
                return;
            if (QTreeWidgetItem* node = makeSectionNode(text)) {
                byKey.insert(lookupName(text), node);
                sections.append(node);
            }
        };
        sink.key = [&](const std::string& section, const std::string& key) {
            if (QTreeWidgetItem* parent = byKey.value(lookupName(pathToQString(section))))
                parent->addChild(makeKeyNode(pathToQString(key)));
        };
        parseIniFile(path, sink);
        tvTreeView->addTopLevelItems(sections);
    }
    CheckFile();
    if (FileIsEmpty) {
        lvListView->clear();
        ctx_.boxes.show({kInvalidFile, kInvalidTitle, Buttons::Ok, Answer::Ok, Icon::Critical});
    } else {
        QTreeWidgetItem* first = tvTreeView->topLevelItem(0);
        selectNode(first);
        first->setExpanded(true);
        tvTreeView_NodeClick(first);
    }
    // An open find window searches the new tree, from its first section on.
    if (FindIsLoaded())
        Find_->txtFind_KeyUp(0, Qt::NoModifier);
}

void frmINIEdit::tvTreeView_NodeClick(QTreeWidgetItem* node) {
    if (!FileOpen || FileIsEmpty || !node)
        return;
    lvListView->clear();
    if (!node->parent()) {
        menuEntry("mnuViewDetails")->setEnabled(true);
        mnuViewDetails_Click();
        std::vector<std::string> keys;
        for (int i = 0; i < node->childCount(); ++i)
            keys.push_back(qStringToPath(node->child(i)->text(0)));
        const auto values = ReadINIStrings(qStringToPath(node->text(0)), keys);
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem* child = node->child(i);
            const int row = lvListView->addItem(child->text(0), picture("Key"), nodeIndex(child));
            lvListView->setSubItem(row, pathToQString(values[static_cast<std::size_t>(i)]));
        }
    } else {
        menuEntry("mnuViewDetails")->setEnabled(false);
        mnuViewList_Click();
        const std::string value = ReadINIString(qStringToPath(node->parent()->text(0)), qStringToPath(node->text(0)));
        lvListView->addItem(pathToQString(value), picture("Value"), 0);
    }
    const bool selected = lvListView->selectedRow() >= 0;
    menuEntry("mnuDeleteValue")->setEnabled(selected);
    menuEntry("mnuDeleteKey")->setEnabled(selected);
    UpdateStatusBar();
}

void frmINIEdit::setButtonsEnabled(bool enabled) {
    for (QAction* action : tbToolbar->actions())
        action->setEnabled(enabled);
}

void frmINIEdit::setButtonEnabled(const char* key, bool enabled) {
    if (QAction* button = toolbarButton(qs(key)))
        button->setEnabled(enabled);
}

void frmINIEdit::EnableFileCommands() {
    if (FileOpen) {
        setButtonsEnabled(true);
        menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"))->setEnabled(true);
        menuEntry("mnuViewRefresh")->setEnabled(true);
        return;
    }
    quiet_ = true;
    tvTreeView->clear();
    quiet_ = false;
    lvListView->clear();
    setButtonsEnabled(false);
    for (const char* key : {kKeyNew, kKeyOpen, kKeyGridlines, kKeyAbout, kKeyWinIni, kKeySystemIni, kKeyExit})
        setButtonEnabled(key, true);
    UpdateStatusBar();
    menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"))->setEnabled(false);
    menuEntry("mnuViewRefresh")->setEnabled(false);
    setWindowTitle(properCase(QString::fromStdString(ctx_.appTitle)));
}

void frmINIEdit::CheckFile() {
    const bool empty = tvTreeView->topLevelItemCount() == 0;
    FileIsEmpty = empty;
    for (const char* name : {"mnuEditDelete", "mnuEditRename", "mnuEditFind"})
        menuEntry(name)->setEnabled(!empty);
    setButtonsEnabled(!empty);
    if (!empty)
        return;
    for (const char* key : {kKeyNew, kKeyOpen, kKeyClose, kKeyGridlines, kKeyAbout, kKeyWinIni, kKeySystemIni,
                            kKeyExit, kKeyWordPad, kKeyRefresh})
        setButtonEnabled(key, true);
    panels_[0]->clear();
    panels_[1]->clear();
}

void frmINIEdit::UpdateStatusBar() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (FileIsEmpty || !FileOpen || !node) {
        panels_[0]->clear();
        panels_[1]->clear();
        return;
    }
    if (!node->parent()) {
        int nodes = 0;
        for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
            ++nodes;
        panels_[0]->setText(QString::number(SectionCount) + qs(kStatusSections) + QString::number(nodes - SectionCount) +
                            qs(kStatusKeys));
        panels_[1]->setText(QString::number(lvListView->count()) + qs(kStatusInSection) + node->text(0) +
                            qs(kStatusClose));
        return;
    }
    const int row = lvListView->selectedRow();
    panels_[0]->setText(QString::number(node->parent()->childCount()) + qs(kStatusKeysIn) + node->parent()->text(0) +
                        qs(kStatusClose));
    panels_[1]->setText(qs(kStatusValue) + (row >= 0 ? lvListView->text(row) : QString()) + qs(kStatusInKey) +
                        node->text(0) + qs(kStatusClose));
}

// ---- file commands and toolbar ----

void frmINIEdit::tbToolbar_ButtonClick(const QString& key) {
    const std::string k = key.toStdString();
    if (k == kKeyNew) {
        NewINIFile();
    } else if (k == kKeyOpen) {
        OpenINIDialog();
    } else if (k == kKeyClose) {
        CloseINIFile();
    } else if (k == kKeyExit) {
        mnuFileExit_Click();
    } else if (k == kKeyWinIni) {
        openSystemFile(kWinIni);
    } else if (k == kKeySystemIni) {
        openSystemFile(kSystemIni);
    } else if (k == kKeyGridlines) {
        mnuViewGridlines_Click();
    } else if (k == kKeyFind) {
        mnuEditFind_Click();
    } else if (k == kKeyLeft || k == kKeyRight) {
        tvTreeView->setFocus();
        QTreeWidgetItem* node = tvTreeView->currentItem();
        std::vector<int> keys;
        if (k == kKeyLeft)
            keys = {Qt::Key_Up};
        else if (node && !node->parent())
            keys = node->childCount() == 0 ? std::vector<int>{Qt::Key_Down, Qt::Key_Right} : std::vector<int>{Qt::Key_Right};
        else
            keys = {Qt::Key_Down};
        for (int press : keys) {
            QKeyEvent down(QEvent::KeyPress, press, Qt::NoModifier);
            QApplication::sendEvent(tvTreeView, &down);
            QKeyEvent up(QEvent::KeyRelease, press, Qt::NoModifier);
            QApplication::sendEvent(tvTreeView, &up);
        }
    } else if (k == kKeyDelete) {
        mnuEditDelete_Click();
    } else if (k == kKeyRefresh) {
        mnuViewRefresh_Click();
    } else if (k == kKeyRename) {
        mnuEditRename_Click();
    } else if (k == kKeyAbout) {
        ShowAbout();
    }
}

bool frmINIEdit::chooseFile(bool save) {
    CommonDialog1_.InitDir = WindowsFolder;
    const auto chosen = ctx_.dialogs.show(CommonDialog1_, save);
    if (!chosen || chosen->empty())
        return false;
    CommonDialog1_.FileName = *chosen;
    OpenINIFile(absolutePath(*chosen));
    return true;
}

void frmINIEdit::NewINIFile() {
    CommonDialog1_.DialogTitle = kDialogNewTitle;
    if (!chooseFile(true))
        return;
    // An existing file keeps everything it holds: only a missing "New Key" is added, and the whole file shown.
    if (!ReadINIRaw(kNewSection, kNewKey))
        WriteINIString(kNewSection, kNewKey, kNewValue);
    EnableFileCommands();
    FilltvTreeView();
    QTreeWidgetItem* section = sectionByKey(qs(kNewSection));
    for (int i = 0; section && i < section->childCount(); ++i) {
        if (sameName(section->child(i)->text(0), qs(kNewKey))) {
            section->setExpanded(true);
            selectNode(section->child(i));
            tvTreeView_NodeClick(section->child(i));
            break;
        }
    }
    UnloadFind();
}

void frmINIEdit::OpenINIDialog() {
    CommonDialog1_.Flags = kFileMustExist;
    if (!chooseFile(false))
        return;
    EnableFileCommands();
    FilltvTreeView();
}

void frmINIEdit::CloseINIFile() {
    OpenINIFile("");
    EnableFileCommands();
    UnloadFind();
}

void frmINIEdit::mnuEditFind_Click() {
    if (!Find_)
        Find_ = new frmFind(tvTreeView, this);
    Find_->showBesideOwner();
}

void frmINIEdit::UnloadFind() {
    delete Find_.data();
}

frmFind* frmINIEdit::findWindow() const {
    return Find_.data();
}

void frmINIEdit::openSystemFile(const char* name) {
    OpenINIFile(profilePath(name));
    EnableFileCommands();
    FilltvTreeView();
}

void frmINIEdit::mnuFileExit_Click() { close(); }

void frmINIEdit::ShowAbout() {
    if (ctx_.showAbout)
        ctx_.showAbout(this);
}

// ---- views ----

void frmINIEdit::setListStyle(int view, QAction* checked) {
    lvListView->setView(static_cast<IniListView::View>(view));
    for (const char* name : {"mnuViewIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"})
        menuEntry(name)->setChecked(menuEntry(name) == checked);
}

void frmINIEdit::mnuViewIcons_Click() { setListStyle(IniListView::Icons, menuEntry("mnuViewIcons")); }
void frmINIEdit::mnuViewSmallIcons_Click() { setListStyle(IniListView::SmallIcons, menuEntry("mnuViewSmallIcons")); }
void frmINIEdit::mnuViewList_Click() { setListStyle(IniListView::List, menuEntry("mnuViewList")); }
void frmINIEdit::mnuViewDetails_Click() { setListStyle(IniListView::Report, menuEntry("mnuViewDetails")); }

void frmINIEdit::mnuViewGridlines_Click() {
    // The list's own state decides: a checkable menu entry has already flipped when its handler runs.
    QAction* entry = menuEntry("mnuViewGridlines");
    const bool on = !lvListView->gridLines();
    lvListView->setGridLines(on);
    entry->setChecked(on);
    if (QAction* button = toolbarButton(qs(kKeyGridlines))) {
        button->setCheckable(true);
        button->setChecked(on);
    }
}

void frmINIEdit::toggleBar(QWidget* bar, const char* entryName) {
    const bool show = !bar->isVisibleTo(this);
    bar->setVisible(show);
    menuEntry(entryName)->setChecked(show);
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::mnuViewStatusbar_Click() { toggleBar(sbStatusBar, "mnuViewStatusbar"); }

void frmINIEdit::ToggleToolbar() { toggleBar(tbToolbar, "mnuViewToolbar"); }

void frmINIEdit::mnuExpande_Click() {
    if (QTreeWidgetItem* node = tvTreeView->currentItem())
        node->setExpanded(true);
}

void frmINIEdit::mnuCollapse_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!node)
        return;
    (node->parent() ? node->parent() : node)->setExpanded(false);
}

void frmINIEdit::mnuExpandeAll_Click() {
    if (tvTreeView->currentItem())
        tvTreeView->expandAll();
}

void frmINIEdit::mnuCollapseAll_Click() {
    if (tvTreeView->currentItem())
        tvTreeView->collapseAll();
}

void frmINIEdit::mnuViewRefresh_Click() { FilltvTreeView(); }

// ---- keys ----

void frmINIEdit::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!FileOpen || FileIsEmpty)
        return;
    if (NodeDragging && key == Qt::Key_Control && modifiers == Qt::ControlModifier) {
        CopyNode = true;
        tvTreeView->viewport()->setCursor(Qt::DragCopyCursor);
    }
}

void frmINIEdit::Form_KeyUp(int key, Qt::KeyboardModifiers) {
    if (!FileOpen || FileIsEmpty)
        return;
    if (key == Qt::Key_Menu)
        popup(mnupop);
    else if (key == Qt::Key_F1)
        ShowAbout();
    CopyNode = false;
    if (NodeDragging)
        tvTreeView->viewport()->setCursor(Qt::DragMoveCursor);
}

void frmINIEdit::HandleListKey(int key) {
    if (!FileOpen || FileIsEmpty)
        return;
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (key == Qt::Key_Backspace && node && node->parent()) {
        QTreeWidgetItem* section = node->parent();
        selectNode(section);
        tvTreeView_NodeClick(section);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OpenListItem();
    }
}

void frmINIEdit::OpenListItem() {
    if (!FileOpen || FileIsEmpty)
        return;
    const int row = lvListView->selectedRow();
    QTreeWidgetItem* node = row >= 0 ? nodeByIndex(lvListView->tag(row)) : nullptr;
    if (!node)
        return;
    selectNode(node);
    tvTreeView_NodeClick(node);
}

bool frmINIEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgSplitter) {
        if (event->type() == QEvent::MouseButtonPress)
            imgSplitter_MouseDown();
        else if (event->type() == QEvent::MouseMove)
            imgSplitter_MouseMove(toTwips(static_cast<QMouseEvent*>(event)->position().toPoint().x()));
        else if (event->type() == QEvent::MouseButtonRelease)
            imgSplitter_MouseUp();
        return false;
    }
    const QEvent::Type type = event->type();
    if (watched == tvTreeView->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease))
        return treeMouseEvent(type, *static_cast<QMouseEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

// The tree's mouse: pressing picks the node a drag would carry, moving with the left button drags a
// key, releasing drops it or shows the pop-up menu. True when the event is used up.
bool frmINIEdit::treeMouseEvent(QEvent::Type type, const QMouseEvent& mouse) {
    const QPoint pos = mouse.position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        PickDragNode(pos);
        pressPos_ = pos;
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (mouse.buttons() != Qt::LeftButton || !nodDrag || !nodDrag->parent())
            return false;
        if (!NodeDragging && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
            StartTreeDrag(mouse.buttons());
        if (NodeDragging)
            tvTreeView_DragOver(pos);
        return NodeDragging;
    }
    if (NodeDragging) {
        tvTreeView_DragOver(pos);
        tvTreeView_DragDrop();
        return true;
    }
    ShowTreePopup(mouse.button());
    return false;
}

// ---- closing ----

void frmINIEdit::closeEvent(QCloseEvent* event) {
    const Answer answer = ctx_.boxes.show({kAreYouSure, kExitTitle, Buttons::YesNo, Answer::Yes, Icon::Information});
    if (answer != Answer::Yes) {
        event->ignore();
        return;
    }
    // The window's own windows go with it.
    UnloadFind();
    event->accept();
}

// ---- layout and splitter ----

void frmINIEdit::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmINIEdit::Form_Resize() {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frame = frameGeometry();
        if (toTwips(frame.width()) < kMinWindowWidth)
            resize(width() + toPixels(kMinWindowWidth) - frame.width() + 1, height());
        // Also as the window is first shown, so that a dialog it opens at once stands over it.
        if (const QScreen* s = screen()) {
            const QRect area = s->geometry();
            move(area.x() + (area.width() - frameGeometry().width()) / 2,
                 area.y() + (area.height() - frameGeometry().height()) / 2);
        }
    }
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::SizeControls(double& X) {
    LayoutInput in;
    in.splitter = X;
    in.windowWidth = toTwips(frameGeometry().width());
    in.clientWidth = toTwips(client_->width());
    in.clientHeight = toTwips(client_->height());
    in.toolbarVisible = tbToolbar->isVisibleTo(this);
    in.toolbarHeight = toTwips(tbToolbar->sizeHint().height());
    in.statusBarVisible = sbStatusBar->isVisibleTo(this);
    in.statusBarHeight = toTwips(sbStatusBar->sizeHint().height());
    in.columns = 2;
    const Layout l = iniedit::SizeControls(in);
    X = l.splitter;
    splitterLeft_ = l.splitter;
    tbToolbar->setGeometry(0, 0, client_->width(), tbToolbar->sizeHint().height());
    sbStatusBar->setGeometry(0, client_->height() - sbStatusBar->sizeHint().height(), client_->width(),
                             sbStatusBar->sizeHint().height());
    panels_[0]->setFixedWidth(toPixels(l.panel1Width));
    tvTreeView->setGeometry(toPixels(in.treeLeft), toPixels(l.top), toPixels(l.treeWidth), toPixels(l.height));
    imgSplitter->setGeometry(toPixels(l.splitter), toPixels(l.top), toPixels(in.splitterWidth), toPixels(l.height));
    lvListView->setGeometry(toPixels(l.listLeft), toPixels(l.top), toPixels(l.listWidth), toPixels(l.height));
    lvListView->setColumnWidth(toPixels(l.columnWidth));
}

void frmINIEdit::imgSplitter_MouseDown() {
    const QRect s = imgSplitter->geometry();
    picSplitter->setGeometry(s.x(), s.y(), s.width() / 4, std::max(0, s.height() - toPixels(kBarShorter)));
    picSplitter->show();
    picSplitter->raise();
    SplitterMoving = true;
}

void frmINIEdit::imgSplitter_MouseMove(double x) {
    if (!SplitterMoving)
        return;
    const double position = splitterBarPosition(splitterLeft_ + x, toTwips(frameGeometry().width()));
    picSplitter->move(toPixels(position), picSplitter->y());
}

void frmINIEdit::imgSplitter_MouseUp() {
    if (!SplitterMoving)
        return;
    double x = toTwips(picSplitter->x());
    SizeControls(x);
    picSplitter->hide();
    SplitterMoving = false;
}

// ---- creating, renaming and deleting ----

bool frmINIEdit::confirm(const QString& text, const char* title) {
    return ctx_.boxes.show({qStringToPath(text), title, Buttons::OkCancel, Answer::Ok, Icon::Exclamation}) == Answer::Ok;
}

bool frmINIEdit::confirmedWrite(const QString& text, const char* title, const std::function<bool()>& write) {
    if (!confirm(text, title))
        return false;
    if (write())
        return true;
    reportWriteFailure();
    return false;
}

void frmINIEdit::tell(const QString& text, const char* title, Icon icon) {
    ctx_.boxes.show({qStringToPath(text), title, Buttons::Ok, Answer::Ok, icon});
}

void frmINIEdit::reportWriteFailure() { tell(qs(kWriteFailed), ctx_.appTitle.c_str(), Icon::Exclamation); }

void frmINIEdit::refuseName(const QString& text, const char* title, Icon icon, const std::function<void()>& reopen) {
    tell(text, title, icon);
    QTimer::singleShot(0, this, reopen);
}

void frmINIEdit::editNodeLabel(QTreeWidgetItem* node, const QString& text) {
    selectNode(node);
    treeDelegate_->edit(tvTreeView, tvTreeView->currentIndex(), text);
}

void frmINIEdit::removeNode(QTreeWidgetItem* node) {
    if (node == nodDrag)
        nodDrag = nullptr;
    if (node == dropHighlight_)
        dropHighlight_ = nullptr;
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : tvTreeView->indexOfTopLevelItem(node);
    quiet_ = true;
    delete node;
    quiet_ = false;
    if (tvTreeView->currentItem())
        return;
    // The node that took the removed one's place, else the one before it, else its section.
    const int count = parent ? parent->childCount() : tvTreeView->topLevelItemCount();
    const int at = std::min(index, count - 1);
    QTreeWidgetItem* next = at < 0 ? parent : (parent ? parent->child(at) : tvTreeView->topLevelItem(at));
    if (next)
        selectNode(next);
}

void frmINIEdit::mnuCreateSection_Click() {
    if (!FileOpen)
        return;
    QList<QTreeWidgetItem*> sections;
    for (int i = 0; i < tvTreeView->topLevelItemCount(); ++i)
        sections << tvTreeView->topLevelItem(i);
    const QString name = FileIsEmpty ? qs(kNewSection) : freeName(qs(kNewSection), textsOf(sections));
    if (!WriteINIString(qStringToPath(name), kNewKey, kNewValue)) {
        reportWriteFailure();
        return;
    }
    QTreeWidgetItem* section = makeSectionNode(name);
    tvTreeView->addTopLevelItem(section);
    section->addChild(makeKeyNode(qs(kNewKey)));
    if (FileIsEmpty)
        CheckFile();
    ++SectionCount;
    selectNode(section);
    tvTreeView_NodeClick(section);
    section->setExpanded(true);
    editNodeLabel(section);
}

void frmINIEdit::mnuCreateKeyValue_Click() {
    if (!FileOpen)
        return;
    if (FileIsEmpty) {
        mnuCreateSection_Click();
        return;
    }
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!node)
        return;
    QTreeWidgetItem* section = node->parent() ? node->parent() : node;
    const QString key = section->childCount() > 0 ? freeName(qs(kNewKey), textsOf(childrenOf(section))) : qs(kNewKey);
    if (!WriteINIString(qStringToPath(section->text(0)), qStringToPath(key), kNewValue)) {
        reportWriteFailure();
        return;
    }
    QTreeWidgetItem* keyNode = makeKeyNode(key);
    section->addChild(keyNode);
    section->setExpanded(true);
    // The list follows the tree, so that the list's commands act on what it shows.
    selectNode(keyNode);
    tvTreeView_NodeClick(keyNode);
    editNodeLabel(keyNode);
}

void frmINIEdit::mnuDeleteSection_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!FileOpen || FileIsEmpty || !node)
        return;
    QTreeWidgetItem* section = node->parent() ? node->parent() : node;
    const QString name = section->text(0);
    if (!confirmedWrite(qs(kDeleteSectionAsk) + name + qs(kAskEnd), kDeleteSectionTitle,
                        [&] { return DeleteINISection(qStringToPath(name)); }))
        return;
    removeNode(section);
    --SectionCount;
    if (tvTreeView->topLevelItemCount() == 0) {
        lvListView->clear();
        CheckFile();
        return;
    }
    tvTreeView_NodeClick(tvTreeView->currentItem());
}

void frmINIEdit::mnuDeleteKey_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!FileOpen || FileIsEmpty || !node)
        return;
    QTreeWidgetItem* target = node;
    if (!node->parent()) {
        const int row = lvListView->selectedRow();
        target = row >= 0 ? nodeByIndex(lvListView->tag(row)) : nullptr;
    }
    if (!target || !target->parent())
        return;
    const QString section = target->parent()->text(0);
    const QString key = target->text(0);
    if (!confirmedWrite(qs(kDeleteKeyAsk) + key + qs(kAskEnd), kDeleteKeyTitle,
                        [&] { return DeleteINIKey(qStringToPath(section), qStringToPath(key)); }))
        return;
    removeNode(target);
    tvTreeView_NodeClick(tvTreeView->currentItem());
}

void frmINIEdit::mnuDeleteValue_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    const int row = lvListView->selectedRow();
    if (!FileOpen || FileIsEmpty || !node || row < 0)
        return;
    const bool valueRow = lvListView->tag(row) == 0;
    if (valueRow && !node->parent())
        return;
    QTreeWidgetItem* section = valueRow ? node->parent() : node;
    const QString key = valueRow ? node->text(0) : lvListView->text(row);
    const QString value = valueRow ? lvListView->text(row) : lvListView->subItem(row);
    if (!confirmedWrite(qs(kDeleteValueAsk) + value + qs(kAskEnd), kDeleteValueTitle,
                        [&] { return ClearINIValue(qStringToPath(section->text(0)), qStringToPath(key)); }))
        return;
    if (!valueRow) {
        lvListView->setSubItem(row, QString());
        UpdateStatusBar();
        return;
    }
    lvListView->setText(row, QString());
    selectNode(section);
    tvTreeView_NodeClick(section);
}

void frmINIEdit::mnuEditRename_Click() {
    const QWidget* focus = QApplication::focusWidget();
    if (!FileOpen || FileIsEmpty || !focus)
        return;
    if (focus == tvTreeView || tvTreeView->isAncestorOf(focus)) {
        if (QTreeWidgetItem* node = tvTreeView->currentItem())
            editNodeLabel(node);
    } else if (lvListView->isAncestorOf(focus)) {
        lvListView->startEdit(lvListView->selectedRow());
    }
}

void frmINIEdit::mnuRename_Click() { mnuEditRename_Click(); }

void frmINIEdit::mnuEditDelete_Click() { popup(submenu("mnuDelete")); }

bool frmINIEdit::tvTreeView_AfterLabelEdit(QTreeWidgetItem* node, const QString& newText) {
    const QString old = node->text(0);
    auto reopen = [this, index = nodeIndex(node), newText] {
        if (QTreeWidgetItem* again = nodeByIndex(index))
            editNodeLabel(again, newText);
    };
    if (!node->parent()) {
        if (!goodSectionName(newText)) {
            refuseName(qs(kBadSectionName), kRenameSectionTitle, Icon::Exclamation, reopen);
            return false;
        }
        for (int i = 0; i < tvTreeView->topLevelItemCount(); ++i) {
            if (sameName(tvTreeView->topLevelItem(i)->text(0), newText)) {
                refuseName(qs(kSectionTaken) + newText + qs(kTakenEnd), kRenameSectionTitle, Icon::Exclamation, reopen);
                return false;
            }
        }
        if (!confirm(qs(kRenameSectionAsk) + old + qs(kWith) + newText + qs(kAskEnd), kRenameSectionTitle))
            return false;
        if (readsAsNumber(qStringToPath(newText))) {
            refuseName(qs(kNumberName), kNumberNameTitle, Icon::Critical, reopen);
            return false;
        }
        if (!RenameINISection(qStringToPath(old), qStringToPath(newText))) {
            reportWriteFailure();
            return false;
        }
        node->setData(0, kNodeKeyRole, newText.toLower());
        node->setText(0, newText);
        return true;
    }
    QTreeWidgetItem* section = node->parent();
    const bool taken = section->childCount() > 1 && nameTaken(newText, textsOf(childrenOf(section)));
    if (!renameKey(section->text(0), old, newText, taken, reopen))
        return false;
    node->setText(0, newText);
    return true;
}

bool frmINIEdit::renameKey(const QString& section, const QString& old, const QString& newText, bool taken,
                           const std::function<void()>& reopen) {
    if (!goodKeyName(newText)) {
        refuseName(qs(kBadKeyName), kRenameKeyTitle, Icon::Exclamation, reopen);
        return false;
    }
    if (taken) {
        refuseName(qs(kKeyTaken) + newText + qs(kTakenEnd), kRenameKeyTitle, Icon::Exclamation, reopen);
        return false;
    }
    return confirmedWrite(qs(kRenameKeyAsk) + old + qs(kWith) + newText + qs(kAskEnd), kRenameKeyTitle, [&] {
        return RenameINIKey(qStringToPath(section), qStringToPath(old), qStringToPath(newText));
    });
}

bool frmINIEdit::lvListView_AfterLabelEdit(int row, const QString& newText) {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!FileOpen || FileIsEmpty || !node || row < 0 || row >= lvListView->count())
        return false;
    const QString old = lvListView->text(row);
    auto reopen = [this, row, newText] { lvListView->startEdit(row, newText); };
    if (lvListView->tag(row) == 0) { // a value row: the key's new value
        if (!node->parent())
            return false;
        if (hasLineBreak(newText)) {
            refuseName(qs(kBadValue), kChangeValueTitle, Icon::Exclamation, reopen);
            return false;
        }
        if (!confirmedWrite(qs(kChangeValueAsk) + old + qs(kWith) + newText + qs(kAskEnd), kChangeValueTitle, [&] {
                return WriteINIString(qStringToPath(node->parent()->text(0)), qStringToPath(node->text(0)),
                                      qStringToPath(newText));
            }))
            return false;
        lvListView->setText(row, newText);
        return true;
    }
    if (node->parent())
        return false;
    bool taken = false;
    for (int r = 0; r < lvListView->count() && !taken; ++r)
        taken = sameName(lvListView->text(r), newText);
    if (!renameKey(node->text(0), old, newText, taken, reopen))
        return false;
    lvListView->setText(row, newText);
    if (QTreeWidgetItem* keyNode = nodeByIndex(lvListView->tag(row)))
        keyNode->setText(0, newText);
    return true;
}

// ---- mouse, pop-up menus and drag and drop ----

QMenu* frmINIEdit::submenu(const char* name) const { return mnupop->findChild<QMenu*>(QString::fromLatin1(name)); }

void frmINIEdit::popup(QMenu* menu) { ctx_.boxes.popup(*menu, QCursor::pos()); }

// The Create menu of an empty file pops up when the right button is released, not also when pressed.
void frmINIEdit::PickDragNode(const QPoint& pos) {
    if (FileOpen && !FileIsEmpty)
        nodDrag = tvTreeView->itemAt(pos); // the node the user pressed on
}

void frmINIEdit::lvListView_MouseDown() {
    if (!FileOpen || FileIsEmpty || lvListView->count() == 0)
        return;
    const int row = lvListView->selectedRow();
    if (row >= 0 && lvListView->tag(row) != 0)
        nodDrag = nodeByIndex(lvListView->tag(row));
}

void frmINIEdit::StartTreeDrag(Qt::MouseButtons buttons) {
    if (buttons != Qt::LeftButton || !nodDrag || !nodDrag->parent())
        return;
    NodeDragging = true;
    tvTreeView->viewport()->setCursor(CopyNode ? Qt::DragCopyCursor : Qt::DragMoveCursor);
}

void frmINIEdit::setDropHighlight(QTreeWidgetItem* node) {
    if (dropHighlight_)
        dropHighlight_->setBackground(0, QBrush());
    dropHighlight_ = node;
    if (node)
        node->setBackground(0, palette().brush(QPalette::Midlight));
}

void frmINIEdit::tvTreeView_DragOver(const QPoint& pos) {
    if (!NodeDragging)
        return;
    QTreeWidgetItem* node = tvTreeView->itemAt(pos);
    setDropHighlight(node ? (node->parent() ? node->parent() : node) : nullptr);
}

void frmINIEdit::endDrag() {
    setDropHighlight(nullptr);
    NodeDragging = false;
    CopyNode = false;
    tvTreeView->viewport()->unsetCursor();
    tvTreeView_NodeClick(tvTreeView->currentItem());
}

void frmINIEdit::tvTreeView_DragDrop() {
    QTreeWidgetItem* target = dropHighlight_;
    QTreeWidgetItem* dragged = nodDrag;
    if (!target || !dragged || !dragged->parent() || target->text(0) == dragged->text(0) ||
        target->text(0) == dragged->parent()->text(0)) {
        endDrag();
        return;
    }
    const QString key = dragged->text(0);
    const std::string from = qStringToPath(dragged->parent()->text(0));
    QTreeWidgetItem* replaced = nullptr;
    for (QTreeWidgetItem* child : childrenOf(target)) {
        if (!sameName(child->text(0), key))
            continue;
        const QString ask = qs(kReplaceAsk) + key + qs(kReplaceIn) + target->text(0) + qs(kReplaceEnd);
        if (ctx_.boxes.show({qStringToPath(ask), kReplaceTitle, Buttons::YesNo, Answer::Yes, Icon::Exclamation}) != Answer::Yes) {
            endDrag();
            return;
        }
        replaced = child;
        break;
    }
    // The value travels as the file holds it: whole, quotes and all.
    const std::string value = ReadINIRaw(from, qStringToPath(key)).value_or(std::string());
    if (!WriteINIString(qStringToPath(target->text(0)), qStringToPath(key), value)) {
        reportWriteFailure();
        endDrag();
        return;
    }
    // A replaced key keeps its name as the file spells it.
    QTreeWidgetItem* copy = makeKeyNode(replaced ? replaced->text(0) : key);
    if (replaced)
        removeNode(replaced);
    target->addChild(copy);
    if (!CopyNode) {
        if (DeleteINIKey(from, qStringToPath(key)))
            removeNode(dragged);
        else
            reportWriteFailure();
    }
    endDrag();
}

void frmINIEdit::ShowTreePopup(Qt::MouseButton button) {
    if (!FileOpen || button != Qt::RightButton)
        return;
    if (FileIsEmpty) {
        popup(submenu("mnuCreate"));
    } else if (tvTreeView->currentItem()) {
        menuEntry("mnuRename")->setEnabled(true);
        popup(mnupop);
    }
}

void frmINIEdit::ShowListPopup(Qt::MouseButton button) {
    if (!FileOpen || button != Qt::RightButton)
        return;
    if (FileIsEmpty) {
        popup(submenu("mnuCreate"));
        return;
    }
    if (lvListView->selectedRow() < 0) {
        for (const char* name : {"mnuDeleteValue", "mnuDeleteKey", "mnuRename"})
            menuEntry(name)->setEnabled(false);
    }
    popup(mnupop);
}

// ---- for tests ----

QString frmINIEdit::statusPanel(int panel) const { return panels_[panel - 1]->text(); }

QAction* frmINIEdit::toolbarButton(const QString& key) const {
    for (QAction* action : tbToolbar->actions())
        if (action->data().toString() == key)
            return action;
    return nullptr;
}

QAction* frmINIEdit::menuEntry(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

} // namespace orvex::iniedit
