// A widget application that links the shared library: the library opens the window module beside it, so
// the progress window shows, with the clip that lies there, its Cancel button cancels, and the caller's
// events run between the blocks. The window's one-second waits are real here.

#include "recorder.h"
#include "testing/tempdir.h"

#include <duplix/Duplix.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace duplixor {
namespace {

QWidget* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmDuplix" && w->isVisible())
            return w;
    return nullptr;
}

class DuplixClientWindow : public ::testing::Test {
protected:
    void SetUp() override {
        d = Duplix::create();
        sink = std::make_shared<test::Recorder>();
        d->Advise(sink);
        orvex::test::writeFile(source, std::string(200000, 'x'));
    }
    void TearDown() override { d->CloseDown(); }

    // Runs `act` with the window at the first BlockRead; true when a window was there.
    bool atFirstBlock(const std::function<void(QWidget*)>& act) {
        bool seen = false;
        sink->onEvent = [&](const std::string& line) {
            if (seen || line.rfind("BlockRead", 0) != 0)
                return;
            seen = true;
            if (QWidget* window = progressWindow())
                act(window);
            else
                seen = false;
        };
        d->CopyFile(source, target);
        sink->onEvent = nullptr;
        return seen;
    }

    orvex::test::TempDir tmp;
    std::string source = tmp / "source.bin";
    std::string target = tmp / "target.bin";
    std::shared_ptr<Duplix> d;
    std::shared_ptr<test::Recorder> sink;
};

TEST_F(DuplixClientWindow, ShowsTheWindowWithTheClipBesideTheLibrary) {
    QString title;
    bool clipShown = false;
    EXPECT_TRUE(atFirstBlock([&](QWidget* window) {
        title = window->windowTitle();
        clipShown = !window->findChild<QLabel*>("aniCopy")->pixmap().isNull();
    }));
    EXPECT_EQ(title, "Copying");
    EXPECT_TRUE(clipShown);
    EXPECT_EQ(orvex::test::readFile(target), orvex::test::readFile(source));
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixClientWindow, AClickOnCancelStopsTheCopy) {
    EXPECT_TRUE(atFirstBlock(
        [](QWidget* window) { QTest::mouseClick(window->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); }));
    EXPECT_TRUE(d->CancelledCopy());
    EXPECT_EQ(orvex::test::folderListing(tmp.path()), std::vector<std::string>{"source.bin"});
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixClientWindow, WithoutTheWindowTheCallersEventsRunBetweenBlocks) {
    d->UseGUI(false);
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    std::vector<bool> firedAtBlock;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            firedAtBlock.push_back(fired);
    };
    EXPECT_TRUE(d->CopyFile(source, target));
    ASSERT_EQ(firedAtBlock.size(), 4u);
    EXPECT_TRUE(firedAtBlock.back());
}

} // namespace
} // namespace duplixor
