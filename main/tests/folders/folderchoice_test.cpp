// What a chosen folder does to the settings, and the Create command's names and boxes.
#include "core/config/settingsfile.h"
#include "core/folders/folderchoice.h"
#include "core/folders/foldertexts.h"
#include "testing/tempdir.h"
#include "tests/scan/fakemainview.h"
#include "tests/support/fakecontext.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// `ctx` and `boxes` come from FakeServices, and the view is pointed at a fake that records label
// texts. Every folder slot is set to /old/N and saved before each test. `saved` keeps the file's
// exact bytes, so any later write to it shows up as a difference.
struct FolderChoiceTest : FakeServices, ::testing::Test {
    FolderChoiceTest() {
        ctx.services.view = &view;
        ctx.paths.ConfigPath = dir / "Orvex.cfg";
        for (int i = 1; i <= kFolderSlots; ++i)
            folderSetting(ctx.settings, i) = "/old/" + std::to_string(i);
        SaveConfig(ctx);
        saved = readFile(ctx.paths.ConfigPath);
    }

    // Counts the folder's direct entries without recursing. This is how the tests prove that
    // Create adds exactly one entry, or none.
    size_t entries(const std::string& folder) const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    TempDir dir;
    FakeMainView view;
    std::string saved;
};

} // namespace

// Only slot 4 (RejectFolder) is written to disk as soon as it is set. That save writes the
// settings as they stand in memory, so SourceFolder's /new/1, set earlier, reaches the file at the
// same moment. Before slot 4 is set, the file still holds /old values.
TEST_F(FolderChoiceTest, AChosenFolderIsSetAndOnlyTheRejectFolderIsSavedAtOnce) {
    for (int i = 1; i <= kFolderSlots; ++i) {
        EXPECT_EQ(applyChosenFolder(ctx, i, "/new/" + std::to_string(i)), FolderChoice::Set);
        EXPECT_EQ(folderSetting(ctx.settings, i), "/new/" + std::to_string(i));
        Settings onDisk;
        ASSERT_TRUE(readSettingsFile(ctx.paths.ConfigPath, onDisk));
        EXPECT_EQ(onDisk.RejectFolder, i == 4 ? "/new/4" : "/old/4") << i;
        EXPECT_EQ(onDisk.SourceFolder, i == 4 ? "/new/1" : "/old/1") << i;
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(view.label2History.empty());
}

TEST_F(FolderChoiceTest, CancelChangesNothingAndShowsNothing) {
    for (int i = 1; i <= kFolderSlots; ++i)
        EXPECT_EQ(applyChosenFolder(ctx, i, ""), FolderChoice::Unchanged);
    EXPECT_EQ(folderSetting(ctx.settings, 3), "/old/3");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(view.label2History.empty());
    EXPECT_EQ(readFile(ctx.paths.ConfigPath), saved);
}

TEST_F(FolderChoiceTest, TheRootIsRefusedAndEmptiesTheSetting) {
    // "/" and "//" are both treated as the root. Choosing either for slot 2 empties
    // DestinationFolder, shows the refusal in the view's label, and leaves the file as saved.
    for (const std::string root : {"/", "//"}) {
        folderSetting(ctx.settings, 2) = "/old/2";
        EXPECT_EQ(applyChosenFolder(ctx, 2, root), FolderChoice::Root);
        EXPECT_EQ(ctx.settings.DestinationFolder, "");
        EXPECT_EQ(view.label2(), text::kRootRefused);
    }
    EXPECT_TRUE(ctx.runLog.lines().empty()); // shown, not logged
    EXPECT_EQ(readFile(ctx.paths.ConfigPath), saved);
    // Short folders are ordinary folders here.
    EXPECT_EQ(applyChosenFolder(ctx, 2, "/a"), FolderChoice::Set);
    EXPECT_EQ(ctx.settings.DestinationFolder, "/a");
}

TEST_F(FolderChoiceTest, APathTheSettingsFileCannotHoldIsRefused) {
    // A double quote, a newline or a carriage return in the path makes it unstorable. Slot 4 keeps
    // /old/4, exactly one exclamation box is shown, and nothing is saved.
    for (const std::string bad : {"/tmp/say \"hi\"", "/tmp/two\nlines", "/tmp/cr\rhere"}) {
        boxes.clear();
        EXPECT_EQ(applyChosenFolder(ctx, 4, bad), FolderChoice::Unstorable);
        EXPECT_EQ(ctx.settings.RejectFolder, "/old/4");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, text::kFolderNotStorable);
        EXPECT_EQ(boxes.shown[0].icon, Icon::Exclamation);
    }
    EXPECT_EQ(readFile(ctx.paths.ConfigPath), saved);
}

TEST_F(FolderChoiceTest, FolderNames) {
    // Leading dots other than "." and "..", backslashes and non-ASCII letters are all allowed.
    // Empty names, "." and "..", any slash, and an embedded NUL are refused. The NUL case is built
    // with an explicit length so the string keeps it.
    for (const std::string good : {"a", "New Folder", "..a", ".hidden", "back\\slash", "ünï"})
        EXPECT_TRUE(isSingleFolderName(good)) << good;
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "/", "a/b", "a/", std::string("nu\0l", 4)})
        EXPECT_FALSE(isSingleFolderName(bad)) << bad;
}

TEST_F(FolderChoiceTest, CreateMakesExactlyOneFolderOrSaysWhyNot) {
    const std::string parent = dir / "parent";
    makeDir(parent);

    // Queued answers are consumed in order: the first click gets the cancel, the second gets the
    // empty name.
    boxes.answerInput(std::nullopt); // cancelled: nothing happens
    boxes.answerInput("");           // no name: nothing happens either, and nothing is said
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CreateFolderClick(ctx, parent), std::nullopt);
    ASSERT_EQ(boxes.inputsShown.size(), 2u);
    EXPECT_EQ(boxes.inputsShown[0].prompt, "Enter a name for your new folder");
    EXPECT_EQ(boxes.inputsShown[0].title, "Create Folder");
    EXPECT_EQ(boxes.inputsShown[0].defaultText, "");
    EXPECT_EQ(entries(parent), 0u);
    EXPECT_TRUE(boxes.shown.empty());

    boxes.answerInput("New One");
    // A trailing separator on the parent does not double the slash in the returned path.
    EXPECT_EQ(CreateFolderClick(ctx, parent + "/"), parent + "/New One");
    EXPECT_TRUE(isDirectory(parent + "/New One"));
    EXPECT_EQ(entries(parent), 1u);
    EXPECT_TRUE(boxes.shown.empty());

    writeFile(parent + "/a file", "x");
    writeFile(parent + "/.hidden", "x");
    // Any existing entry blocks the name, whether a folder, a plain file or a hidden file. The
    // click returns the parent unchanged and shows one OK box.
    for (const std::string taken : {"New One", "a file", ".hidden"}) {
        boxes.clear();
        boxes.answerInput(taken);
        EXPECT_EQ(CreateFolderClick(ctx, parent), parent) << taken;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "A Folder of that name already exists.\r\nPlease enter a different name");
        EXPECT_EQ(boxes.shown[0].title, "Quenby Enterprises Folder Browser");
        EXPECT_EQ(boxes.shown[0].icon, Icon::Exclamation);
        EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
    }
    // Unsafe names are refused before anything is created. The parent keeps its three entries, and
    // nothing appears beside it.
    for (const std::string& unsafe : std::vector<std::string>{".", "..", "/", "../escape", std::string("a\0b", 3)}) {
        boxes.clear();
        boxes.answerInput(unsafe);
        EXPECT_EQ(CreateFolderClick(ctx, parent), parent);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, text::kFolderNameRefused);
    }
    EXPECT_EQ(entries(parent), 3u);
    EXPECT_FALSE(exists(dir / "escape"));

    boxes.clear();
    boxes.answerInput("inside");
    // When the parent is missing, the given path comes back. The box text is kFolderNotCreated
    // followed by the system's error text.
    EXPECT_EQ(CreateFolderClick(ctx, dir / "missing"), dir / "missing");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string(text::kFolderNotCreated) + "No such file or directory");
}
