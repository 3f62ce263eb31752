// The built Orvex and its data folder: every level from "/" down to it is checked before the start goes on,
// a fresh account's missing ~/.local/share is made, and the folder that was checked is the one used to the end.
#include "app/apptexts.h"
#include "tests/support/orvexprocess.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex::test;
namespace fs = std::filesystem;

namespace {

constexpr int kNobody = 65534;
constexpr char kDataLevels[] = "/Corrin Engineering, Inc/Pellmark Folvance/Bin";

// Runs the program with the all-users folder `all` until it ends: its exit code and what it said.
std::pair<int, std::string> runUntilEnd(Orvex& o, const std::string& all) {
    o.envChanges["ALLUSERSPROFILE"] = QString::fromStdString(all);
    o.start();
    if (!o.process.waitForFinished(15000))
        return {-1, "it did not end"};
    return {o.process.exitCode(), o.process.readAllStandardError().toStdString()};
}

uid_t ownerOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

} // namespace

// An account made with `useradd -m` has no ~/.local/share yet. Started as a desktop entry starts it (no
// ALLUSERSPROFILE, no XDG_DATA_HOME), as an ordinary user, the program makes the missing levels (0700, the
// user's) and runs.
TEST(DataFolderBlackBox, AFreshAccountStartsAndMakesItsDataFolder) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so the program can run as an ordinary user";
    Orvex o;
    o.runAsUid = kNobody;
    o.envChanges["ALLUSERSPROFILE"] = "";
    o.envChanges["XDG_DATA_HOME"] = "";
    const std::string share = o.dir / "home/.local/share";
    ASSERT_FALSE(exists(o.dir / "home/.local"));
    o.start();
    const std::string data = share + kDataLevels;
    ASSERT_TRUE(waitFor([&] { return exists(data + "/Orvex.cfg") && exists(data + "/Daily Activity Logs"); }))
        << o.process.readAllStandardError().toStdString();
    EXPECT_EQ(o.terminate(), 0);
    for (const std::string& level : {o.dir / "home/.local", share, data}) {
        EXPECT_EQ(modeOf(level), 0700u) << level;
        EXPECT_EQ(ownerOf(level), static_cast<uid_t>(kNobody)) << level;
    }
    EXPECT_EQ(readFile(data + "/Orvex.cfg"), kEmptyRecord);
}

// The all-users folder is the owner's own (0700), but a folder above it is not: another user who may change
// that folder could rename the data folder away and put hers in its place. The start is refused, naming that
// folder, before anything is made, locked or read. A folder that is missing is said to be missing.
TEST(DataFolderBlackBox, AFolderAboveTheAllUsersFolderThatSomeoneElseCouldChangeRefusesTheStart) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a folder can belong to another user";
    const struct {
        const char* label;
        mode_t mode;
        uid_t owner;
        gid_t group;
        std::string said; // after the folder's path
    } cases[] = {
        {"another user's folder", 0755, kNobody, 0, std::string(orvex::text::kDataFolderNotSafe)},
        {"a team share its group may write (2775)", 02775, 0, kNobody, std::string(orvex::text::kDataFolderNotSafe)},
    };
    const char* reasons[] = {"it belongs to another user.", "others may write it."};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label);
        Orvex o;
        const std::string team = o.dir / "team";
        makeDir(team);
        ASSERT_EQ(::chown(team.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(team.c_str(), c.mode), 0);
        const std::string all = team + "/victim-data";
        makeDir(all);
        ASSERT_EQ(::chmod(all.c_str(), 0700), 0);
        const auto [code, said] = runUntilEnd(o, all);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(said, c.said + team + ": " + reasons[i] + "\n");
        EXPECT_EQ(folderListing(all), std::vector<std::string>{});
    }

    Orvex o;
    const auto [code, said] = runUntilEnd(o, o.dir / "nowhere/all");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said,
              "Orvex cannot make or open its data folder: " + (o.dir / "nowhere") + ": No such file or directory.\n");
    EXPECT_FALSE(exists(o.dir / "nowhere"));
}

// Once checked, the data folder is held open and its files are reached through it: a folder put at its path
// while the program runs gets nothing of the program's (the exit's settings backup goes to the folder that was
// checked).
TEST(DataFolderBlackBox, TheFolderThatWasCheckedIsTheOneUsedToTheEnd) {
    Orvex o;
    o.start();
    ASSERT_TRUE(waitFor([&] { return o.started(); })) << o.process.readAllStandardError().toStdString();
    const std::string held = o.data() + ".held";
    fs::rename(o.data(), held);
    makeDir(o.data());
    ASSERT_EQ(::chmod(o.data().c_str(), 0700), 0);
    writeFile(o.data() + "/Orvex.cfg", "planted\r\n");

    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(folderListing(o.data()), std::vector<std::string>{"Orvex.cfg"});
    EXPECT_EQ(readFile(o.data() + "/Orvex.cfg"), "planted\r\n");
    EXPECT_EQ(readFile(held + "/Last Config Backup/Orvex.cfg"), kEmptyRecord);
}
