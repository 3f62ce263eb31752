/*
 * Measures each caption of a window against the space its widget's style leaves for text and
 * collects a line for each one that does not fit. captionsFit runs checkWidget on the window and
 * on each descendant. checkWidget picks the measure and the room by widget kind: labels by
 * QLabel's own rules, buttons through the style's contents sub-elements, group boxes through the
 * title sub-control, and horizontal headers section by section. It then hands both sizes to check,
 * which reports through describe. Mnemonic ampersands are removed before button and title text is
 * measured.
 */
#include "testing/captionfit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace orvex::test {

namespace {

// A doubled "&&" stands for a literal ampersand, so it is parked as \x01 while the single markers
// are removed, then restored: "Save && &Quit" becomes "Save & Quit".
QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width is that of the widest line and height is one font height per line, so "a\nbc" is as wide
// as "bc" and two lines tall.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, fm.height() * int(lines.size())};
}

// The room a label leaves its text: the contents less margin and indent (as QLabel computes them).
QRect labelRoom(const QLabel* label) {
    QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    // A negative indent counts as half the width of 'x' only when the label has a frame; otherwise
    // std::max below makes it zero.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    return r.adjusted(std::max(indent, 0), 0, 0, 0);
}

// The rectangle the style draws a button's text in.
QRect buttonRoom(const QAbstractButton* button, QStyle::SubElement element) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // The default and auto-default features are copied because the style may give such buttons
        // a different contents rectangle.
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    }
    QRect room = button->style()->subElementRect(element, &opt, button);
    // The contents rectangle still includes the icon, so the icon's width plus 4 pixels is taken
    // off its left side.
    if (element == QStyle::SE_PushButtonContents && !button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    return room;
}

QString describe(const QWidget* w, const QString& caption, QSize need, QSize room) {
    // The widget is named by its objectName, or by its class name when it has none.
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), caption)
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

void check(const QWidget* w, const QString& caption, QSize need, QSize room, QStringList& cut) {
    // An empty caption is never reported; otherwise overflow in either width or height is
    // reported.
    if (!caption.isEmpty() && (need.width() > room.width() || need.height() > room.height()))
        cut << describe(w, caption, need, room);
}

void checkWidget(const QWidget* w, QStringList& cut) {
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QRect room = labelRoom(label);
        const QString text = label->text();
        // A wrapped label is laid out at the room's width in a very tall box, so the text wraps as
        // it would on screen and its height is free to grow.
        const QSize need = label->wordWrap()
                               ? fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text).size()
                               : textSize(fm, text);
        check(w, text, need, room.size(), cut);
    } else if (qobject_cast<const QPushButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        check(w, b->text(), textSize(fm, withoutMnemonic(b->text())),
              buttonRoom(b, QStyle::SE_PushButtonContents).size(), cut);
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        const auto element =
            qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        check(w, b->text(), textSize(fm, withoutMnemonic(b->text())), buttonRoom(b, element).size(), cut);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel;
        const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        // The title rectangle is clipped to the group box, so a title wider than the box counts as
        // cut.
        check(w, group->title(), textSize(fm, withoutMnemonic(group->title())), room.intersected(group->rect()).size(),
              cut);
    } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
        // Vertical headers, hidden headers and headers without a model are skipped.
        if (header->orientation() != Qt::Horizontal || header->isHidden() || !header->model())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            // Each section needs its text plus the style's header margin on both sides; only the
            // width can fail, because the room's height is set to the need's height.
            const QSize need = textSize(fm, text) + QSize(2 * margin, 0);
            check(w, text, need, {header->sectionSize(i), need.height()}, cut);
        }
    }
}

} // namespace

::testing::AssertionResult captionsFit(const QWidget* window) {
    QStringList cut;
    checkWidget(window, cut);
    // findChildren searches recursively, so nested and hidden widgets are checked as well.
    for (const QWidget* w : window->findChildren<QWidget*>())
        checkWidget(w, cut);
    if (cut.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cut captions in " << window->objectName().toStdString() << ":\n  "
                                         << cut.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace orvex::test
