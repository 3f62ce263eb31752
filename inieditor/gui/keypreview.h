#pragma once
// The keys of a window, seen before the widget that has the focus gets them: each key press and release
// whose first receiver is the window or a widget in it, once (not again on its way up to that widget's
// parents, nor when an open pop-up menu has the keyboard).

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace orvex::iniedit {

class KeyPreview final : public QObject {
public:
    KeyPreview(QWidget* window, std::function<void(const QKeyEvent&)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(const QKeyEvent&)> handler_;
};

} // namespace orvex::iniedit
