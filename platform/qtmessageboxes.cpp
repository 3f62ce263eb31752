#include "platform/qtmessageboxes.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace orvex {

namespace {

QMessageBox::StandardButton toStandard(Answer a) {
    switch (a) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsFor(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconFor(Icon i) {
    switch (i) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The room the window manager's title bar takes besides the title: its buttons and margins.
constexpr int kTitleBarExtra = 140;

// Widens the box's text so that no line is broken that fits on the screen, and so that the title shows
// whole; the box breaks what is still too wide itself.
void widenForTextAndTitle(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    // Text is laid out in fractions of a pixel: a line needs its width rounded up, and one more.
    int widest = 0;
    const QFontMetricsF fm(label->font());
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, int(std::ceil(fm.horizontalAdvance(line))) + 1);
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
    const int besideText = box.iconPixmap().isNull() ? 40 : box.iconPixmap().width() + 60;
    // The widest a box grows before it breaks lines anywhere (as QMessageBox limits itself).
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int hardLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int room = hardLimit - besideText;
    label->setMinimumWidth(std::min(std::max(widest, title - besideText), room));
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(iconFor(request.icon), QString::fromStdString(request.title),
                                             QString::fromStdString(request.text), buttonsFor(request.buttons), parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(toStandard(request.defaultButton));
    widenForTextAndTitle(*box);
    return box;
}

Answer QtMessageBoxes::show(const MessageBoxRequest& request) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(request, parent_);
    switch (box->exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return request.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<std::string> QtMessageBoxes::input(const InputBoxRequest& request) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QString::fromStdString(request.prompt));
    dialog.setTextValue(QString::fromStdString(request.defaultText));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

void QtMessageBoxes::popup(QMenu& menu, const QPoint& globalPos) {
    menu.exec(globalPos);
}

} // namespace orvex
