// The four "..." buttons with the folder dialog: the dialog is run by a script instead of the operator,
// the boxes are scripted, and the settings are read back from the file after each choice.
#include "core/folders/folderchoice.h"
#include "core/folders/foldertexts.h"
#include "core/scan/scanpass.h"
#include "gui/folders/folderdialog.h"
#include "gui/folders/folderdialogtexts.h"
#include "gui/folders/mk1.h"
#include "gui/main/frmmain.h"
#include "testing/captionfit.h"
#include "testing/tempdir.h"
#include "tests/support/loadedwindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::test;

namespace {

struct FolderPickerTest : LoadedWindow {
    // The next dialog runs `script` and then ends with OK (true) or Cancel (false).
    void nextDialog(std::function<bool(FolderDialog&)> script) {
        window->MK11().run = [this, script](FolderDialog& d) {
            ++dialogs;
            opened.push_back(d.selectedPath());
            geometries.push_back(d.geometry());
            return script(d) ? QDialog::Accepted : QDialog::Rejected;
        };
    }
    // The next dialog selects `folder` and ends with OK.
    void choose(const std::string& folder) {
        nextDialog([folder](FolderDialog& d) {
            d.select(folder);
            return true;
        });
    }
    std::string box(int index) { return window->pathBox(index)->text().toStdString(); }

    int dialogs = 0;
    std::vector<std::string> opened;
    std::vector<QRect> geometries;
};

} // namespace

TEST_F(FolderPickerTest, EachSlotTakesTheChosenFolder) {
    const std::string slotFolders[] = {"", "src", "dst", "done", "rej"};
    for (int i = 1; i <= 4; ++i) {
        const std::string chosen = dir / ("chosen" + std::to_string(i));
        makeDir(chosen);
        window->scanPass().timRun().setEnabled(true);
        choose(chosen);
        window->folderButton(i)->click();
        EXPECT_FALSE(scanning()) << i;
        EXPECT_EQ(opened.back(), dir / slotFolders[i]) << "opens at the slot's folder";
        EXPECT_EQ(box(i), chosen);
        EXPECT_EQ(folderSetting(ctx.settings, i), chosen);
        // Only the reject folder is written at once; the others wait for the next save.
        const Settings onDisk = stored();
        EXPECT_EQ(onDisk.RejectFolder, i == 4 ? chosen : dir / "rej") << i;
        EXPECT_EQ(onDisk.SourceFolder, i == 4 ? dir / "chosen1" : dir / "src") << i;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FolderPickerTest, CancelKeepsEverythingAndStillStopsScanning) {
    const Settings before = stored();
    const std::string label2 = label("Label2").toStdString();
    nextDialog([this](FolderDialog& d) {
        d.select(dir / "rej");
        return false;
    });
    window->folderButton(3)->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(scanning());
    EXPECT_EQ(ctx.settings.DoneFolder, dir / "done");
    EXPECT_EQ(box(3), dir / "done");
    EXPECT_EQ(label("Label2").toStdString(), label2);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(stored(), before);
}

TEST_F(FolderPickerTest, TheRootIsRefused) {
    choose("/");
    window->folderButton(4)->click();
    EXPECT_EQ(label("Label2").toStdString(), text::kRootRefused);
    EXPECT_EQ(ctx.settings.RejectFolder, "");
    EXPECT_EQ(box(4), dir / "rej"); // the box keeps its text
    EXPECT_EQ(stored().RejectFolder, dir / "rej");
}

TEST_F(FolderPickerTest, AnEmptySlotOpensAtTheRootAndNothingRunsWhileLoading) {
    ctx.settings.SourceFolder.clear();
    choose(dir / "dst");
    window->folderButton(1)->click();
    EXPECT_EQ(opened.back(), "/");

    ctx.flags.Busy = true;
    window->folderButton(1)->click();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(FolderPickerTest, CreateMakesTheFolderSelectsItAndRemembersWhereTheDialogWas) {
    const std::string base = dir / "base";
    makeDir(base);
    makeDir(base + "/taken");
    QRect movedTo;
    boxes.answerInput("");
    boxes.answerInput("taken");
    boxes.answerInput("../up");
    boxes.answerInput("fresh");
    nextDialog([&](FolderDialog& d) {
        d.select(base);
        d.setGeometry(40, 50, 500, 520);
        movedTo = d.geometry();
        bool createRan = false;
        QObject::connect(&d, &FolderDialog::createRan, [&] { createRan = true; });
        d.findChild<QPushButton*>("Command1")->click(); // no name: nothing made, nothing said
        EXPECT_EQ(d.selectedPath(), base);
        EXPECT_FALSE(createRan);
        EXPECT_TRUE(boxes.shown.empty());
        d.findChild<QPushButton*>("Command1")->click(); // taken: the box, the selection stays
        EXPECT_EQ(d.selectedPath(), base);
        d.findChild<QPushButton*>("Command1")->click(); // unsafe: a box
        EXPECT_EQ(d.selectedPath(), base);
        d.findChild<QPushButton*>("Command1")->click(); // made and selected
        EXPECT_EQ(d.selectedPath(), base + "/fresh");
        return true;
    });
    window->folderButton(3)->click();

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, text::kFolderExists);
    EXPECT_EQ(boxes.shown[0].title, text::kFolderBrowserTitle);
    EXPECT_EQ(boxes.shown[1].text, text::kFolderNameRefused);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), {}), 2); // taken and fresh
    EXPECT_FALSE(exists(dir / "up"));
    EXPECT_EQ(ctx.settings.DoneFolder, base + "/fresh");
    EXPECT_EQ(box(3), base + "/fresh");

    // A later dialog of any slot opens where the dialog was at the Create.
    choose(dir / "src");
    window->folderButton(1)->click();
    EXPECT_EQ(geometries.back(), movedTo);
}

TEST_F(FolderPickerTest, TheDialogShowsFoldersOnly) {
    writeFile(dir / "src/a file", "x");
    makeDir(dir / "src/a folder");
    nextDialog([this](FolderDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("lblTitle")->text().toStdString(), text::kPickerTitle);
        EXPECT_EQ(d.findChild<QLabel*>("lblStatus")->text().toStdString(), dir / "src");
        EXPECT_FALSE(d.findChild<QPushButton*>("Command1")->isHidden());
        d.show(); // laid out as the operator sees it
        QCoreApplication::processEvents();
        EXPECT_TRUE(captionsFit(&d));
        // What the tree shows under the folder, once its listing has arrived.
        auto* model = qobject_cast<QFileSystemModel*>(d.findChild<QTreeView*>("tvFolders")->model());
        const QModelIndex src = model->index(QString::fromStdString(dir / "src"));
        QDeadlineTimer deadline(10000);
        while (model->rowCount(src) == 0 && !deadline.hasExpired()) {
            model->fetchMore(src);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QStringList shown;
        for (int row = 0; row < model->rowCount(src); ++row)
            shown << model->index(row, 0, src).data().toString();
        EXPECT_EQ(shown, QStringList{"a folder"});
        return false;
    });
    window->folderButton(1)->click();
    EXPECT_EQ(dialogs, 1);
}
