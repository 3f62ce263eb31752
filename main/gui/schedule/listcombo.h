#pragma once
// A drop-down list with an edit field whose chosen position is only ever a choice from the list. Text
// typed into the field leaves it with no position; when editing ends on text that is not an item, the
// field is emptied, so it never shows a value that is not chosen.

#include <QComboBox>

namespace orvex {

class ListCombo : public QComboBox {
    Q_OBJECT
public:
    ListCombo(const QStringList& items, QWidget* parent);

    // The chosen position, -1 when nothing is chosen.
    int position() const { return position_; }
    // Chooses a position; one outside the list chooses nothing and empties the field.
    void setPosition(int position);

private:
    int position_ = -1;
};

} // namespace orvex
