#pragma once
// A drop-down list with an edit field whose chosen position is only ever a choice made from the list: an
// item picked in the drop-down, or stepped to with the arrow keys or the mouse wheel. Text typed into the
// field is no choice, even when it spells an item, and nothing completes it. Typing leaves the list with
// no position; when editing ends on text that was not chosen, the field is emptied, so it never shows a
// value that is not chosen.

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
    // True while the box looks the field's text up among its items (at Return and at the end of editing):
    // a match found so is typed text, not a choice.
    bool matchingTypedText_ = false;
};

} // namespace orvex
