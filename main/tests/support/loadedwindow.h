#pragma once
// A main window loaded over fake services, with the four working folders made under a temporary folder
// and named in the settings file, scanning on at start-up. For widget tests of the window's commands.

#include "core/config/daylog.h"
#include "core/config/settingsfile.h"
#include "gui/main/frmmain.h"
#include "platform/fakes/fakes.h"
#include "platform/fakes/faketray.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"
#include "tests/support/seed.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace orvex::test {

struct LoadedWindow : FakeServices, ::testing::Test {
    LoadedWindow() {
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        env.set({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path()});
        env.setProgramFolder(dir.path());
        seedConfiguredDataFolder(dir.path(), data(), /*runAtStartup=*/true, /*runNormalAtStartup=*/true);
        ctx.services.logWriter = &dayLog;
        window = std::make_unique<frmMain>(ctx, tray);
        EXPECT_EQ(window->Form_Load(), frmMain::LoadResult::Loaded);
    }

    std::string data() const { return dir.path() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"; }
    // The settings as the file holds them now.
    Settings stored() const {
        Settings s;
        EXPECT_TRUE(readSettingsFile(data() + "/Orvex.cfg", s));
        return s;
    }
    bool scanning() { return window->scanPass().timRun().enabled(); }
    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }

    TempDir dir;
    FakeTray tray;
    DayLog dayLog{ctx};
    std::unique_ptr<frmMain> window;
};

} // namespace orvex::test
