#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/iniparse.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/layout.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/clock.h"
#include "platform/messageboxes.h"
#include "platform/twips.h"
#include "profileapi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <sys/stat.h>

namespace orvex::iniedit {

namespace {

using namespace orvex::initext;
using namespace orvex::ini;

constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kNodeKeyRole = Qt::UserRole + 2;

QString qs(const char* text) { return QString::fromUtf8(text); }
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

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

// The pictures of the tree and the list, from the desktop's own icon set.
QIcon lookUpPicture(const char* name) {
    QStyle* style = QApplication::style();
    const QString key = qs(name);
    if (key == QLatin1String("Section")) {
        QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
        icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        return icon;
    }
    if (key == QLatin1String("Key"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (key == QLatin1String("Value"))
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (key == QLatin1String("Left"))
        return style->standardIcon(QStyle::SP_ArrowLeft);
    if (key == QLatin1String("Right"))
        return style->standardIcon(QStyle::SP_ArrowRight);
    if (key == QLatin1String("Delete"))
        return style->standardIcon(QStyle::SP_TrashIcon);
    if (key == QLatin1String("Notepad"))
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    if (key == QLatin1String("Refresh"))
        return style->standardIcon(QStyle::SP_BrowserReload);
    if (key == QLatin1String("About"))
        return style->standardIcon(QStyle::SP_DialogHelpButton);
    if (key == QLatin1String("Exit"))
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    return {};
}

// Looked up once: a file of many keys shows the same few pictures many times.
const QIcon& picture(const char* name) {
    static QHash<QString, QIcon> pictures;
    auto it = pictures.find(qs(name));
    if (it == pictures.end())
        it = pictures.insert(qs(name), lookUpPicture(name));
    return *it;
}

// A normal file: it exists, is a regular file and is not hidden.
bool normalFileExists(const std::string& path) {
    struct stat st {};
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !name.empty() && name.front() != '.';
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
    tvTreeView->installEventFilter(this);
    connect(tvTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!quiet_)
            tvTreeView_NodeClick(current);
    });

    lvListView = new IniListView(client_);
    lvListView->setObjectName(QStringLiteral("lvListView"));
    lvListView->setGridLines(true);
    for (QObject* view : lvListView->findChildren<QAbstractItemView*>())
        view->installEventFilter(this);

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
    addMenuEntry(edit, "mnuEditRename", kMenuEditRename, nullptr, QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditFind", kMenuEditFind, nullptr, QKeySequence(Qt::Key_F3));
    edit->addSeparator();
    addMenuEntry(edit, "mnuEditDelete", kMenuEditDelete, nullptr, QKeySequence(Qt::Key_Delete));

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
    addMenuEntry(create, "mnuCreateSection", kMenuCreateSection, nullptr);
    addMenuEntry(create, "mnuCreateKeyValue", kMenuCreateKeyValue, nullptr);
    addMenuEntry(mnupop, "mnuRename", kMenuRename, nullptr);
    QMenu* remove = mnupop->addMenu(qs(kMenuDelete));
    remove->setObjectName(QStringLiteral("mnuDelete"));
    addMenuEntry(remove, "mnuDeleteSection", kMenuDeleteSection, nullptr);
    addMenuEntry(remove, "mnuDeleteKey", kMenuDeleteKey, nullptr);
    addMenuEntry(remove, "mnuDeleteValue", kMenuDeleteValue, nullptr);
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
        if (normalFileExists(CurrentINIFile()))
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
    setWindowTitle(QString::fromStdString(ctx_.appTitle) + qs(kCaptionOpen) + properCase(fromPath(CurrentINIFile())) +
                   qs(kCaptionClose));
}

QTreeWidgetItem* frmINIEdit::makeSectionNode(const QString& name) {
    if (sectionByKey(name) || readsAsNumber(toBytes(name)))
        return nullptr;
    auto* node = makeKeyNode(name);
    node->setIcon(0, picture("Section"));
    node->setData(0, kNodeKeyRole, name.toLower());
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
    const QString key = name.toLower();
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
    const std::string path = CurrentINIFile();
    if (!path.empty()) {
        // The nodes are built apart from the tree and added in one go.
        QList<QTreeWidgetItem*> sections;
        QHash<QString, QTreeWidgetItem*> byKey;
        ParseSink sink;
        sink.section = [&](const std::string& name) {
            ++SectionCount;
            const QString text = fromPath(name);
            if (byKey.contains(text.toLower()) || readsAsNumber(name))
                return;
            QTreeWidgetItem* node = makeSectionNode(text);
            byKey.insert(text.toLower(), node);
            sections.append(node);
        };
        sink.key = [&](const std::string& section, const std::string& key) {
            if (QTreeWidgetItem* parent = byKey.value(fromPath(section).toLower()))
                parent->addChild(makeKeyNode(fromPath(key)));
        };
        parseIniFile(path, sink);
        tvTreeView->addTopLevelItems(sections);
    }
    CheckFile();
    if (FileIsEmpty) {
        lvListView->clear();
        ctx_.boxes.show({kInvalidFile, kInvalidTitle, Buttons::Ok, Answer::Ok, Icon::Critical});
        return;
    }
    QTreeWidgetItem* first = tvTreeView->topLevelItem(0);
    selectNode(first);
    first->setExpanded(true);
    tvTreeView_NodeClick(first);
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
            keys.push_back(toBytes(node->child(i)->text(0)));
        const auto values = ReadINIStrings(toBytes(node->text(0)), keys);
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem* child = node->child(i);
            const int row = lvListView->addItem(child->text(0), picture("Key"), nodeIndex(child));
            lvListView->setSubItem(row, fromPath(values[static_cast<std::size_t>(i)]));
        }
    } else {
        menuEntry("mnuViewDetails")->setEnabled(false);
        mnuViewList_Click();
        const std::string value = ReadINIString(toBytes(node->parent()->text(0)), toBytes(node->text(0)));
        lvListView->addItem(fromPath(value), picture("Value"), 0);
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
    } else if (k == kKeyRefresh) {
        mnuViewRefresh_Click();
    } else if (k == kKeyAbout) {
        ShowAbout();
    }
}

void frmINIEdit::NewINIFile() {
    CommonDialog1_.DialogTitle = kDialogNewTitle;
    CommonDialog1_.InitDir = WindowsFolder;
    const auto chosen = ctx_.dialogs.show(CommonDialog1_, true);
    if (!chosen || chosen->empty())
        return;
    CommonDialog1_.FileName = *chosen;
    OpenINIFile(absolutePath(*chosen));
    // An existing file keeps everything it holds: only a missing "New Key" is added, and the whole file shown.
    if (!ReadINIRaw(kNewSection, kNewKey))
        WriteINIString(kNewSection, kNewKey, kNewValue);
    EnableFileCommands();
    FilltvTreeView();
    QTreeWidgetItem* section = sectionByKey(qs(kNewSection));
    for (int i = 0; section && i < section->childCount(); ++i) {
        if (section->child(i)->text(0).compare(qs(kNewKey), Qt::CaseInsensitive) == 0) {
            section->setExpanded(true);
            selectNode(section->child(i));
            tvTreeView_NodeClick(section->child(i));
            break;
        }
    }
}

void frmINIEdit::OpenINIDialog() {
    CommonDialog1_.Flags = kFileMustExist;
    CommonDialog1_.InitDir = WindowsFolder;
    const auto chosen = ctx_.dialogs.show(CommonDialog1_, false);
    if (!chosen || chosen->empty())
        return;
    CommonDialog1_.FileName = *chosen;
    OpenINIFile(absolutePath(*chosen));
    EnableFileCommands();
    FilltvTreeView();
}

void frmINIEdit::CloseINIFile() {
    OpenINIFile("");
    EnableFileCommands();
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
    QAction* entry = menuEntry("mnuViewGridlines");
    const bool on = !entry->isChecked();
    lvListView->setGridLines(on);
    entry->setChecked(on);
    if (QAction* button = toolbarButton(qs(kKeyGridlines))) {
        button->setCheckable(true);
        button->setChecked(on);
    }
}

void frmINIEdit::mnuViewStatusbar_Click() {
    QAction* entry = menuEntry("mnuViewStatusbar");
    const bool show = !sbStatusBar->isVisibleTo(this);
    sbStatusBar->setVisible(show);
    entry->setChecked(show);
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::ToggleToolbar() {
    QAction* entry = menuEntry("mnuViewToolbar");
    const bool show = !tbToolbar->isVisibleTo(this);
    tbToolbar->setVisible(show);
    entry->setChecked(show);
    double x = splitterLeft_;
    SizeControls(x);
}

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

void frmINIEdit::Form_KeyDown(int, Qt::KeyboardModifiers) {}

void frmINIEdit::Form_KeyUp(int key, Qt::KeyboardModifiers) {
    if (!FileOpen || FileIsEmpty)
        return;
    if (key == Qt::Key_F1)
        ShowAbout();
}

void frmINIEdit::keyPressEvent(QKeyEvent* event) {
    Form_KeyDown(event->key(), event->modifiers());
    QMainWindow::keyPressEvent(event);
}

void frmINIEdit::keyReleaseEvent(QKeyEvent* event) {
    Form_KeyUp(event->key(), event->modifiers());
    QMainWindow::keyReleaseEvent(event);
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
    // The window sees the keys of the tree and the list first.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Form_KeyDown(key->key(), key->modifiers());
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Form_KeyUp(key->key(), key->modifiers());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- closing ----

void frmINIEdit::closeEvent(QCloseEvent* event) {
    const Answer answer = ctx_.boxes.show({kAreYouSure, kExitTitle, Buttons::YesNo, Answer::Yes, Icon::Information});
    if (answer != Answer::Yes) {
        event->ignore();
        return;
    }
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
        if (const QScreen* s = screen(); s && isVisible()) {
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
