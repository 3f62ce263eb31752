#pragma once
// The message boxes the operator sees.

#include "platform/messageboxes.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace orvex {

// The box QtMessageBoxes shows for a request, ready to run: plain text, wide enough for its title, its
// lines (a long path, say) broken only where the screen is too narrow for them.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest& request, QWidget* parent);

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
