#pragma once
// The message boxes the operator sees.

#include "platform/messageboxes.h"

class QWidget;

namespace orvex {

// The real boxes: QMessageBox / QInputDialog / QMenu::exec, always with plain text.
class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    Answer show(const MessageBoxRequest& request) override;
    std::optional<std::string> input(const InputBoxRequest& request) override;
    void popup(QMenu& menu, const QPoint& globalPos) override;

private:
    QWidget* parent_;
};

} // namespace orvex
