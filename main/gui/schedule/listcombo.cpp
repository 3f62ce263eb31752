#include "gui/schedule/listcombo.h"

#include <QLineEdit>

namespace orvex {

ListCombo::ListCombo(const QStringList& items, QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setPosition(-1);
    connect(this, &QComboBox::activated, this, [this](int index) { position_ = index; });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { position_ = -1; });
    // Runs after the box's own handler, which chooses the item whose text was typed in full.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (position_ < 0)
            setPosition(-1);
    });
}

void ListCombo::setPosition(int position) {
    position_ = position >= 0 && position < count() ? position : -1;
    setCurrentIndex(position_);
    if (position_ < 0)
        clearEditText();
}

} // namespace orvex
