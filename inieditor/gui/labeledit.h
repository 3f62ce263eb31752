#pragma once
// In-place label editing that a handler may refuse: the edited text is offered to the handler after
// the editor has closed, and written into the model only when the handler keeps it. The editor can be
// reopened with a text standing in it, wholly selected. One delegate serves one view: a view hears the
// commit and close signals of every editor its delegate opens.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

namespace orvex::iniedit {

class LabelEditDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QModelIndex& index, const QString& newText)>;

    LabelEditDelegate(QObject* parent, Handler handler);

    // Opens the editor on an index; a non-empty text stands in it, wholly selected. While an editor of this
    // delegate is open, it only gets the focus back.
    void edit(QAbstractItemView* view, const QModelIndex& index, const QString& text = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Handler handler_;
    mutable QString pending_;
    mutable QPointer<QWidget> open_;
};

} // namespace orvex::iniedit
