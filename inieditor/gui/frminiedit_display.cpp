// The INI editor window's display: the file's sections and keys in the tree, the chosen node's keys and
// values (or the chosen key's value) in the list, the commands and status bar that follow them, and the
// view commands.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frmfind.h"
#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/iniparse.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/messageboxes.h"
#include "platform/pathtext.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

namespace {

// The first letter of every word upper case, the others lower case; words are separated by blanks.
QString properCase(const QString& text) {
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        c = wordStart ? c.toUpper() : c.toLower();
        // Any whitespace, not only a blank, starts the next word, and the test runs on the
        // character just converted; a path without blanks such as C:\WINDOWS\WIN.INI becomes
        // C:\windows\win.ini.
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
        // The open-folder picture is added at 16 pixels for the Selected mode, so a selected
        // section node shows an open folder and the others a closed one.
        icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        return icon;
    }
    for (const auto& p : pictures)
        if (name == QLatin1String(p.name))
            return style->standardIcon(p.pixmap);
    // A name found neither here nor in the Section case yields a null icon, which picture() then
    // caches like any other.
    return {};
}

} // namespace

namespace editwindow {

// Looked up once: a file of many keys shows the same few pictures many times.
const QIcon& picture(const char* name) {
    // Function-local static cache keyed by name: the style is asked once per name, and later calls
    // return the stored icon.
    static QHash<QString, QIcon> pictures;
    auto it = pictures.find(qs(name));
    if (it == pictures.end())
        it = pictures.insert(qs(name), lookUpPicture(qs(name)));
    return *it;
}

// Equality goes through lookupKey, the same comparison that sectionByName, nameAmong and
// FilltvTreeView's section map use, so all of them agree on which names collide.
bool sameName(const std::string& a, const std::string& b) {
    return lookupKey(a) == lookupKey(b);
}

bool nameAmong(const std::string& name, const std::vector<std::string>& names) {
    const std::string key = lookupKey(name);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return lookupKey(n) == key; });
}

} // namespace editwindow

// ---- the tree and the list ----

void frmINIEdit::setCaptionForFile() {
    setWindowTitle(QString::fromStdString(ctx_.appTitle) + qs(kCaptionOpen) +
                   properCase(pathToQString(GetINIFileName())) + qs(kCaptionClose));
}

QTreeWidgetItem* frmINIEdit::makeSectionNode(const std::string& name) {
    // Refuses, with nullptr, a name that is already a top-level node or that readsAsNumber
    // accepts; FilltvTreeView then skips that section and its keys.
    if (sectionByName(name) || readsAsNumber(name))
        return nullptr;
    auto* node = makeKeyNode(name);
    node->setIcon(0, picture("Section"));
    return node;
}

QTreeWidgetItem* frmINIEdit::makeKeyNode(const std::string& name) {
    auto* node = new QTreeWidgetItem;
    setNodeName(node, name);
    node->setIcon(0, picture("Key"));
    // Indexes start at 1 and only grow, so 0 (what nodeIndex gives for null, and the list's tag
    // for a value row) never names a node.
    node->setData(0, kIndexRole, nextNodeIndex_++);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

QTreeWidgetItem* frmINIEdit::sectionByName(const std::string& name) const {
    const std::string key = lookupKey(name);
    for (int i = 0; i < tvTreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvTreeView->topLevelItem(i);
        if (lookupKey(nameOf(node)) == key)
            return node;
    }
    return nullptr;
}

QTreeWidgetItem* frmINIEdit::nodeByIndex(int index) const {
    // Walks every node, sections and their keys, depth first; an index whose node was removed
    // gives nullptr.
    for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
        if (nodeIndex(*it) == index)
            return *it;
    return nullptr;
}

int frmINIEdit::nodeIndex(const QTreeWidgetItem* node) {
    return node ? node->data(0, kIndexRole).toInt() : 0;
}

void frmINIEdit::selectNode(QTreeWidgetItem* node) {
    // quiet_ tells the current-item handler that this change comes from the window, so no node
    // click runs; callers that want the list refreshed call tvTreeView_NodeClick themselves.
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
        std::unordered_map<std::string, QTreeWidgetItem*> byKey;
        ParseSink sink;
        sink.section = [&](const std::string& name, bool first) {
            // Every header counts, repeated ones included, even when no node is made for it: two
            // headers of one name plus one that makeSectionNode refuses give SectionCount 3 with
            // one node.
            ++SectionCount;
            if (!first)
                return;
            if (QTreeWidgetItem* node = makeSectionNode(name)) {
                // Keys under a repeated header find this node through the same lookup key, so they
                // join the node of its first occurrence.
                byKey.emplace(lookupKey(name), node);
                sections.append(node);
            }
        };
        sink.key = [&](const std::string& section, const std::string& key) {
            if (const auto parent = byKey.find(lookupKey(section)); parent != byKey.end())
                parent->second->addChild(makeKeyNode(key));
        };
        parseIniFile(path, sink);
        tvTreeView->addTopLevelItems(sections);
    }
    // CheckFile judges emptiness from the tree just built, so a file whose every header was
    // refused also counts as empty.
    CheckFile();
    if (FileIsEmpty) {
        lvListView->clear();
        ctx_.boxes.show({kInvalidFile, kInvalidTitle, Buttons::Ok, Answer::Ok, Icon::Critical});
    } else {
        // Not empty, so a first top-level node exists; it is selected quietly, expanded, and
        // clicked explicitly so that the list is filled.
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
    // A section node: the Report view lists one row per key, its name and value, with each row's
    // tag set to the key node's index for later lookups by nodeByIndex.
    if (!node->parent()) {
        menuEntry("mnuViewDetails")->setEnabled(true);
        mnuViewDetails_Click();
        std::vector<std::string> keys;
        for (int i = 0; i < node->childCount(); ++i)
            keys.push_back(nameOf(node->child(i)));
        // All values of the section are read in one call in the order of keys, so values[i]
        // belongs to child i.
        const auto values = ReadINIValues(nameOf(node), keys);
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem* child = node->child(i);
            const int row = lvListView->addItem(child->text(0), picture("Key"), nodeIndex(child));
            lvListView->setSubItem(row, fileText(values[static_cast<std::size_t>(i)]));
        }
    } else {
        // A key node: the List view with Details disabled, and one row holding the value, tagged 0
        // to mark it as a value row.
        menuEntry("mnuViewDetails")->setEnabled(false);
        mnuViewList_Click();
        // The whole value, so that an edit starts from all of it.
        const std::string value = ReadINIValues(nameOf(node->parent()), {nameOf(node)}).front();
        const int row = lvListView->addItem(fileText(value), picture("Value"), 0);
        // The row keeps the value's raw bytes; encodedOrRefused later encodes an edit against
        // them.
        lvListView->setBytes(row, value);
    }
    // The delete entries follow whether the freshly filled list has a selected row.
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

// With a file open, the buttons, the Edit menu and Refresh are all enabled; CheckFile may narrow
// them again once the tree is filled.
void frmINIEdit::EnableFileCommands() {
    if (FileOpen) {
        setButtonsEnabled(true);
        menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"))->setEnabled(true);
        menuEntry("mnuViewRefresh")->setEnabled(true);
        return;
    }
    // No file: both views are cleared (the tree quietly), all buttons are disabled, and only those
    // that need no file are turned back on.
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
    // Emptiness means no section node in the tree, not a file without bytes.
    const bool empty = tvTreeView->topLevelItemCount() == 0;
    FileIsEmpty = empty;
    for (const char* name : {"mnuEditDelete", "mnuEditRename", "mnuEditFind"})
        menuEntry(name)->setEnabled(!empty);
    // All buttons follow emptiness first; for an empty file a set of them, Close, WordPad and
    // Refresh included, is turned back on below.
    setButtonsEnabled(!empty);
    if (!empty)
        return;
    for (const char* key : {kKeyNew, kKeyOpen, kKeyClose, kKeyGridlines, kKeyAbout, kKeyWinIni, kKeySystemIni, kKeyExit,
                            kKeyWordPad, kKeyRefresh})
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
        // Counts every node in the tree; minus SectionCount this gives the keys, so with no
        // repeated or refused headers, sections of 3 and 4 keys read as 2 sections and 7 keys.
        int nodes = 0;
        for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
            ++nodes;
        panels_[0]->setText(QString::number(SectionCount) + qs(kStatusSections) +
                            QString::number(nodes - SectionCount) + qs(kStatusKeys));
        panels_[1]->setText(QString::number(lvListView->count()) + qs(kStatusInSection) + node->text(0) +
                            qs(kStatusClose));
        return;
    }
    // A key node: the first panel counts its section's keys, and the second shows the selected
    // value cut short by shownShort, or nothing when no row is selected.
    const int row = lvListView->selectedRow();
    panels_[0]->setText(QString::number(node->parent()->childCount()) + qs(kStatusKeysIn) + node->parent()->text(0) +
                        qs(kStatusClose));
    panels_[1]->setText(qs(kStatusValue) + (row >= 0 ? shownShort(lvListView->text(row)) : QString()) +
                        qs(kStatusInKey) + node->text(0) + qs(kStatusClose));
}

// ---- views ----

void frmINIEdit::setListStyle(int view, QAction* checked) {
    // view is cast to the list's View enumeration; the four style entries are ticked by hand, so
    // only the entry passed in shows as chosen.
    lvListView->setView(static_cast<IniListView::View>(view));
    for (const char* name : {"mnuViewIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"})
        menuEntry(name)->setChecked(menuEntry(name) == checked);
}

void frmINIEdit::mnuViewIcons_Click() {
    setListStyle(IniListView::Icons, menuEntry("mnuViewIcons"));
}
void frmINIEdit::mnuViewSmallIcons_Click() {
    setListStyle(IniListView::SmallIcons, menuEntry("mnuViewSmallIcons"));
}
void frmINIEdit::mnuViewList_Click() {
    setListStyle(IniListView::List, menuEntry("mnuViewList"));
}
void frmINIEdit::mnuViewDetails_Click() {
    setListStyle(IniListView::Report, menuEntry("mnuViewDetails"));
}

void frmINIEdit::mnuViewGridlines_Click() {
    // The list's own state decides: a checkable menu entry has already flipped when its handler runs.
    QAction* entry = menuEntry("mnuViewGridlines");
    const bool on = !lvListView->gridLines();
    lvListView->setGridLines(on);
    entry->setChecked(on);
    // The button is made checkable before it is ticked, so that it shows the gridline state
    // alongside the menu entry.
    if (QAction* button = toolbarButton(qs(kKeyGridlines))) {
        button->setCheckable(true);
        button->setChecked(on);
    }
}

void frmINIEdit::toggleBar(QWidget* bar, const char* entryName) {
    // isVisibleTo(this) reads the bar's own setting, so the toggle is right even while the window
    // itself is hidden.
    const bool show = !bar->isVisibleTo(this);
    bar->setVisible(show);
    menuEntry(entryName)->setChecked(show);
    // A copy, because SizeControls clamps the position it is given in place.
    double x = splitterLeft_;
    SizeControls(x);
}

void frmINIEdit::mnuViewStatusbar_Click() {
    toggleBar(sbStatusBar, "mnuViewStatusbar");
}

void frmINIEdit::ToggleToolbar() {
    toggleBar(tbToolbar, "mnuViewToolbar");
}

void frmINIEdit::mnuExpande_Click() {
    if (QTreeWidgetItem* node = tvTreeView->currentItem())
        node->setExpanded(true);
}

void frmINIEdit::mnuCollapse_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!node)
        return;
    QTreeWidgetItem* section = node->parent() ? node->parent() : node;
    section->setExpanded(false);
    // A key hidden in its collapsed section hands the selection to the section, which the list then shows.
    if (section != node) {
        selectNode(section);
        tvTreeView_NodeClick(section);
    }
}

void frmINIEdit::mnuExpandeAll_Click() {
    if (tvTreeView->currentItem())
        tvTreeView->expandAll();
}

void frmINIEdit::mnuCollapseAll_Click() {
    if (tvTreeView->currentItem())
        tvTreeView->collapseAll();
}

void frmINIEdit::mnuViewRefresh_Click() {
    // Rebuilds everything from the file on disk, so the selection returns to the first section.
    FilltvTreeView();
}

} // namespace orvex::iniedit
