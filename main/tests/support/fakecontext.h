#pragma once
// The fake services a test runs the program against, the context over them, and the two views of the
// program that a context reports to: the status displays and the day's log file.

#include "core/base/context.h"
#include "platform/fakes/fakes.h"

#include <string>
#include <vector>

namespace orvex::test {

// The main window's two status displays, each with every text it was given in order. `View` is the
// status view or a view that extends it.
template <typename View> struct RecordingStatusView : View {
    void setLabel2(const std::string& t) override {
        label = t;
        label2History.push_back(t);
    }
    std::string label2() const override { return label; }
    void setPanel1(const std::string& t) override {
        panel = t;
        panel1History.push_back(t);
    }
    std::string panel1() const override { return panel; }
    std::string label, panel;
    std::vector<std::string> label2History, panel1History;
};
using FakeStatusView = RecordingStatusView<StatusView>;

// Counts the writes of the day's log file and keeps the last run-log line each one saw; the file holds
// nothing to load.
class RecordingLogWriter final : public LogWriter {
public:
    explicit RecordingLogWriter(const Context& ctx) : ctx_(ctx) {}
    void writetofile() override {
        ++writes;
        lastLineWritten = ctx_.runLog.lines().empty() ? "" : ctx_.runLog.lines().back();
    }
    void LoadTodaysLog(std::string&) override {}
    int writes = 0;
    std::string lastLineWritten;

private:
    const Context& ctx_;
};

// A fixture inherits this (before its own members) so that everything it builds over `ctx`
// comes after the services. A start time or environment goes in the fixture's constructor
// (clock.set, env.set, env.setProgramFolder), before anything reads it.
struct FakeServices {
    FakeServices() = default;
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    FakeMessageBoxes boxes;
    FakeClock clock;
    FakeEnvironment env;
    FakeSystemInfo sys;
    FakeLauncher launcher;
    Context ctx{boxes, clock, env, sys, launcher};
};

} // namespace orvex::test
