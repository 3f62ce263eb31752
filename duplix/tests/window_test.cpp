// The progress window on the offscreen platform: what it shows during a copy, its Cancel button, its waits,
// and that it is gone afterwards. The window's one-second waits are recorded instead of waited. The window
// module is linked into this program, and put in place as the library puts the one beside it.

#include "avi/animationcontrol.h"
#include "copyfixture.h"
#include "frmduplix.h"
#include "progress.h"
#include "windowmodule.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <thread>

namespace duplixor {
namespace {

// Finds the progress window by its object name; nullptr means no such window exists, which the
// tests use to check that it is gone.
QWidget* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmDuplix")
            return w;
    return nullptr;
}

QString labelText(QWidget* window, const char* name) {
    auto* label = window->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

struct Seen {
    bool visible = false;
    QString title, duplixing, fromTo, countdown;
    // -1 means nothing has been seen yet; watchFirstBlock stops recording once maximum is 0 or
    // more.
    int maximum = -1;
};

class DuplixWindow : public test::CopyFixture {
protected:
    void SetUp() override {
        // The linked window module and an empty progress host are put in place before the
        // fixture's own setup; the window's one-second waits are then only recorded in waits.
        detail::setWindowModule(&duplixWindowModule);
        detail::setProgressHost(nullptr);
        CopyFixture::SetUp();
        d->UseGUI(true);
        frmDuplix::setWaiter([this](int seconds) { waits.push_back(seconds); });
    }
    void TearDown() override {
        // The waiter lambda captures this, so it is cleared before the fixture goes, keeping later
        // tests from writing into a destroyed waits.
        frmDuplix::setWaiter(nullptr);
        CopyFixture::TearDown();
    }

    // Writes down what the window shows when the first block has been read.
    void watchFirstBlock() {
        seen = Seen{};
        sink->onEvent = [this](const std::string& line) {
            QWidget* window = progressWindow();
            // rfind at position 0 is a prefix test: only the first BlockRead event seen while a
            // window exists is recorded.
            if (line.rfind("BlockRead", 0) != 0 || !window || seen.maximum >= 0)
                return;
            seen = {window->isVisible(),
                    window->windowTitle(),
                    labelText(window, "lblDuplixing"),
                    labelText(window, "lblFromTo"),
                    labelText(window, "lblCountdown"),
                    window->findChild<QProgressBar*>("prgProgress")->maximum()};
        };
    }

    Seen seen;
    std::vector<int> waits;
};

TEST_F(DuplixWindow, ShowsTheFileAndWhereItGoesAndIsGoneAfterTheCopy) {
    write("source.txt", 70000);
    std::filesystem::create_directory(dir / "to");
    // One target keeps the source's name and one renames it; only the rename adds the As part,
    // after the trailing space, giving two spaces.
    for (const std::string target : {"to/source.txt", "to/renamed.txt"}) {
        SCOPED_TRACE(target);
        watchFirstBlock();
        waits.clear();
        EXPECT_TRUE(d->CopyFile(path("source.txt"), path(target)));
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.title, "Copying");
        EXPECT_EQ(seen.duplixing, "source.txt");
        QString fromTo = "From '" + QString::fromStdString(dir.string()) + "' To '" +
                         QString::fromStdString((dir / "to").string()) + "' ";
        if (target == "to/renamed.txt")
            fromTo += " As 'renamed.txt'";
        EXPECT_EQ(seen.fromTo, fromTo);
        EXPECT_EQ(seen.countdown, "");
        EXPECT_EQ(seen.maximum, 70000);
        EXPECT_EQ(progressWindow(), nullptr);
        // Each copy waits once after showing and once when unloading, so waits is cleared per
        // target.
        EXPECT_EQ(waits, (std::vector<int>{1, 1})); // one second after showing, one when unloading
    }
}

TEST_F(DuplixWindow, RelativePathsShowTheFoldersTheyNameABareNameTheCurrentFolder) {
    std::filesystem::create_directories(dir / "work" / "to");
    write("work/source.txt", 70000);
    const std::string work = (dir / "work").string();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    struct Case {
        const char* source;
        const char* target;
        std::string fromTo;
    };
    // Folders are shown as given, not resolved: a bare source name shows the absolute current
    // folder, a bare target name "copy.txt" shows work, and "to/../up.txt" keeps "to/..".
    for (const Case& c : {Case{"source.txt", "to/source.txt", "From '" + work + "' To 'to' "},
                          Case{"./source.txt", "copy.txt", "From '.' To '" + work + "'  As 'copy.txt'"},
                          Case{"../work/source.txt", "to/../up.txt", "From '../work' To 'to/..'  As 'up.txt'"}}) {
        SCOPED_TRACE(c.source);
        watchFirstBlock();
        EXPECT_TRUE(d->CopyFile(c.source, c.target));
        EXPECT_EQ(seen.fromTo.toStdString(), c.fromTo);
    }
    // Restores the working folder so later tests are not run from work.
    std::filesystem::current_path(previous);
}

TEST_F(DuplixWindow, CancelClickedDuringACopyStopsIt) {
    write("src", 200000);
    // Cancel is clicked at the first block read; 200000 bytes leaves blocks still to read.
    sink->onEvent = [](const std::string& line) {
        if (line.rfind("BlockRead", 0) == 0)
            if (QWidget* window = progressWindow())
                window->findChild<QPushButton*>("cmdCancel")->click();
    };
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    EXPECT_TRUE(d->CancelledCopy());
    // Only the source remains: the cancelled copy leaves no dst behind.
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixWindow, ABatchShowsOneWindowForAllItsFiles) {
    write("one", 10);
    write("two", 10);
    d->AddFileToCopy(path("one"), path("one.copy"));
    d->AddFileToCopy(path("two"), path("two.copy"));
    std::set<QWidget*> windows;
    // Every event records the current window; a single non-null entry means the whole batch shared
    // one window.
    sink->onEvent = [&windows](const std::string&) { windows.insert(progressWindow()); };
    EXPECT_TRUE(d->CopyAllFiles());
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows.count(nullptr));
    // The batch waits once after showing and once on unloading, not per file.
    EXPECT_EQ(waits, (std::vector<int>{1, 1}));
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixWindow, CancelAfterCloseDownRecordsTheMissingObject) {
    ASSERT_NE(detail::progressHost().window(), nullptr);
    // No clip lies beside this test program: the animation stays empty.
    EXPECT_EQ(progressWindow()->findChild<AnimationControl*>("aniCopy")->currentFrame(), -1);
    d->CloseDown();
    // Clicking Cancel after CloseDown records error 91 with source Duplixor.frmDuplix instead of
    // setting CancelledCopy.
    progressWindow()->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(d->CancelledCopy());
    EXPECT_EQ(d->DuplixError()->Number(), 91);
    EXPECT_EQ(d->DuplixError()->Source(), "Duplixor.frmDuplix");
    // No copy ends here to unload the window, so it is unloaded by hand.
    detail::progressHost().unload();
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixWindow, AWindowUnloadedDuringItsOwnWaitGoesSafely) {
    write("src", 70000);
    // Another copy ends while this one's window waits after showing, and unloads the window under it.
    frmDuplix::setWaiter([this](int seconds) {
        waits.push_back(seconds);
        // The first wait follows showing; unloading there must still let the copy succeed.
        if (waits.size() == 1)
            detail::progressHost().unload();
    });
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(DuplixWindow, OffTheWindowThreadNoWindowIsShown) {
    write("src", 10);
    bool copied = false;
    // Starts true, so the check fails if no event arrives on the copier thread.
    bool sawWindow = true;
    std::thread copier([&] {
        sink->onEvent = [&](const std::string&) { sawWindow = detail::progressHost().window() != nullptr; };
        copied = d->CopyFile(path("src"), path("dst"));
    });
    // Joined before reading copied and sawWindow, which the thread writes.
    copier.join();
    EXPECT_TRUE(copied);
    EXPECT_FALSE(sawWindow);
    // No window was shown, so neither wait happened.
    EXPECT_TRUE(waits.empty());
}

} // namespace
} // namespace duplixor
