#include "inieditor/gui/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orvex::iniedit {

KeyPreview::KeyPreview(QWidget* window, std::function<void(const QKeyEvent&)> handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    // A key goes first to the focus widget (the window itself when none has the focus), then up its parents.
    QWidget* focus = QApplication::focusWidget();
    const QWidget* first = focus && focus->window() == window_ ? focus : window_;
    if (widget == first)
        handler_(*static_cast<const QKeyEvent*>(event));
    return false;
}

} // namespace orvex::iniedit
