// The INI editor window's keys and mouse: the keys of the panes, the pop-up menus, keys dragged from
// section to section in the tree, and the splitter between the panes.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/gui/layout.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "platform/messageboxes.h"
#include "platform/pathtext.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

// ---- keys ----

void frmINIEdit::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!FileOpen || FileIsEmpty)
        return;
    // Any key pressed with Ctrl alone held; the Ctrl key itself counts whether or not its own press already
    // carries the modifier.
    if (key == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    if (NodeDragging && modifiers == Qt::ControlModifier) {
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
        // The tree's own press ends too, as if let go over no node: it selects nothing and opens no label
        // editor, and the next click selects what it hits.
        const QPointF nowhere(-1, -1);
        QMouseEvent release(QEvent::MouseButtonRelease, nowhere, tvTreeView->viewport()->mapToGlobal(nowhere),
                            mouse.button(), mouse.buttons(), mouse.modifiers());
        QCoreApplication::sendEvent(tvTreeView->viewport(), &release);
        return true;
    }
    // Once the tree has ended its own press: otherwise, after a command of the menu that hides rows (Collapse),
    // the tree would select the row that has come under the mouse.
    QTimer::singleShot(0, this, [this, button = mouse.button()] { ShowTreePopup(button); });
    return false;
}

// ---- mouse, pop-up menus and drag and drop ----

QMenu* frmINIEdit::submenu(const char* name) const {
    return mnupop->findChild<QMenu*>(QString::fromLatin1(name));
}

void frmINIEdit::popup(QMenu* menu) {
    ctx_.boxes.popup(*menu, QCursor::pos());
}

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
    if (!target || !dragged || !dragged->parent() || nameOf(target) == nameOf(dragged) ||
        nameOf(target) == nameOf(dragged->parent())) {
        endDrag();
        return;
    }
    const std::string key = nameOf(dragged);
    const std::string from = nameOf(dragged->parent());
    const std::string to = nameOf(target);
    // The value travels as the file holds it: whole, quotes and all.
    std::optional<std::string> value;
    const auto readValue = [&] {
        value = ReadINIRaw(from, key);
        if (!value) {
            reportNotInFile(from, &key);
            endDrag();
        }
        return value.has_value();
    };
    if (!readValue())
        return;
    // The key the file already holds under the target, whether or not the tree shows it there.
    const std::vector<std::string> keys = ReadINIKeyNames(to);
    const auto existing = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return sameName(k, key); });
    if (existing != keys.end()) {
        const QString ask = qs(kReplaceAsk) + dragged->text(0) + qs(kReplaceIn) + target->text(0) + qs(kReplaceEnd);
        if (ctx_.boxes.show({qStringToPath(ask), kReplaceTitle, Buttons::YesNo, Answer::Yes, Icon::Exclamation}) !=
            Answer::Yes) {
            endDrag();
            return;
        }
        // The value as the file holds it after the question.
        if (!readValue())
            return;
    }
    if (!WriteINIString(to, key, *value)) {
        reportWriteFailure();
        endDrag();
        return;
    }
    // A replaced key keeps its name as the file spells it, in one node.
    const bool replaced = existing != keys.end();
    const auto children = childrenOf(target);
    const auto shown =
        std::find_if(children.begin(), children.end(), [&](const auto* child) { return sameName(nameOf(child), key); });
    std::string name = replaced ? *existing : key;
    if (replaced && shown != children.end()) {
        name = nameOf(*shown);
        removeNode(*shown);
    }
    target->addChild(makeKeyNode(name));
    if (!CopyNode) {
        if (DeleteINIKey(from, key))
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

// ---- splitter ----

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

} // namespace orvex::iniedit
