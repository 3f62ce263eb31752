// The about box: its texts, the system-information tool found through the registry, and the one box
// that any window opens.

#include "core/base/datafoldertexts.h"
#include "gui/about/abouttexts.h"
#include "gui/about/frmabout.h"
#include "platform/registry.h"
#include "testing/captionfit.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace orvex;
using namespace orvex::test;

namespace {

// Fixture giving each test an about box over fake services (message boxes, a launcher and a
// clock), with a file-backed registry kept in a fresh temporary folder.
class AboutTest : public ::testing::Test, public FakeServices {
protected:
    // Reads a named child's caption, whichever of label, line edit or push button it is; a missing
    // name fails the expectation and yields an empty string, as does any other kind of widget.
    std::string text(const char* name) {
        QWidget* w = box.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text().toStdString();
        if (auto* button = qobject_cast<QPushButton*>(w))
            return button->text().toStdString();
        return {};
    }
    // Clears the recorded boxes and started programs before pressing the button, so each step of a
    // test sees only what that one press caused.
    void sysInfo() {
        boxes.clear();
        launcher.started.clear();
        box.findChild<QPushButton*>("cmdSysInfo")->click();
    }
    // Joins the local-machine hive and a key with a backslash, the form in which keys are handed
    // to the registry.
    std::string machineKey(const char* key) { return std::string(kLocalMachine) + "\\" + key; }

    // Members are built in declaration order: the registry's files lie in the temporary folder,
    // the services hold the registry, and the box is built over the services.
    TempDir dir;
    FileRegistry registry{dir / "registry", dir / "autostart"};
    AboutServices services{
        boxes, registry, launcher, clock, "Pellmark Folvance", QDateTime(QDate(2026, 2, 1), QTime(8, 15, 0))};
    frmAbout box{services};
};

TEST_F(AboutTest, TextsFollowTheProgram) {
    box.Form_Load();
    EXPECT_EQ(box.windowTitle().toStdString(), "About Pellmark Folvance");
    EXPECT_EQ(text("lblTitle"), "Pellmark Folvance");
    EXPECT_EQ(text("lblVersion"), "Version 1.0.3");
    EXPECT_EQ(text("Label3"), "Copyright \u00A9 2026 Corrin Engineering, Inc");
    EXPECT_EQ(text("txtAppDate"), "2026-02-01 08:15:00");
    EXPECT_EQ(text("cmdSysInfo"), text::kAboutSysInfo);
    // The date caption has no name to look up, so it is found by its text among all the labels.
    bool dateLabel = false;
    for (const QLabel* label : box.findChildren<QLabel*>())
        dateLabel = dateLabel || label->text().toStdString() == text::kAboutDateLabel;
    EXPECT_TRUE(dateLabel);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(captionsFit(&box));

    // The caption and the title line come from the program's title, never from the layout.
    services.title = "A much longer program title than the usual one";
    // An empty program date must leave the date field empty on the next load.
    services.programDate = {};
    box.Form_Load();
    EXPECT_EQ(box.windowTitle().toStdString(), "About A much longer program title than the usual one");
    EXPECT_EQ(text("lblTitle"), services.title);
    EXPECT_EQ(text("txtAppDate"), "");
    EXPECT_TRUE(captionsFit(&box));
}

TEST_F(AboutTest, SystemInfoStartsTheToolTheRegistryNames) {
    // Nothing registered: the message, and nothing started.
    sysInfo();
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kSysInfoUnavailable);
    EXPECT_EQ(boxes.shown[0].title, "Pellmark Folvance");
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(boxes.shown[0].icon, Icon::None);

    // Only the tools folder, without the tool in it: the message.
    makeDir(dir / "tools");
    ASSERT_TRUE(registry.setValue(machineKey(kSharedToolsKey), kSharedToolsMsInfoValue, dir / "tools"));
    sysInfo();
    EXPECT_TRUE(launcher.started.empty());
    // Comparing the full list checks that exactly one message was shown, and that it is the
    // unavailable one.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kSysInfoUnavailable});

    // The tool in that folder is started.
    writeFile(dir / "tools/MSINFO32.EXE", "");
    sysInfo();
    EXPECT_EQ(launcher.started, std::vector<std::string>{dir / "tools/MSINFO32.EXE"});
    EXPECT_TRUE(boxes.shown.empty());

    // The tool's own path comes first; a start that fails is reported.
    ASSERT_TRUE(registry.setValue(machineKey(kMsInfoKey), kMsInfoPathValue, "/usr/bin/sysinfo-tool"));
    sysInfo();
    EXPECT_EQ(launcher.started, std::vector<std::string>{"/usr/bin/sysinfo-tool"});
    EXPECT_TRUE(boxes.shown.empty());
    // A launcher set to fail makes the press report the unavailable message.
    launcher.succeed = false;
    sysInfo();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text::kSysInfoUnavailable});

    // Seeded with a value so that the test shows a failed lookup empties the output as well as
    // returning false.
    std::string value = "old";
    EXPECT_FALSE(box.GetKeyValue(kLocalMachine, "SOFTWARE\\Nothing", "PATH", value));
    EXPECT_EQ(value, "");
}

// Counts the visible top-level windows that carry the about box's object name.
int openAboutBoxes() {
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        count += w->objectName().toStdString() == text::kAboutWindowName && w->isVisible();
    return count;
}

TEST(AboutBox, OneBoxWhoeverOpensIt) {
    QWidget owner;
    owner.show();
    // Asking with an owner and then without one must reuse the open box, so only one is visible.
    showAboutBox(&owner);
    showAboutBox(); // another window of the program asks for it
    EXPECT_EQ(openAboutBoxes(), 1);
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().toStdString() == text::kAboutWindowName)
            box = w;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle().toStdString(), std::string("About ") + text::kProductName);

    // OK closes it; the next request makes a new one.
    QPointer<QWidget> first = box;
    box->findChild<QPushButton*>("cmdOK")->click();
    // The box goes through a deferred delete, so delivering the pending deferred deletes destroys
    // it here and the pointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(openAboutBoxes(), 0);
    // The old box is gone, so this request must build a new one.
    showAboutBox();
    EXPECT_EQ(openAboutBoxes(), 1);
}

} // namespace
