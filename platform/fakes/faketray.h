#pragma once
// A tray icon that records what the program does with it; tests fire its events.

#include "platform/tray.h"

namespace orvex {

class FakeTray final : public TrayIcon {
public:
    bool isAvailable() const override { return available; }
    void add(const QIcon&, const std::string& tipText) override {
        added = true;
        tip = tipText;
        ++addCount;
    }
    void remove() override {
        added = false;
        ++removeCount;
    }
    bool isAdded() const override { return added; }
    void fire(int code) {
        if (onEvent)
            onEvent(code);
    }

    bool available = true;
    bool added = false;
    std::string tip;
    int addCount = 0;
    int removeCount = 0;
};

} // namespace orvex
