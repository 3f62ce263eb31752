#pragma once
// Grid lines for a list in report view: a line below and right of every cell, drawn over the style's
// own painting, so a selected row keeps the style's readable colours.

#include <QStyledItemDelegate>

namespace orvex {

class GridLinesDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace orvex
