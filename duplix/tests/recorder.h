#pragma once
// An event sink that writes down every event it receives, one line each.

#include <duplix/Duplix.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace duplixor::test {

class Recorder : public DuplixEvents {
public:
    std::vector<std::string> events;
    // Run after an event is written down, with the event's line.
    std::function<void(const std::string&)> onEvent;
    // What FinishedCopying leaves in Success; unset leaves it as it came.
    std::optional<bool> vetoSuccess;

    void BlockWritten(const std::string& file, const std::string& target, int32_t bytes) override {
        note("BlockWritten " + file + " " + target + " " + std::to_string(bytes));
    }
    void BlockRead(const std::string& file, const std::string& target, int32_t bytes) override {
        note("BlockRead " + file + " " + target + " " + std::to_string(bytes));
    }
    void FinishedCopying(const std::string& file, const std::string& target, bool& success, int32_t& size,
                         int32_t written) override {
        if (vetoSuccess)
            success = *vetoSuccess;
        note("FinishedCopying " + file + " " + target + " " + (success ? "True" : "False") + " " +
             std::to_string(size) + " " + std::to_string(written));
    }
    void CopyCancelled(const std::string& file) override { note("CopyCancelled " + file); }

private:
    void note(const std::string& line) {
        events.push_back(line);
        if (onEvent)
            onEvent(line);
    }
};

} // namespace duplixor::test
