#pragma once
// In-place label editing that a handler may refuse: the edited text is offered to the handler after
// the editor has closed, and written into the model only when the handler keeps it. The editor can be
// reopened with a text standing in it, wholly selected.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

namespace orvex::iniedit {

class LabelEditDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QModelIndex& index, const QString& newText)>;

    LabelEditDelegate(QObject* parent, Handler handler);

    // Opens the editor on an index; a non-empty text stands in it, wholly selected.
    void edit(QAbstractItemView* view, const QModelIndex& index, const QString& text = {});

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Handler handler_;
    mutable QString pending_;
};

} // namespace orvex::iniedit
