/*
 * Wraps a Qt tray icon behind the TrayIcon interface. The icon is built on the first add and its
 * activation reasons are turned into the event codes passed to onEvent; remove destroys it, so the
 * next add builds a new one.
 */
#include "platform/tray.h"

#include <QSystemTrayIcon>

namespace orvex {

QtTrayIcon::QtTrayIcon() = default;
QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::add(const QIcon& icon, const std::string& tip) {
    // The signal is connected only when the icon is created, so repeated add calls do not deliver
    // an event twice.
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // onEvent is read at each activation, so it may be set or cleared after add.
            if (!onEvent)
                return;
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                onEvent(kTrayLeftUp);
                break;
            case QSystemTrayIcon::DoubleClick:
                onEvent(kTrayLeftDoubleClick);
                break;
            case QSystemTrayIcon::Context:
                onEvent(kTrayRightUp);
                break;
            // Middle clicks and unknown reasons produce no event.
            default:
                break;
            }
        });
    }
    icon_->setIcon(icon);
    icon_->setToolTip(QString::fromStdString(tip));
    icon_->show();
}

void QtTrayIcon::remove() {
    if (icon_)
        icon_->hide();
    icon_.reset();
}

bool QtTrayIcon::isAdded() const {
    // False after remove, and also while an existing icon is hidden.
    return icon_ && icon_->isVisible();
}

} // namespace orvex
