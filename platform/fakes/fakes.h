#pragma once
// Test doubles for the platform seams.

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/launcher.h"
#include "platform/messageboxes.h"
#include "platform/systeminfo.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

// Records every box in order and answers from a script; an unscripted box gets its default button.
class FakeMessageBoxes final : public MessageBoxes {
public:
    Answer show(const MessageBoxRequest& request) override;
    std::optional<std::string> input(const InputBoxRequest& request) override;
    void popup(QMenu& menu, const QPoint& globalPos) override;

    void answer(Answer a) { answers_.push_back(a); }
    void answerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    // The text of the menu item to pick at the next pop-up ("" dismisses the menu).
    void pickMenuItem(std::string text) { menuPicks_.push_back(std::move(text)); }
    // Runs inside the next box, before it is answered (for what happens while a box is open).
    void duringNextBox(std::function<void()> f) { during_.push_back(std::move(f)); }

    std::vector<MessageBoxRequest> shown;
    std::vector<InputBoxRequest> inputsShown;
    std::vector<std::string> menusShown;

    std::vector<std::string> texts() const;
    void clear() {
        shown.clear();
        inputsShown.clear();
        menusShown.clear();
    }

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> inputs_;
    std::deque<std::string> menuPicks_;
    std::deque<std::function<void()>> during_;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime t = QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))) : now_(std::move(t)) {}
    QDateTime now() const override { return now_; }
    void set(QDateTime t) { now_ = std::move(t); }
    void advanceSecs(qint64 s) { now_ = now_.addSecs(s); }

private:
    QDateTime now_;
};

class FakeEnvironment final : public Environment {
public:
    FakeEnvironment(std::vector<std::string> entries = {}, std::string programFolder = "/opt/orvex")
        : entries_(std::move(entries)), programFolder_(std::move(programFolder)) {}
    std::vector<std::string> entries() const override { return entries_; }
    std::string programFolder() const override { return programFolder_; }
    void set(std::vector<std::string> e) { entries_ = std::move(e); }
    void setProgramFolder(std::string f) { programFolder_ = std::move(f); }

private:
    std::vector<std::string> entries_;
    std::string programFolder_;
};

class FakeSystemInfo final : public SystemInfo {
public:
    explicit FakeSystemInfo(std::string name = "Linux") : name_(std::move(name)) {}
    std::string osShortName() const override { return name_; }
    void set(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

class FakeLauncher final : public ProcessLauncher {
public:
    bool startDetached(const std::string& absolutePath) override {
        started.push_back(absolutePath);
        return succeed;
    }
    std::vector<std::string> started;
    bool succeed = true;
};

} // namespace orvex
