// The history viewer over a real log folder: the list window, the current-row rules and the log window.

#include "core/config/configtexts.h"
#include "gui/history/frmhistory.h"
#include "gui/history/frmhistoryinfo.h"
#include "gui/history/historytexts.h"
#include "gui/history/historyviewer.h"
#include "testing/captionfit.h"
#include "testing/tempdir.h"
#include "testing/waitfor.h"
#include "tests/support/fakecontext.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

using namespace orvex;
using namespace orvex::test;

namespace {

class HistoryViewerTest : public ::testing::Test, public FakeServices {
protected:
    HistoryViewerTest() {
        ctx.paths.DataFolder = dir.path();
        logs = dir / text::kDailyLogsFolder;
        makeDir(logs);
        mainWindow.resize(300, 200);
        mainWindow.move(40, 30);
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void writeLog(const std::string& name, const std::string& content) { writeFile(logs + "/" + name, content); }

    frmHistory* open() {
        viewer.mnuHsitoryDaily_Click();
        EXPECT_NE(viewer.list(), nullptr);
        return viewer.list();
    }
    QTableWidget* grid() { return viewer.list()->grid(); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out.push_back(grid()->item(r, 0)->text().toStdString());
        return out;
    }
    std::vector<int> marked() {
        std::vector<int> out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (viewer.list()->isMarked(r))
                out.push_back(r);
        return out;
    }
    void clickCell(int row, int column) {
        const QRect cell = grid()->visualItemRect(grid()->item(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void load() {
        auto* button = viewer.list()->findChild<QPushButton*>("LoadHistory");
        ASSERT_TRUE(button && !button->isHidden());
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The log is read on a thread of its own and shown as it comes.
        waitFor([this] { return !viewer.log() || !viewer.log()->isLoading(); }, 30000);
    }
    std::string shown() {
        return viewer.log() ? viewer.log()->textBox()->toPlainText().toStdString() : "<no log window>";
    }

    TempDir dir;
    std::string logs;
    QWidget mainWindow;
    HistoryViewer viewer{ctx, &mainWindow};
};

// Only day logs are listed: not a temporary file of one, nor anything else someone put in the folder.
TEST_F(HistoryViewerTest, ListsTheDayLogsOfTheFolderInNameOrder) {
    writeLog("20260302 Activity.Log", "b\r\n");
    writeLog("20260301 Activity.Log", "a\r\n");
    for (const char* other :
         {"notes.txt", ".20260301 Activity.Log.Ab3dE9.part", "20260301 Activity.Log.bak", "2026030 Activity.Log",
          "2026030x Activity.Log", "20260301 activity.log", "20260301 Activity.Log ", "x20260301 Activity.Log"})
        writeLog(other, "not a log\r\n");
    makeDir(logs + "/20260303 Activity.Log"); // a folder named like a log is not a file
    std::filesystem::create_symlink(logs + "/20260302 Activity.Log", logs + "/20260305 Activity.Log");

    frmHistory* list = open();
    EXPECT_EQ(list->windowTitle().toStdString(), text::kHistoryCaption);
    EXPECT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(list->pos(), mainWindow.pos());
    EXPECT_EQ(ctx.paths.LogFolder, logs);
    EXPECT_EQ(names(), (std::vector<std::string>{"20260301 Activity.Log", "20260302 Activity.Log"}));
    EXPECT_EQ(grid()->horizontalHeaderItem(0)->text().toStdString(), text::kHistoryFilesHeader);
    EXPECT_FALSE(grid()->horizontalHeaderItem(1)->icon().isNull());
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(captionsFit(list));

    // The menu again brings the same window forward, without listing anew.
    writeLog("20260304 Activity.Log", "d\r\n");
    EXPECT_EQ(open(), list);
    EXPECT_EQ(grid()->rowCount(), 2);
}

TEST_F(HistoryViewerTest, AClickInTheCheckColumnMarksThatRowAlone) {
    for (const char* name : {"20260301 Activity.Log", "20260302 Activity.Log", "20260303 Activity.Log"})
        writeLog(name, "x\r\n");
    open();
    clickCell(1, 1);
    EXPECT_EQ(marked(), std::vector<int>{1});
    clickCell(1, 1);
    EXPECT_EQ(marked(), std::vector<int>{1});
    clickCell(0, 1);
    EXPECT_EQ(marked(), std::vector<int>{0});
    // The name column is fixed: a click there moves nothing, and the mark follows the current cell.
    clickCell(2, 0);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(marked(), std::vector<int>{0});
}

TEST_F(HistoryViewerTest, LoadShowsTheCurrentRowsLogAndClosesTheList) {
    writeLog("20260301 Activity.Log", "first day\r\n");
    writeLog("20260302 Activity.Log", "2026-03-02 09:00:00 <b>not bold</b> & <i>\r\nsecond line\r\n");
    QPointer<frmHistory> list = open();

    load(); // no click: the last listed file is the current row
    EXPECT_TRUE(list.isNull());
    ASSERT_NE(viewer.log(), nullptr);
    frmHistoryInfo* log = viewer.log();
    EXPECT_EQ(log->windowTitle().toStdString(), text::kHistoryInfoCaption);
    EXPECT_TRUE(log->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(log->y(), mainWindow.y());
    EXPECT_LE(log->x(), mainWindow.x()); // at the corner, as far as the screen leaves room
    EXPECT_TRUE(captionsFit(log));
    EXPECT_EQ(shown(), "2026-03-02 09:00:00 <b>not bold</b> & <i>\nsecond line\n"); // markup shown as typed

    // With the log window still open, another day is appended to the same window.
    open();
    clickCell(0, 1);
    load();
    EXPECT_EQ(viewer.log(), log);
    EXPECT_EQ(shown(), "2026-03-02 09:00:00 <b>not bold</b> & <i>\nsecond line\nfirst day\n");

    // Exit discards the text; the next log starts a fresh window.
    log->findChild<QPushButton*>("cmdExit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.log(), nullptr);
    open();
    clickCell(0, 1);
    load();
    EXPECT_EQ(shown(), "first day\n");
}

TEST_F(HistoryViewerTest, NothingToLoad) {
    // A missing folder: an empty list with the button shown; loading does nothing.
    std::filesystem::remove_all(logs);
    open();
    EXPECT_EQ(grid()->rowCount(), 0);
    load();
    EXPECT_EQ(viewer.log(), nullptr);
    EXPECT_NE(viewer.list(), nullptr);

    // A row whose file went away meanwhile does nothing either.
    viewer.list()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    makeDir(logs);
    writeLog("20260305 Activity.Log", "x\r\n");
    open();
    std::filesystem::remove(logs + "/20260305 Activity.Log");
    load();
    EXPECT_EQ(viewer.log(), nullptr);

    // A last line without its line end is shown as a line.
    writeLog("20260306 Activity.Log", "only line");
    viewer.list()->LoadLogFileList();
    load();
    EXPECT_EQ(shown(), "only line\n");
}

TEST_F(HistoryViewerTest, WindowsOpenOnScreenWhenTheMainWindowIsNearItsEdge) {
    writeLog("20260307 Activity.Log", "x\r\n");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    mainWindow.move(screen.right() - 50, screen.bottom() - 50);
    frmHistory* list = open();
    EXPECT_TRUE(screen.contains(QRect(list->pos(), list->size())));
    load();
    frmHistoryInfo* log = viewer.log();
    ASSERT_NE(log, nullptr);
    // Wider than this screen: its left edge at the screen's, the rest as far as it goes.
    EXPECT_EQ(log->x(), screen.left());
    EXPECT_GE(log->y(), screen.top());
    EXPECT_LE(log->y() + log->height(), screen.bottom() + 1);
}

} // namespace
