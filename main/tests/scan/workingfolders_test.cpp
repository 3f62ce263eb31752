// A pass and the levels above its four working folders: a folder that someone other than the user or root
// could swap (through a level on the way to it) is not used, nor a source folder that would hand the pass the
// program's own files; the shared inboxes, /tmp-style folders and private groups of a normal setup keep working.
// The tests run as root, so root stands for the user and uid 65534 for another user.
#include "core/scan/scantexts.h"
#include "core/scan/workingfoldertexts.h"
#include "platform/safelevels.h"
#include "tests/scan/scanfixture.h"

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvex::test {

namespace {

constexpr uid_t kOther = 65534;
constexpr gid_t kSharedGroup = 65534;

std::string paused() {
    return std::string(text::kPausedAt) + "09:30:00";
}

void folder(const std::string& path, mode_t mode, uid_t owner = 0, gid_t group = 0) {
    makeDir(path);
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The four working folders (source, destination, done, reject), each of `mode`, in a folder `holder` of
// `holderMode`.
std::array<std::string, 4> foldersIn(const std::string& holder, mode_t holderMode, mode_t mode) {
    folder(holder, holderMode);
    const std::array<std::string, 4> four{holder + "/src", holder + "/enc", holder + "/done", holder + "/reject"};
    for (const std::string& path : four)
        folder(path, mode);
    return four;
}

} // namespace

TEST_F(ScanPassTest, AWorkingFolderUnderALevelSomeoneElseCouldChangeIsLeftAlone) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a level can belong to another user";
    const struct {
        const char* label;
        std::string Settings::*field;
        const char* prefix;
        mode_t mode;
        uid_t owner;
        gid_t group;
        const char* reason;
    } cases[] = {
        {"a source in another user's folder", &Settings::SourceFolder, text::kSourceFolderPrefix, 0755, kOther, 0,
         levels::kOthersOwn},
        {"a done folder in a team share (2775)", &Settings::DoneFolder, text::kDoneFolderPrefix, 02775, 0, kSharedGroup,
         levels::kOthersWrite},
        {"a destination in a folder everyone may write", &Settings::DestinationFolder, text::kDestinationFolderPrefix,
         0777, 0, 0, levels::kOthersWrite},
        {"a reject folder in another user's folder", &Settings::RejectFolder, text::kRejectFolderPrefix, 0700, kOther,
         0, levels::kOthersOwn},
    };
    addPlain("a.txt", "mine");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string share = tmp / ("share-" + std::to_string(&c - cases));
        folder(share, c.mode, c.owner, c.group);
        const std::string inbox = share + "/inbox";
        folder(inbox, 01777); // the folder itself may be one others write
        writeFile(inbox + "/theirs.txt", "in the inbox");
        const std::string saved = ctx.settings.*c.field;
        ctx.settings.*c.field = inbox;
        markLog();
        pass->timRun().setEnabled(true);

        pass->timRun_Timer();

        EXPECT_TRUE(loggedInOrder({text::kPleaseWaitSearching,
                                   c.prefix + inbox + text::kWorkingFolderNotUsed + share + ": " + c.reason,
                                   text::kFoldersMissingEnding}));
        EXPECT_FALSE(wasLogged(text::kPleaseWaitEncrypting));
        EXPECT_EQ(folderListing(inbox), std::vector<std::string>{"theirs.txt"});
        EXPECT_EQ(folderListing(dst), std::vector<std::string>{});
        EXPECT_FALSE(pass->timRun().enabled());
        ctx.settings.*c.field = saved;
    }
    EXPECT_EQ(whereIs("a.txt"), "source");
}

// The program's own files (password list, settings, day logs, lock) are never a pass's: not through a source
// that is the data folder or a folder in it (by a link too), nor through one that holds it with subfolders
// included. The data folder is known by what it is, not by how its path is spelled.
TEST_F(ScanPassTest, NoPassTakesTheFilesOfTheDataFolder) {
    fs::create_directory_symlink(data, tmp / "looks-like-an-inbox");
    fs::create_directory_symlink(data + "/Daily Activity Logs", tmp / "logs");
    writeFile(data + "/Daily Activity Logs/20240101 Activity.Log", "a day\r\n");
    const struct {
        const char* label;
        std::string source;
        bool subfolders;
        const char* said; // after "Source Folder " and the path
    } cases[] = {
        {"the data folder", data, false, text::kSourceIsInDataFolder},
        {"a link to the data folder", tmp / "looks-like-an-inbox", false, text::kSourceIsInDataFolder},
        {"a link to a folder in it", tmp / "logs", false, text::kSourceIsInDataFolder},
        {"its path spelled another way", tmp / "./source/../data", false, text::kSourceIsInDataFolder},
        {"a folder that holds it, with subfolders", tmp.path(), true, text::kSourceHoldsDataFolder},
    };
    // The program's own files stay where they are (a pass's end saves the settings there, as every pass does).
    const auto ownFilesStay = [&] {
        EXPECT_TRUE(exists(dbPath));
        EXPECT_TRUE(exists(data + "/Daily Activity Logs/20240101 Activity.Log"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ctx.settings.SourceFolder = c.source;
        ctx.settings.IncludeSubfolders = c.subfolders;
        markLog();

        pass->timRun_Timer();

        EXPECT_TRUE(
            loggedInOrder({std::string(text::kSourceFolderPrefix) + c.source + c.said, text::kFoldersMissingEnding}));
        ownFilesStay();
        EXPECT_EQ(folderListing(dst), std::vector<std::string>{});
        EXPECT_EQ(folderListing(done), std::vector<std::string>{});
    }

    // Without subfolders, a folder that holds the data folder gives the pass only its own files.
    ctx.settings.SourceFolder = tmp.path();
    ctx.settings.IncludeSubfolders = false;
    markLog();
    pass->timRun_Timer();
    EXPECT_EQ(logged().back(), paused());
    ownFilesStay();
}

// A normal setup keeps working: a shared inbox of another user's that everyone may write, folders in a /tmp-style
// sticky folder, and folders a umask of 002 left writable by the user's private group.
struct NormalSetup {
    const char* label;
    // Makes the four folders below `tmp` and says where they are: source, destination, done, reject.
    std::function<std::array<std::string, 4>(const std::string& tmp)> make;
};

void PrintTo(const NormalSetup& setup, std::ostream* os) {
    *os << setup.label;
}

class WorkingFoldersOfANormalSetup : public ScanPassTest, public ::testing::WithParamInterface<NormalSetup> {};

TEST_P(WorkingFoldersOfANormalSetup, AreUsed) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a folder can belong to another user";
    const auto folders = GetParam().make(tmp.path());
    src = folders[0];
    dst = folders[1];
    done = folders[2];
    reject = folders[3];
    ctx.settings.SourceFolder = src;
    ctx.settings.DestinationFolder = dst;
    ctx.settings.DoneFolder = done;
    ctx.settings.RejectFolder = reject;
    addPlain("a.txt", "first");
    addPlain("b.txt", "second");

    pass->timRun_Timer();

    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_TRUE(exists(dst + "/a.txt.enc"));
    EXPECT_EQ(logged().back(), paused());
}

INSTANTIATE_TEST_SUITE_P(
    Setups, WorkingFoldersOfANormalSetup,
    ::testing::Values(
        NormalSetup{
            "SharedInbox",
            [](const std::string& tmp) {
                folder(tmp + "/inbox", 0777, kOther, kSharedGroup);
                return std::array<std::string, 4>{tmp + "/inbox", tmp + "/encrypted", tmp + "/done", tmp + "/reject"};
            }},
        NormalSetup{"StickyFolder", [](const std::string& tmp) { return foldersIn(tmp + "/tmp", 01777, 0700); }},
        NormalSetup{"PrivateGroupUmask002",
                    [](const std::string& tmp) { return foldersIn(tmp + "/team", 0775, 0775); }}),
    [](const ::testing::TestParamInfo<NormalSetup>& info) { return std::string(info.param.label); });

} // namespace orvex::test
