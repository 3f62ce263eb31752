#include "gui/main/numericedit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace orvex {

NumericEdit::NumericEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(false);
}

QString NumericEdit::text() const {
    return lineEdit()->text();
}

void NumericEdit::setText(const QString& text) {
    const QString before = lineEdit()->text();
    lineEdit()->setText(text);
    // A number put in place of what the operator typed (a "1" for an emptied box, a step of the spin
    // button) is selected, so the next digit replaces it; a text the program only shortened keeps the
    // cursor at its end.
    if (!before.startsWith(text))
        lineEdit()->selectAll();
}

void NumericEdit::stepBy(int steps) {
    const int direction = steps > 0 ? 0 : 1;
    for (int i = 0; i < std::abs(steps); ++i)
        emit spin(direction);
}

QValidator::State NumericEdit::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void NumericEdit::keyReleaseEvent(QKeyEvent* event) {
    QAbstractSpinBox::keyReleaseEvent(event);
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        emit appliedOnKey();
}

void NumericEdit::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractSpinBox::mouseReleaseEvent(event);
    emit appliedOnMouse();
}

} // namespace orvex
