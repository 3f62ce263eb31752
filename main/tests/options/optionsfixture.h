#pragma once
// The option commands on a real settings file and a real autostart folder in a temporary home, with
// scripted boxes and a main window without widgets.

#include "core/base/context.h"
#include "core/options/optionsview.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace orvex::test {

class FakeOptionsView final : public OptionsView {
public:
    void setChecked(OptionMark item, bool checked) override { marks[item] = checked; }
    bool isChecked(OptionMark item) const override {
        const auto it = marks.find(item);
        return it != marks.end() && it->second;
    }
    bool chkActivateSF() const override { return checkBox; }
    std::string ctNEdit1Text() const override { return editor; }
    void setCtNEdit1Text(const std::string& text) override { editor = text; }
    void setScanTimerInterval(int32_t ms) override { intervals.push_back(ms); }
    void restoreWindow() override { ++restores; }
    void minimizeToTray() override { ++minimizes; }

    std::map<OptionMark, bool> marks;
    bool checkBox = false;
    std::string editor;
    std::vector<int32_t> intervals; // every interval given to the scan timer
    int restores = 0;
    int minimizes = 0;
};

class OptionsFixture : public FakeServices, public ::testing::Test {
protected:
    OptionsFixture();

    // The settings file as it is on disk ("" when it does not exist).
    std::string settingsFile() const { return readFile(ctx.paths.ConfigPath); }
    // The settings line of the record as it is now, with its CR LF.
    std::string lineOf(const Settings& s) const;
    // Writes the record to the settings file as the program would.
    void saveNow();

    TempDir tmp;
    std::string data;   // the data folder
    std::string config; // $XDG_CONFIG_HOME
    RecordingLogWriter logWriter{ctx};
};

} // namespace orvex::test
