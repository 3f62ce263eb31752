/*
 * Scripted message boxes for tests. Each call first records its request, then takes the next
 * queued reply, or falls back to the box's default button, no input, or no menu pick.
 */
#include "platform/fakes/fakes.h"

#include <QAction>
#include <QMenu>

namespace orvex {

Answer FakeMessageBoxes::show(const MessageBoxRequest& request) {
    shown.push_back(request);
    // The callback is popped before it runs, so a box it opens itself uses the next one in the
    // queue. It sees the request already recorded in shown.
    if (!during_.empty()) {
        auto f = std::move(during_.front());
        during_.pop_front();
        f();
    }
    if (answers_.empty())
        return request.defaultButton;
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> FakeMessageBoxes::input(const InputBoxRequest& request) {
    inputsShown.push_back(request);
    // An unscripted input box counts as cancelled.
    if (inputs_.empty())
        return std::nullopt;
    auto v = std::move(inputs_.front());
    inputs_.pop_front();
    return v;
}

void FakeMessageBoxes::popup(QMenu& menu, const QPoint&) {
    menusShown.push_back(menu.title().toStdString());
    if (menuPicks_.empty())
        return;
    const std::string pick = std::move(menuPicks_.front());
    menuPicks_.pop_front();
    // A pick that matches no item's text, such as "", triggers nothing, like a dismissed menu, but
    // the pick is still used up.
    for (QAction* action : menu.actions()) {
        if (action->text().toStdString() == pick) {
            action->trigger();
            return;
        }
    }
}

std::vector<std::string> FakeMessageBoxes::texts() const {
    std::vector<std::string> out;
    for (const auto& r : shown)
        out.push_back(r.text);
    return out;
}

} // namespace orvex
