#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

using namespace orvex;

struct EnvCase {
    const char* label;
    std::vector<std::string> entries;
    std::string os;
    std::string programFiles;
    std::string allUsers;
};

TEST(Environment, PrefixWalkAndStandIns) {
    const EnvCase cases[] = {
        {"both set", {"ProgramFiles=C:/PF", "ALLUSERSPROFILE=/srv/all"}, "Linux", "C:/PF", "/srv/all"},
        {"absent: stand-ins", {"HOME=/home/u"}, "Linux", "/opt/orvex", "/home/u/.local/share"},
        {"absent, XDG_DATA_HOME", {"HOME=/home/u", "XDG_DATA_HOME=/x/data"}, "Linux", "/opt/orvex", "/x/data"},
        {"present but empty", {"ProgramFiles=", "ALLUSERSPROFILE="}, "Linux", "", ""},
        {"look-alike listed first wins",
         {"ProgramFiles(x86)=/pf86", "ProgramFiles=/pf"},
         "Linux",
         "/pf86",
         "/.local/share"},
        {"real one listed first wins",
         {"ProgramFiles=/pf", "ProgramFiles(x86)=/pf86"},
         "Linux",
         "/pf",
         "/.local/share"},
        {"case matters", {"programfiles=/lower", "allusersprofile=/lower"}, "Linux", "/opt/orvex", "/.local/share"},
        {"value holds =", {"ALLUSERSPROFILE=/a=b"}, "Linux", "/opt/orvex", "/a=b"},
        {"WinXP branch",
         {"ALLUSERSPROFILE=/docs/All Users"},
         "WinXP",
         "/opt/orvex",
         "/docs/All Users/Application Data"},
        {"WinXP with a stand-in", {"HOME=/h"}, "WinXP", "/opt/orvex", "/h/.local/share/Application Data"},
    };
    for (const auto& c : cases) {
        FakeMessageBoxes boxes;
        FakeClock clock;
        FakeEnvironment env(c.entries, "/opt/orvex");
        FakeSystemInfo sys(c.os);
        FakeLauncher launcher;
        Context ctx(boxes, clock, env, sys, launcher);
        ReadEnvironmentFolder(ctx, "ProgramFiles");
        ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
        EXPECT_EQ(ctx.paths.ProgramFilesFolder, c.programFiles) << c.label;
        EXPECT_EQ(ctx.paths.AllUsersDataFolder, c.allUsers) << c.label;
        EXPECT_EQ(ctx.names.OSShortName, c.os) << c.label;
    }
}

TEST(DataFolder, LevelsBrandingAndSilentEnd) {
    orvex::test::TempDir dir;
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakeEnvironment env({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path()});
    FakeSystemInfo sys;
    FakeLauncher launcher;
    Context ctx(boxes, clock, env, sys, launcher);

    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    FindOutWhoAmI(ctx);
    EXPECT_EQ(ctx.names.AppTitle, "Pellmark Folvance");
    EXPECT_EQ(dataFolderPath(ctx), dir.path() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin");

    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::Continue);
    for (const std::string level : {"/Corrin Engineering, Inc", "/Corrin Engineering, Inc/Pellmark Folvance",
                                    "/Corrin Engineering, Inc/Pellmark Folvance/Bin"})
        EXPECT_EQ(orvex::test::modeOf(dir.path() + level), 0700u) << level;
    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::Continue); // present already: nothing to do
    EXPECT_TRUE(boxes.shown.empty());

    env.set({"ProgramFiles=", "ALLUSERSPROFILE=" + dir.path()});
    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::EndSilently);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_STREQ(programVersion(), "1.0.3");
}
