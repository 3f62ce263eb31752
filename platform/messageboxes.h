#pragma once
// Modal message boxes, input boxes and pop-up menus. Everything the program asks or tells the operator
// in a box goes through this interface, so tests can script the answers and read what was shown.

#include <optional>
#include <string>
#include <vector>

class QMenu;
class QPoint;

namespace orvex {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Icon { None, Critical, Question, Exclamation, Information };

struct MessageBoxRequest {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Answer defaultButton = Answer::Ok;
    Icon icon = Icon::None;
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box and returns the button pressed. Closing the box counts as its default button
    // for Ok-only boxes and as Cancel or No otherwise.
    virtual Answer show(const MessageBoxRequest& request) = 0;
    // Shows a modal input box; nullopt when it was cancelled.
    virtual std::optional<std::string> input(const InputBoxRequest& request) = 0;
    // Opens a pop-up menu at a screen position and waits until an item is picked or the menu is dismissed.
    // The picked action is triggered before this returns.
    virtual void popup(QMenu& menu, const QPoint& globalPos) = 0;
};

} // namespace orvex
