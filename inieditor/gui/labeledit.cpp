/*
 * Adds to the styled delegate a check by the handler after the editor closes, and editing that
 * opens with a preset text. open_ tracks the one open editor, and pending_ carries the preset text
 * from edit to setEditorData.
 */
#include "inieditor/gui/labeledit.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTimer>

namespace orvex::iniedit {

LabelEditDelegate::LabelEditDelegate(QObject* parent, Handler handler)
    : QStyledItemDelegate(parent), handler_(std::move(handler)) {}

void LabelEditDelegate::edit(QAbstractItemView* view, const QModelIndex& index, const QString& text) {
    // A second edit while an editor is open only gives it the focus again; pending_ keeps its old
    // value.
    if (open_) {
        open_->setFocus();
        return;
    }
    // setEditorData uses pending_ when view->edit creates the editor; an empty text leaves the
    // model's text in the editor.
    pending_ = text;
    view->setCurrentIndex(index);
    view->edit(index);
}

QWidget* LabelEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    open_ = QStyledItemDelegate::createEditor(parent, option, index);
    return open_;
}

void LabelEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor == open_)
        open_.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void LabelEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || pending_.isEmpty()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(pending_);
    line->selectAll();
    // Cleared, so an editor opened later by a click shows the model's text.
    pending_.clear();
}

void LabelEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The handler may ask questions in modal boxes: it runs once the editor has closed.
    const QPersistentModelIndex target(index);
    const QString text = line->text();
    // With the model as context, the call is dropped if the model is destroyed first. The text
    // reaches the model only when the handler keeps it.
    QTimer::singleShot(0, model, [this, model, target, text] {
        if (target.isValid() && handler_(target, text))
            model->setData(target, text);
    });
}

} // namespace orvex::iniedit
