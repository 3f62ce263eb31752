/*
 * Tests the path helpers, using tables and a TempDir. It covers name and extension parsing on
 * plain strings and presence checks on real files and folders. It also covers one-level folder
 * creation with mode 0700 and the message boxes that KillFile and ShowModuleError raise through a
 * fake context. HelperContext joins FakeServices with the gtest fixture, so each test body reaches
 * ctx and the recorded boxes directly.
 */
#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using orvex::test::TempDir;

TEST(PathHelpers, FileNameFromPath) {
    // Only '/' splits the path, so a trailing slash or a lone '/' gives an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"/data/in/report.txt", "report.txt"},
        {"/data/", ""},
        {"file.txt", "file.txt"},
        {"", ""},
        {"a/b\\c.txt", "b\\c.txt"}, // a backslash is part of the name
        {"/", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetFileNameFromPath(path), expected) << path;
}

TEST(PathHelpers, FileExtension) {
    // Rules the table pins: the text after the last dot, searched across slashes and with case
    // kept. It is 'Unknown' when there is no dot or nothing follows it, and also for html5.
    const std::pair<std::string, std::string> cases[] = {
        {"report.txt", "txt"},
        {"a.tar.gz", "gz"},
        {"photo.jpeg", "jpeg"},
        {"data.html5", "Unknown"},
        {"ends.", "Unknown"},
        {"noext", "Unknown"},
        {".", "."},
        {"x.d/ab", "d/ab"},
        {"", "Unknown"},
        {"a.ENC", "ENC"},
        {".a", "a"},
        {"/x/y.Enc", "Enc"},
        {"ab", "Unknown"},
        {"a.b", "b"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetFileExtension(path), expected) << path;
}

TEST(PathHelpers, PresenceTests) {
    TempDir dir;
    orvex::test::writeFile(dir / "plain.txt", "x");
    orvex::test::writeFile(dir / ".hidden", "x");
    orvex::test::makeDir(dir / "sub");
    orvex::test::makeDir(dir / ".hiddendir");

    // IsFolderPresent accepts a trailing separator and counts a plain file. It treats anything
    // whose name starts with a dot as absent.
    EXPECT_TRUE(IsFolderPresent(dir / "sub"));
    EXPECT_TRUE(IsFolderPresent(dir / "sub/"));      // trailing separator
    EXPECT_TRUE(IsFolderPresent(dir / "plain.txt")); // a plain file counts as present
    EXPECT_FALSE(IsFolderPresent(dir / ".hiddendir"));
    EXPECT_FALSE(IsFolderPresent(dir / ".hidden"));
    EXPECT_FALSE(IsFolderPresent(dir / "missing"));

    // IsFilePresent is true only for files, hidden ones included; an empty path is false.
    EXPECT_TRUE(IsFilePresent(dir / "plain.txt"));
    EXPECT_TRUE(IsFilePresent(dir / ".hidden")); // hidden files count
    EXPECT_FALSE(IsFilePresent(dir / "sub"));    // a folder does not
    EXPECT_FALSE(IsFilePresent(""));
    EXPECT_FALSE(IsFilePresent(dir / "missing"));
}

TEST(PathHelpers, CreateFolderIfMissingMakesOneLevelOnly) {
    TempDir dir;
    // The parent a is missing, so nothing is made: no intermediate folders are created.
    CreateFolderIfMissing(dir / "a/b");
    EXPECT_FALSE(orvex::test::exists(dir / "a"));
    CreateFolderIfMissing(dir / "a");
    EXPECT_TRUE(IsFolderPresent(dir / "a"));
    // New folders are owner-only.
    EXPECT_EQ(orvex::test::modeOf(dir / "a"), 0700u);
    CreateFolderIfMissing(dir / "a"); // already there: nothing happens
    EXPECT_TRUE(IsFolderPresent(dir / "a"));
}

// Inheriting FakeServices puts ctx and the recorded message boxes in scope of every test body.
struct HelperContext : orvex::test::FakeServices, ::testing::Test {};

TEST_F(HelperContext, KillFileDeletesOrSaysSo) {
    TempDir dir;
    // The box title comes from ctx.names.AppTitle, so it is set to the product name the check
    // below expects.
    ctx.names.AppTitle = text::kProductName;
    orvex::test::writeFile(dir / "f", "x");
    KillFile(ctx, dir / "f");
    EXPECT_FALSE(orvex::test::exists(dir / "f"));
    EXPECT_TRUE(boxes.shown.empty());

    // Deleting a missing file shows one OK box with no icon.
    KillFile(ctx, dir / "f"); // already gone
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error deleting File");
    EXPECT_EQ(boxes.shown[0].title, "Pellmark Folvance");
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(boxes.shown[0].icon, Icon::None);
}

// A file its owner may not write is read-only: it is not deleted, however the folder allows it; a
// read-only file reached through a link keeps the link deletable.
TEST_F(HelperContext, KillFileLeavesAReadOnlyFile) {
    TempDir dir;
    // Each mode lacks the owner's write bit (0077 gives the owner no bits at all), so each file
    // must be refused and reported.
    for (const unsigned mode : {0400u, 0444u, 0555u, 0077u}) {
        boxes.clear();
        orvex::test::writeFile(dir / "ro", "x");
        ASSERT_EQ(::chmod((dir / "ro").c_str(), mode), 0);
        KillFile(ctx, dir / "ro");
        EXPECT_TRUE(orvex::test::exists(dir / "ro")) << std::oct << mode;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Error deleting File");
        ::chmod((dir / "ro").c_str(), 0600);
        ::unlink((dir / "ro").c_str());
    }
    boxes.clear();
    orvex::test::writeFile(dir / "ro", "x");
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0400), 0);
    // link points at the read-only file, and deleting it must remove only the link, with no box
    // shown.
    ASSERT_EQ(::symlink((dir / "ro").c_str(), (dir / "link").c_str()), 0);
    KillFile(ctx, dir / "link");
    EXPECT_FALSE(orvex::test::exists(dir / "link"));
    EXPECT_TRUE(orvex::test::exists(dir / "ro"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HelperContext, ShowModuleError) {
    // Error 58 is passed here and no box appears, while 53 below is shown.
    ShowModuleError(ctx, "frmMain", "Form_Load()", 58, "File already exists");
    EXPECT_TRUE(boxes.shown.empty());
    ShowModuleError(ctx, "frmMain", "Form_Load()", 53, "File not found");
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The text is module, procedure, two spaces, then 'Error <number>: <description>'.
    EXPECT_EQ(boxes.shown[0].text, "Error in module: frmMain, Procedure: Form_Load().  Error 53: File not found");
    EXPECT_EQ(boxes.shown[0].title, "Error.");
    EXPECT_EQ(boxes.shown[0].icon, Icon::Critical);
}
