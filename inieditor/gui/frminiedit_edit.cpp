// The INI editor window's edit commands: creating, renaming and deleting sections and keys, and changing
// values, each written to the file at once after the user's yes.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/iniparse.h"
#include "inieditor/gui/labeledit.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/messageboxes.h"
#include "platform/pathtext.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

namespace {

// Needs a non-empty name, since front and back read its first and last characters; both callers
// test isEmpty before calling this.
bool blankAtEnds(const QString& name) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    return blank(name.front()) || blank(name.back());
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// Names that the file can hold and read back as the same name.
bool goodSectionName(const QString& name) {
    // A ']' would end the header early, and the name read back would be cut short.
    return !name.isEmpty() && !hasLineBreak(name) && !blankAtEnds(name) && !name.contains(QLatin1Char(']'));
}

bool goodKeyName(const QString& name) {
    // An '=' would split the line into key and value, and a line that starts with ';' or '[' would
    // read as a comment or a section header.
    return !name.isEmpty() && !hasLineBreak(name) && !blankAtEnds(name) && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
}

// A new value for a key, in the quotes that enclose its value in the file now: the lookups remove them
// again, and the bytes the user did not change stay.
std::string quotedAsInFile(const std::string& section, const std::string& key, const std::string& value) {
    const std::optional<std::string> raw = ReadINIRaw(section, key);
    // When there is no stored value, or when unquoted leaves the stored value at its full length,
    // the new value goes out as it is.
    if (!raw || unquoted(*raw).size() == raw->size())
        return value;
    // Otherwise the stored value's first character wraps the new one at both ends: with a stored
    // value of "old" that unquoted shortens, a new value of new is written as "new".
    return raw->front() + value + raw->front();
}

// The first of base0, base1, ... that none of the names bears.
std::string freeName(const std::string& base, const std::vector<std::string>& names) {
    // Counting starts at 0 and the bare base is never returned; with base0 and base1 taken, the
    // answer is base2. The list of names is finite, so the loop ends.
    for (int n = 0;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!nameAmong(candidate, names))
            return candidate;
    }
}

std::vector<std::string> namesOf(const QList<QTreeWidgetItem*>& nodes) {
    std::vector<std::string> names;
    for (const QTreeWidgetItem* node : nodes)
        names.push_back(nameOf(node));
    return names;
}

// The names the file holds beside those the tree shows: the tree does not show every section the lookups
// find (a header with text after its "]"), nor always the keys they find.
std::vector<std::string> withFileNames(std::vector<std::string> names, std::vector<std::string> inFile) {
    names.insert(names.end(), std::make_move_iterator(inFile.begin()), std::make_move_iterator(inFile.end()));
    return names;
}

// The file's keys of a section other than the one being renamed (the first that bears its name).
std::vector<std::string> otherKeysInFile(const std::string& section, const std::string& renamed) {
    std::vector<std::string> keys = ReadINIKeyNames(section);
    // Only the first match is removed, so a second key of that name in the file still makes the
    // name taken.
    const auto self = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return sameName(k, renamed); });
    if (self != keys.end())
        keys.erase(self);
    return keys;
}

} // namespace

bool frmINIEdit::confirm(const QString& text, const char* title) {
    return ctx_.boxes.show({qStringToPath(text), title, Buttons::OkCancel, Answer::Ok, Icon::Exclamation}) ==
           Answer::Ok;
}

bool frmINIEdit::confirmedWrite(const QString& text, const char* title, const std::function<bool()>& write) {
    // Cancel returns false with no box, so callers cannot tell it from a failed write, which has
    // already been reported by then.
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

void frmINIEdit::reportWriteFailure() {
    tell(qs(kWriteFailed), ctx_.appTitle.c_str(), Icon::Exclamation);
}

void frmINIEdit::reportError(int number, const QString& description) {
    tell(qs(kErrorAsk) + QString::number(number) + qs(kErrorSeparator) + description + qs(kErrorEnd), kErrorTitle,
         Icon::Critical);
}

void frmINIEdit::reportFailedChange() {
    // An errno of 0 is shown as EIO, so the box always carries a number and a description.
    const int number = errno != 0 ? errno : EIO;
    reportError(number, QString::fromLocal8Bit(std::strerror(number)));
}

void frmINIEdit::reportNotInFile(const std::string& section, const std::string* key) {
    const QString what = key ? qs(kKeyNotInFile) + fileText(*key) + qs(kNotInSection) + fileText(section)
                             : qs(kSectionNotInFile) + fileText(section);
    reportError(ENOENT, what + qs(kNotInFileEnd));
}

bool frmINIEdit::renamedOrReported(const std::function<bool(bool* found)>& rename, const std::string& section,
                                   const std::string* key) {
    // found starts true, so a rename that never clears it counts as found; errno is cleared so
    // that a failure reports the rename's own error.
    bool found = true;
    errno = 0;
    if (rename(&found))
        return true;
    if (found)
        reportFailedChange();
    else
        reportNotInFile(section, key);
    return false;
}

void frmINIEdit::refuseName(const QString& text, const char* title, Icon icon, const std::function<void()>& reopen) {
    tell(text, title, icon);
    // The editor reopens once the event loop runs again, after the box has closed and the label
    // edit now ending has returned.
    QTimer::singleShot(0, this, reopen);
}

std::optional<std::string> frmINIEdit::encodedOrRefused(const QString& text, const std::string& original,
                                                        const char* title, const std::function<void()>& reopen) {
    // nullopt when the file's code page cannot hold the text; the reopen is then scheduled.
    auto bytes = fileBytes(text, original);
    if (!bytes)
        refuseName(qs(kNotInCodePage), title, Icon::Exclamation, reopen);
    return bytes;
}

void frmINIEdit::editNodeLabel(QTreeWidgetItem* node, const QString& text) {
    // Selected first, quietly, so that currentIndex is this node; a text passed in starts the
    // editor with it, which is how reopen brings back refused text.
    selectNode(node);
    treeDelegate_->edit(tvTreeView, tvTreeView->currentIndex(), text);
}

void frmINIEdit::removeNode(QTreeWidgetItem* node) {
    // The drag and drop-highlight pointers are cleared before the node is freed, so that neither
    // is left dangling.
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
    // Example: deleting child 2 of three leaves two, so child 1 is chosen; deleting a section's
    // only key gives at -1 and selects the section; deleting the only section selects nothing.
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
    const auto taken = withFileNames(namesOf(sections), ReadINISectionNames());
    // A file the tree shows nothing of may still hold sections.
    const std::string name = FileIsEmpty && !nameAmong(kNewSection, taken) ? kNewSection : freeName(kNewSection, taken);
    // The file is written first, so a failed write leaves the tree untouched.
    if (!WriteINIString(name, kNewKey, kNewValue)) {
        reportWriteFailure();
        return;
    }
    QTreeWidgetItem* section = makeSectionNode(name);
    tvTreeView->addTopLevelItem(section);
    section->addChild(makeKeyNode(kNewKey));
    // CheckFile runs before the click, because tvTreeView_NodeClick ignores a file marked empty;
    // it also re-enables the edit commands.
    if (FileIsEmpty)
        CheckFile();
    ++SectionCount;
    selectNode(section);
    tvTreeView_NodeClick(section);
    section->setExpanded(true);
    // The label editor opens at once on the new section; the name is checked in
    // tvTreeView_AfterLabelEdit when the edit ends.
    editNodeLabel(section);
}

void frmINIEdit::mnuCreateKeyValue_Click() {
    if (!FileOpen)
        return;
    // With no section, a new section is made instead; it comes with its own first key.
    if (FileIsEmpty) {
        mnuCreateSection_Click();
        return;
    }
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (!node)
        return;
    QTreeWidgetItem* section = node->parent() ? node->parent() : node;
    const auto taken = withFileNames(namesOf(childrenOf(section)), ReadINIKeyNames(nameOf(section)));
    // The bare name is used only for a section with no key in the tree and none of that name in
    // the file; otherwise the first free numbered name is used.
    const std::string key =
        section->childCount() == 0 && !nameAmong(kNewKey, taken) ? kNewKey : freeName(kNewKey, taken);
    if (!WriteINIString(nameOf(section), key, kNewValue)) {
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
    const std::string name = nameOf(section);
    bool found = true;
    if (!confirmedWrite(qs(kDeleteSectionAsk) + section->text(0) + qs(kAskEnd), kDeleteSectionTitle,
                        [&] { return DeleteINISection(name, &found); }))
        return;
    // found starts true; when the delete leaves it false, the box names the missing section and
    // the tree is left as it is.
    if (!found) {
        reportNotInFile(name);
        return;
    }
    // removeNode selects a neighbour and the list then follows it; when no section is left, the
    // file is marked empty instead.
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
    // From a section node, the key is the list's selected row, found through the node index in its
    // tag.
    if (!node->parent()) {
        const int row = lvListView->selectedRow();
        target = row >= 0 ? nodeByIndex(lvListView->tag(row)) : nullptr;
    }
    // Only a node with a parent, that is a key, is deleted here.
    if (!target || !target->parent())
        return;
    const std::string section = nameOf(target->parent());
    const std::string key = nameOf(target);
    bool found = true;
    if (!confirmedWrite(qs(kDeleteKeyAsk) + target->text(0) + qs(kAskEnd), kDeleteKeyTitle,
                        [&] { return DeleteINIKey(section, key, &found); }))
        return;
    if (!found) {
        reportNotInFile(section, &key);
        return;
    }
    removeNode(target);
    tvTreeView_NodeClick(tvTreeView->currentItem());
}

void frmINIEdit::mnuDeleteValue_Click() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    const int row = lvListView->selectedRow();
    if (!FileOpen || FileIsEmpty || !node || row < 0)
        return;
    // Tag 0 marks the value row that a key node shows; any other tag is a key row in a section's
    // list.
    const bool valueRow = lvListView->tag(row) == 0;
    if (valueRow && !node->parent())
        return;
    QTreeWidgetItem* section = valueRow ? node->parent() : node;
    QTreeWidgetItem* keyNode = valueRow ? node : nodeByIndex(lvListView->tag(row));
    if (!keyNode)
        return;
    // The value in the question comes from the row's text for a value row and from its second
    // column for a key row.
    const QString value = valueRow ? lvListView->text(row) : lvListView->subItem(row);
    if (!confirmedWrite(qs(kDeleteValueAsk) + shownShort(value) + qs(kAskEnd), kDeleteValueTitle,
                        [&] { return ClearINIValue(nameOf(section), nameOf(keyNode)); }))
        return;
    // A key row is cleared in place; a value row is cleared, then the section becomes current and
    // its list is rebuilt from the file.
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
    // The pane that has focus decides which editor opens; isAncestorOf also covers widgets inside
    // a pane.
    if (focus == tvTreeView || tvTreeView->isAncestorOf(focus)) {
        if (QTreeWidgetItem* node = tvTreeView->currentItem())
            editNodeLabel(node);
    } else if (lvListView->isAncestorOf(focus)) {
        lvListView->startEdit(lvListView->selectedRow());
    }
}

void frmINIEdit::mnuRename_Click() {
    mnuEditRename_Click();
}

void frmINIEdit::mnuEditDelete_Click() {
    popup(submenu("mnuDelete"));
}

bool frmINIEdit::tvTreeView_AfterLabelEdit(QTreeWidgetItem* node, const QString& newText) {
    const std::string old = nameOf(node);
    // The reopen finds the node again by its index, so nothing reopens when the node was removed
    // in the meantime.
    auto reopen = [this, index = nodeIndex(node), newText] {
        if (QTreeWidgetItem* again = nodeByIndex(index))
            editNodeLabel(again, newText);
    };
    // Encoding is checked before anything else, under the title of a key rename or a section
    // rename.
    const auto encoded = encodedOrRefused(newText, old, node->parent() ? kRenameKeyTitle : kRenameSectionTitle, reopen);
    if (!encoded)
        return false;
    const std::string& newName = *encoded;
    if (!node->parent()) {
        // The checks run in this order: a name the file can hold, a name not taken, the user's
        // yes, then the number check and the taken check again.
        if (!goodSectionName(newText)) {
            refuseName(qs(kBadSectionName), kRenameSectionTitle, Icon::Exclamation, reopen);
            return false;
        }
        // Also a section the tree does not show: the lookups would take the two for one.
        const auto refusedAsTaken = [&] {
            if (!sectionByName(newName) && !nameAmong(newName, ReadINISectionNames()))
                return false;
            refuseName(qs(kSectionTaken) + newText + qs(kTakenEnd), kRenameSectionTitle, Icon::Exclamation, reopen);
            return true;
        };
        if (refusedAsTaken())
            return false;
        if (!confirm(qs(kRenameSectionAsk) + node->text(0) + qs(kWith) + newText + qs(kAskEnd), kRenameSectionTitle))
            return false;
        if (readsAsNumber(newName)) {
            refuseName(qs(kNumberName), kNumberNameTitle, Icon::Critical, reopen);
            return false;
        }
        // The file as it is after the question.
        if (refusedAsTaken())
            return false;
        if (!renamedOrReported([&](bool* found) { return RenameINISection(old, newName, found); }, old))
            return false;
        // The node takes the new bytes only after the file has taken them.
        setNodeName(node, newName);
        return true;
    }
    QTreeWidgetItem* section = node->parent();
    // With one child, the only name among the siblings is the node's own, so the view check is
    // skipped.
    const bool taken = section->childCount() > 1 && nameAmong(newName, namesOf(childrenOf(section)));
    if (!renameKey(nameOf(section), old, newText, newName, taken, reopen))
        return false;
    setNodeName(node, newName);
    return true;
}

bool frmINIEdit::renameKey(const std::string& section, const std::string& old, const QString& newText,
                           const std::string& newName, bool taken, const std::function<void()>& reopen) {
    if (!goodKeyName(newText)) {
        refuseName(qs(kBadKeyName), kRenameKeyTitle, Icon::Exclamation, reopen);
        return false;
    }
    const auto refusedAsTaken = [&] {
        // Taken means the view's flag, or a key in the file other than the one being renamed.
        if (!taken && !nameAmong(newName, otherKeysInFile(section, old)))
            return false;
        refuseName(qs(kKeyTaken) + newText + qs(kTakenEnd), kRenameKeyTitle, Icon::Exclamation, reopen);
        return true;
    };
    if (refusedAsTaken())
        return false;
    if (!confirm(qs(kRenameKeyAsk) + fileText(old) + qs(kWith) + newText + qs(kAskEnd), kRenameKeyTitle))
        return false;
    // The file as it is after the question.
    if (refusedAsTaken())
        return false;
    // old is passed so that the error can name a missing key.
    return renamedOrReported([&](bool* found) { return RenameINIKey(section, old, newName, found); }, section, &old);
}

bool frmINIEdit::lvListView_AfterLabelEdit(int row, const QString& newText) {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    // Rows outside the list are refused, as is any edit when no file is open, the file is empty or
    // no node is current.
    if (!FileOpen || FileIsEmpty || !node || row < 0 || row >= lvListView->count())
        return false;
    const QString old = lvListView->text(row);
    // The reopen restarts the list's editor on the same row with the refused text.
    const auto reopen = [this, row, newText] { lvListView->startEdit(row, newText); };
    if (lvListView->tag(row) == 0) { // a value row: the key's new value
        if (!node->parent())
            return false;
        if (hasLineBreak(newText)) {
            refuseName(qs(kBadValue), kChangeValueTitle, Icon::Exclamation, reopen);
            return false;
        }
        // Encoded against the raw bytes the row has held since tvTreeView_NodeClick.
        const auto value = encodedOrRefused(newText, lvListView->bytes(row), kChangeValueTitle, reopen);
        if (!value)
            return false;
        const std::string section = nameOf(node->parent());
        const std::string key = nameOf(node);
        const QString ask = qs(kChangeValueAsk) + shownShort(old) + qs(kWith) + shownShort(newText) + qs(kAskEnd);
        if (!confirmedWrite(ask, kChangeValueTitle,
                            [&] { return WriteINIString(section, key, quotedAsInFile(section, key, *value)); }))
            return false;
        // Text and bytes change together, so a later edit encodes against the new value.
        lvListView->setText(row, newText);
        lvListView->setBytes(row, *value);
        return true;
    }
    QTreeWidgetItem* keyNode = nodeByIndex(lvListView->tag(row));
    // Key rows exist only in a section's list, so the edit ends when a key node is current or the
    // tag names no node.
    if (node->parent() || !keyNode)
        return false;
    const auto newName = encodedOrRefused(newText, nameOf(keyNode), kRenameKeyTitle, reopen);
    if (!newName)
        return false;
    // The list shows the section's keys: the name is taken when one of them has it.
    const bool taken = nameAmong(*newName, namesOf(childrenOf(node)));
    if (!renameKey(nameOf(node), nameOf(keyNode), newText, *newName, taken, reopen))
        return false;
    // The list row and the tree node are renamed together, so both views show the name the file
    // now holds.
    lvListView->setText(row, newText);
    setNodeName(keyNode, *newName);
    return true;
}

} // namespace orvex::iniedit
