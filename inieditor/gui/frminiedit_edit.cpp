// The INI editor window's edit commands: creating, renaming and deleting sections and keys, and changing
// values, each written to the file at once after the user's yes.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/iniparse.h"
#include "inieditor/gui/labeledit.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/messageboxes.h"
#include "platform/pathtext.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

namespace {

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

} // namespace

bool frmINIEdit::confirm(const QString& text, const char* title) {
    return ctx_.boxes.show({qStringToPath(text), title, Buttons::OkCancel, Answer::Ok, Icon::Exclamation}) ==
           Answer::Ok;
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

void frmINIEdit::reportWriteFailure() {
    tell(qs(kWriteFailed), ctx_.appTitle.c_str(), Icon::Exclamation);
}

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

void frmINIEdit::mnuRename_Click() {
    mnuEditRename_Click();
}

void frmINIEdit::mnuEditDelete_Click() {
    popup(submenu("mnuDelete"));
}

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
        if (sectionByKey(newText)) {
            refuseName(qs(kSectionTaken) + newText + qs(kTakenEnd), kRenameSectionTitle, Icon::Exclamation, reopen);
            return false;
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

} // namespace orvex::iniedit
