#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/datafoldertexts.h"
#include "platform/fakes/fakes.h"
#include "platform/safelevels.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;

namespace {

// The fake services over an environment of `entries` on the system named `os`.
struct Fakes : orvex::test::FakeServices {
    explicit Fakes(std::vector<std::string> entries, std::string os = "Linux") {
        env.set(std::move(entries));
        sys.set(std::move(os));
    }
};

} // namespace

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
        Fakes fakes(c.entries, c.os);
        Context& ctx = fakes.ctx;
        ReadEnvironmentFolder(ctx, "ProgramFiles");
        ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
        EXPECT_EQ(ctx.paths.ProgramFilesFolder, c.programFiles) << c.label;
        EXPECT_EQ(ctx.paths.AllUsersDataFolder, c.allUsers) << c.label;
        EXPECT_EQ(ctx.names.OSShortName, c.os) << c.label;
    }
}

TEST(DataFolder, LevelsBrandingAndSilentEnd) {
    orvex::test::TempDir dir;
    Fakes fakes({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path()});
    Context& ctx = fakes.ctx;

    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    FindOutWhoAmI(ctx);
    EXPECT_EQ(ctx.names.AppTitle, "Pellmark Folvance");
    EXPECT_EQ(dataFolderPath(ctx), dir.path() + "/Corrin Engineering, Inc/Pellmark Folvance/Bin");

    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::Continue);
    for (const std::string level : {"/Corrin Engineering, Inc", "/Corrin Engineering, Inc/Pellmark Folvance",
                                    "/Corrin Engineering, Inc/Pellmark Folvance/Bin"})
        EXPECT_EQ(orvex::test::modeOf(dir.path() + level), 0700u) << level;
    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::Continue); // present already: nothing to do
    EXPECT_TRUE(fakes.boxes.shown.empty());

    fakes.env.set({"ProgramFiles=", "ALLUSERSPROFILE=" + dir.path()});
    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::EndSilently);
    EXPECT_TRUE(fakes.boxes.shown.empty());
    EXPECT_STREQ(programVersion(), "1.0.3");
}

namespace {

// One level of the data folder as a test leaves it before the start: its mode and owner, or a link.
struct Level {
    mode_t mode = 0700;
    uid_t owner = 0; // the tests run as root: root stands for the user
    bool link = false;
    gid_t group = 0; // root's private group: "root", root's primary group, with no other member
};

constexpr uid_t kOther = 65534;
constexpr gid_t kSharedGroup = 65534;
constexpr mode_t kMissing = 0;

// Makes `path` as `level` says (nothing for a missing level; a link points to a good folder beside it).
void makeLevel(const std::string& path, const Level& level) {
    if (level.link) {
        const std::string target = path + ".target";
        ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        return;
    }
    if (level.mode == kMissing)
        return;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), level.mode), 0);
    ASSERT_EQ(::chown(path.c_str(), level.owner, level.owner == 0 ? level.group : level.owner), 0)
        << "the tests run as root";
}

bool sameFolder(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Every level from the all-users folder down to "Bin" must be the user's own (or root's) and writable by no one
// else; a sticky level others may write is fine above the user's own folders. Missing levels are made 0700.
// What cannot be trusted is named with the reason, and nothing below it is made.
TEST(DataFolder, EveryLevelIsTheUsersOwnBeforeTheFolderIsUsed) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so levels can belong to another user";
    const Level own{};
    const Level missing{kMissing};
    const struct {
        const char* label;
        Level all, company, product, bin;
        int refused; // the level named: 0 the all-users folder ... 3 "Bin"; -1 none
        const char* reason;
    } cases[] = {
        {"nothing made yet", own, missing, missing, missing, -1, nullptr},
        {"all made already", own, own, own, own, -1, nullptr},
        {"a shared sticky all-users folder, as /tmp", {01777}, missing, missing, missing, -1, nullptr},
        {"a sticky level of root's that others may write", {01777}, {01777}, own, own, -1, nullptr},
        {"the all-users folder is a link to a good folder", {0700, 0, true}, missing, missing, missing, -1, nullptr},
        {"a folder read-only to its owner", own, own, own, {0500}, -1, nullptr},
        {"the all-users folder writable by others", {0777}, missing, missing, missing, 0, levels::kOthersWrite},
        {"the all-users folder writable by a shared group",
         {0770, 0, false, kSharedGroup},
         missing,
         missing,
         missing,
         0,
         levels::kOthersWrite},
        {"folders writable by the user's private group (umask 002)", {0775}, {0770}, own, missing, -1, nullptr},
        {"the company folder made by another user", own, {0777, kOther}, missing, missing, 1, levels::kOthersOwn},
        {"the company folder of another user, closed", own, {0700, kOther}, missing, missing, 1, levels::kOthersOwn},
        {"the company folder writable by others", own, {0777}, own, own, 1, levels::kOthersWrite},
        {"the product folder of another user", own, own, {0755, kOther}, missing, 2, levels::kOthersOwn},
        {"below a sticky level, another user's folder",
         {01777},
         {0700, kOther},
         missing,
         missing,
         1,
         levels::kOthersOwn},
        {"Bin of another user", own, own, own, {0700, kOther}, 3, levels::kOthersOwn},
        {"Bin sticky and writable by others", own, own, own, {01777}, 3, levels::kOthersWrite},
        {"Bin writable by a shared group", own, own, own, {0770, 0, false, kSharedGroup}, 3, levels::kOthersWrite},
        {"Bin writable by the user's private group", own, own, own, {0770}, -1, nullptr},
        {"Bin a link to a folder of the user's", own, own, own, {0700, 0, true}, 3, levels::kNotAFolder},
        {"the company folder a link", own, {0700, 0, true}, missing, missing, 1, levels::kNotAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        orvex::test::TempDir dir;
        const std::string all = dir / "shared";
        const std::string levels[] = {all, all + "/Corrin Engineering, Inc",
                                      all + "/Corrin Engineering, Inc/Pellmark Folvance",
                                      all + "/Corrin Engineering, Inc/Pellmark Folvance/Bin"};
        const Level* given[] = {&c.all, &c.company, &c.product, &c.bin};
        for (int i = 0; i < 4; ++i)
            makeLevel(levels[i], *given[i]);
        Fakes fakes({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + all});
        Context& ctx = fakes.ctx;
        ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
        ctx.paths.DataFolder = dataFolderPath(ctx);

        const CheckedDataFolder checked = openDataFolder(ctx);
        if (c.refused < 0) {
            ASSERT_GE(checked.fd, 0) << checked.folder << ": " << checked.reason;
            EXPECT_TRUE(sameFolder(checked.fd, levels[3]));
            for (int i = 1; i < 4; ++i) {
                if (given[i]->mode == kMissing) {
                    EXPECT_EQ(orvex::test::modeOf(levels[i]), 0700u) << levels[i];
                }
            }

            // From now on the folder is reached through the descriptor, and shown by its own path.
            EXPECT_EQ(dataFolderAccessPath(ctx), ctx.paths.DataFolder);
            holdDataFolder(ctx, checked.fd);
            const std::string access = dataFolderAccessPath(ctx);
            EXPECT_EQ(access, "/proc/self/fd/" + std::to_string(checked.fd));
            EXPECT_TRUE(sameFolder(checked.fd, access));
            EXPECT_EQ(shownPath(ctx, access + "/Orvex.lock: why"), ctx.paths.DataFolder + "/Orvex.lock: why");
            EXPECT_EQ(shownPath(ctx, access + "0/x"), access + "0/x") << "another descriptor's path";
            ::close(checked.fd);
        } else {
            EXPECT_LT(checked.fd, 0);
            EXPECT_EQ(checked.folder, levels[c.refused]);
            EXPECT_EQ(checked.reason, c.reason);
            for (int i = c.refused + 1; i < 4; ++i) {
                if (given[i]->mode == kMissing) {
                    EXPECT_FALSE(orvex::test::exists(levels[i])) << "nothing is made below " << levels[c.refused];
                }
            }
        }
    }
}

TEST(DataFolder, AMissingAllUsersFolderIsNamed) {
    orvex::test::TempDir dir;
    Fakes fakes({"ALLUSERSPROFILE=" + dir / "gone"});
    Context& ctx = fakes.ctx;
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    const CheckedDataFolder checked = openDataFolder(ctx);
    EXPECT_LT(checked.fd, 0);
    EXPECT_EQ(checked.folder, dir / "gone");
    EXPECT_EQ(checked.reason, "No such file or directory.");
    EXPECT_FALSE(checked.unsafe) << "a missing folder is said to be missing, not unsafe";
    EXPECT_FALSE(orvex::test::exists(dir / "gone"));
}

// The levels above the all-users folder count as much as those below it: a team share above it, which another
// user may write, could have the data folder renamed away and another put in its place.
TEST(DataFolder, TheLevelsAboveTheAllUsersFolderAreCheckedFromTheRoot) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so levels can belong to another user";
    const struct {
        const char* label;
        Level above; // the folder that holds the all-users folder
        bool refused;
        const char* reason;
    } cases[] = {
        {"a team share writable by its group (2775)", {02775, 0, false, kSharedGroup}, true, levels::kOthersWrite},
        {"another user's folder", {0755, kOther}, true, levels::kOthersOwn},
        {"a /tmp-style sticky folder", {01777}, false, nullptr},
        {"a folder of the user's (umask 002, private group)", {0775}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        orvex::test::TempDir dir;
        const std::string above = dir / "srv";
        makeLevel(above, c.above);
        makeLevel(above + "/victim-data", {});
        Fakes fakes({"ALLUSERSPROFILE=" + above + "/victim-data"});
        Context& ctx = fakes.ctx;
        ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
        const CheckedDataFolder checked = openDataFolder(ctx);
        if (c.refused) {
            EXPECT_LT(checked.fd, 0);
            EXPECT_EQ(checked.folder, above);
            EXPECT_EQ(checked.reason, c.reason);
            EXPECT_TRUE(checked.unsafe);
            EXPECT_FALSE(orvex::test::exists(above + "/victim-data/Corrin Engineering, Inc"));
        } else {
            ASSERT_GE(checked.fd, 0) << checked.folder << ": " << checked.reason;
            ::close(checked.fd);
        }
    }
}

// A fresh account has no ~/.local/share: the levels missing below the home are made (0700), as the user's
// other data folders are, and then checked as the rest. Outside the home nothing is made on the way.
TEST(DataFolder, LevelsMissingBelowTheHomeAreMade) {
    orvex::test::TempDir dir;
    makeLevel(dir / "home", {});
    Fakes fakes({"HOME=" + dir / "home"});
    Context& ctx = fakes.ctx;
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    ASSERT_EQ(ctx.paths.AllUsersDataFolder, dir / "home/.local/share");
    ctx.paths.DataFolder = dataFolderPath(ctx);
    const CheckedDataFolder checked = openDataFolder(ctx);
    ASSERT_GE(checked.fd, 0) << checked.folder << ": " << checked.reason;
    EXPECT_TRUE(sameFolder(checked.fd, ctx.paths.DataFolder));
    ::close(checked.fd);
    for (const char* level : {"home/.local", "home/.local/share"})
        EXPECT_EQ(orvex::test::modeOf(dir / level), 0700u) << level;

    fakes.env.set({"HOME=" + dir / "home", "ALLUSERSPROFILE=" + dir / "srv/data"});
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    const CheckedDataFolder outside = openDataFolder(ctx);
    EXPECT_LT(outside.fd, 0);
    EXPECT_EQ(outside.folder, dir / "srv");
    EXPECT_EQ(outside.reason, "No such file or directory.");
    EXPECT_FALSE(outside.unsafe);
    EXPECT_FALSE(orvex::test::exists(dir / "srv"));
}

// Once the checked folder is held, the later steps of the start make nothing by its path: a folder renamed
// away meanwhile is not made again where no check was made, and the held one stays the one used.
TEST(DataFolder, AHeldFolderIsNotMadeAgainByItsPath) {
    orvex::test::TempDir dir;
    Fakes fakes({"ProgramFiles=/pf", "ALLUSERSPROFILE=" + dir.path()});
    Context& ctx = fakes.ctx;
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    ctx.paths.DataFolder = dataFolderPath(ctx);
    const CheckedDataFolder checked = openDataFolder(ctx);
    ASSERT_GE(checked.fd, 0) << checked.folder << ": " << checked.reason;
    holdDataFolder(ctx, checked.fd);
    const std::string company = dir / "Corrin Engineering, Inc";
    ASSERT_EQ(::rename(company.c_str(), (dir / "moved").c_str()), 0);

    EXPECT_EQ(CreateAppDataFolder(ctx), StartupStatus::Continue);
    EXPECT_FALSE(orvex::test::exists(company));
    EXPECT_TRUE(sameFolder(checked.fd, dir / "moved/Pellmark Folvance/Bin"));
    EXPECT_TRUE(sameFolder(checked.fd, dataFolderAccessPath(ctx)));
    ::close(checked.fd);
}
