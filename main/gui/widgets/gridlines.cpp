/*
 * Paints each cell as the style does, then draws the cell's right and bottom edges over it in the
 * palette's mid colour.
 */
#include "gui/widgets/gridlines.h"

#include <QPainter>

namespace orvex {

void GridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Saving and restoring the painter keeps this pen from carrying over into the painting of
    // later cells.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

} // namespace orvex
