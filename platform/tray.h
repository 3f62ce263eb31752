#pragma once
// The notification-area icon. Mouse events arrive as event codes: 514 left button released, 515 left button
// double-clicked, 517 right button released.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QIcon;
class QSystemTrayIcon;

namespace orvex {

inline constexpr int kTrayLeftUp = 514;
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightUp = 517;

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // False where the desktop has no system tray (offscreen, some desktops).
    virtual bool isAvailable() const = 0;
    virtual void add(const QIcon& icon, const std::string& tip) = 0;
    virtual void remove() = 0;
    virtual bool isAdded() const = 0;

    std::function<void(int code)> onEvent;
};

class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    ~QtTrayIcon() override;
    bool isAvailable() const override;
    void add(const QIcon& icon, const std::string& tip) override;
    void remove() override;
    bool isAdded() const override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace orvex
