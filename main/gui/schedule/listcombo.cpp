#include "gui/schedule/listcombo.h"

#include <QLineEdit>

namespace orvex {

ListCombo::ListCombo(const QStringList& items, QWidget* parent) : QComboBox(parent) {
    // The box looks typed text up among its items when Return is pressed and when editing ends, and takes
    // a match as a choice. These two are connected before the box connects its own handlers, so they run
    // first and mark what follows as typed text.
    auto* edit = new QLineEdit(this);
    connect(edit, &QLineEdit::returnPressed, this, [this] { matchingTypedText_ = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this] { matchingTypedText_ = true; });
    setLineEdit(edit);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setPosition(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!matchingTypedText_)
            position_ = index;
    });
    connect(edit, &QLineEdit::textEdited, this, [this] { position_ = -1; });
    connect(edit, &QLineEdit::returnPressed, this, [this] { matchingTypedText_ = false; });
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        matchingTypedText_ = false;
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
