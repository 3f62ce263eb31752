// The editor driven as a user drives it: keys typed into the focused widget, menu entries triggered, keys
// dragged with the mouse. Each test reads the file's bytes and the boxes shown afterwards.
#include "inieditor/app/runtimefolder.h"
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

// Names that the file spells with blanks around "=" and inside brackets, in other letter case.
const std::string kFile = "[Tool]\r\n"
                          "Title=Tool\r\n"
                          "Version = 2.1 \r\n"
                          "Terminal=true\r\n"
                          "[Net]\r\n"
                          "Retry = 3\r\n"
                          "port = 8080\r\n"
                          "[A]\r\n"
                          "Port=9090\r\n"
                          "[ B ]\r\n"
                          "x=1\r\n";

// Every message Qt prints while it lives.
class MessageLog {
public:
    MessageLog() { previous_ = qInstallMessageHandler(&MessageLog::record); }
    ~MessageLog() { qInstallMessageHandler(previous_); }
    QStringList take() { return std::exchange(messages(), {}); }

private:
    static QStringList& messages() {
        static QStringList all;
        return all;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!message.startsWith(QLatin1String("This plugin does not support "))) // the offscreen platform's notices
            messages() << message;
    }
    QtMessageHandler previous_;
};

class EventTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        path = openShown("events.ini", kFile);
        tree()->expandAll();
        boxes.clear();
    }
    std::string file() const { return readFile(path); }

    std::string path;
};

// ---- names compare as the file's lookups find them ----

TEST_F(EventTest, RenamesOntoAnExistingNameWithBlanksAndOtherCaseAreRefused) {
    const struct {
        const char* section;
        const char* key; // empty: the section itself
        const char* name;
        const char* box;
    } cases[] = {
        {"Tool", "Title", "version", "Key 'version' already exists!"},
        {"Tool", "Title", "VERSION", "Key 'VERSION' already exists!"},
        {"Net", "Retry", "PORT", "Key 'PORT' already exists!"},
        {"A", "", "b", "Section 'b' already exists!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        clickNode(node(c.section, c.key));
        renameTo(c.name);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.front().text, c.box);
        EXPECT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text; // no question follows
        ASSERT_TRUE(editor());                                        // the editor opens again on the name
        EXPECT_EQ(editor()->selectedText(), c.name);
        QTest::keyClick(editor(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(file(), kFile);
    }
}

TEST_F(EventTest, RenameInTheListRefusesTheSameNames) {
    clickNode(node("Net"));
    list()->setSelectedRow(0); // Retry
    list()->currentView()->setFocus();
    renameTo("Port");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, "Key 'Port' already exists!");
    QTest::keyClick(editor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(file(), kFile);
}

// A name another program gives a section or key while the question is on screen is taken when the user
// answers: the rename is refused then, and the file keeps what the other program wrote.
TEST_F(EventTest, ARenameChecksTheFileAgainAfterItsQuestion) {
    std::string withKey = kFile;
    withKey.replace(withKey.find("[Net]\r\n"), 7, "[Net]\r\ntimeout=5\r\n");
    const struct {
        const char* section;
        const char* key; // empty: the section itself
        const char* name;
        std::string meanwhile;
        const char* box;
    } cases[] = {
        {"Tool", "", "Extra", kFile + "[extra]\r\n", "Section 'Extra' already exists!"},
        {"Net", "Retry", "Timeout", withKey, "Key 'Timeout' already exists!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, kFile);
        window->menuEntry("mnuViewRefresh")->trigger();
        tree()->expandAll();
        boxes.clear();
        clickNode(node(c.section, c.key));
        boxes.duringNextBox([&] { writeFile(path, c.meanwhile); });
        boxes.answer(Answer::Ok);
        renameTo(c.name);
        ASSERT_EQ(boxes.shown.size(), 2u) << boxes.shown.back().text; // the question, then the refusal
        EXPECT_EQ(boxes.shown.back().text, c.box);
        ASSERT_TRUE(editor()); // the editor opens again on the name
        EXPECT_EQ(editor()->selectedText(), c.name);
        QTest::keyClick(editor(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(file(), c.meanwhile);
    }
}

TEST_F(EventTest, CreatedNamesSkipNamesTheFileSpellsWithBlanks) {
    writeFile(path, "[S]\nNew Key0 = 1\n[new section0 ]\n");
    window->menuEntry("mnuViewRefresh")->trigger();
    for (const char* create : {"mnuCreateKeyValue", "mnuCreateSection"}) {
        clickNode(node("S"));
        window->menuEntry(create)->trigger();
        settle();
        ASSERT_TRUE(editor());
        QTest::keyClick(editor(), Qt::Key_Escape);
        settle();
    }
    EXPECT_EQ(file(), "[S]\nNew Key0 = 1\nNew Key1=New Value\n[new section0 ]\n[New Section1]\nNew Key=New Value\n");
}

// ---- drags with the mouse ----

using MouseDragTest = EventTest;

TEST_F(MouseDragTest, DroppingOnAnExistingKeyAsksBeforeReplacing) {
    boxes.answer(Answer::No);
    drag(node("A", "Port"), node("Net"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, "Key 'Port' already exists in 'Net'!\nReplace?");
    EXPECT_EQ(lastBox().title, "Replace Key...");
    EXPECT_EQ(file(), kFile);
    EXPECT_EQ(childTexts(node("Net")), (QStringList{"Retry", "port"}));

    boxes.answer(Answer::Yes);
    drag(node("A", "Port"), node("Net", "Retry"));
    std::string expected = kFile;
    expected.replace(expected.find("port = 8080"), 11, "port = 9090");
    expected.erase(expected.find("Port=9090\r\n"), 11);
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(childTexts(node("Net")), (QStringList{"Retry", "port"})); // one node, spelled as the file does
    EXPECT_EQ(childTexts(node("A")), QStringList{});
}

// The value a replacing drop carries is the one the file holds when the user answers its question; a key gone
// meanwhile is reported and nothing is written.
TEST_F(MouseDragTest, AReplacingDropCarriesTheValueTheFileHoldsAfterTheQuestion) {
    std::string changed = kFile;
    changed.replace(changed.find("Port=9090"), 9, "Port=7070");
    boxes.duringNextBox([&] { writeFile(path, changed); });
    boxes.answer(Answer::Yes);
    drag(node("A", "Port"), node("Net"));
    std::string expected = changed;
    expected.replace(expected.find("port = 8080"), 11, "port = 7070");
    expected.erase(expected.find("Port=7070\r\n"), 11);
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text;

    writeFile(path, kFile);
    window->menuEntry("mnuViewRefresh")->trigger();
    tree()->expandAll();
    boxes.clear();
    std::string gone = kFile;
    gone.erase(gone.find("Port=9090\r\n"), 11);
    boxes.duringNextBox([&] { writeFile(path, gone); });
    boxes.answer(Answer::Yes);
    drag(node("A", "Port"), node("Net"));
    EXPECT_EQ(file(), gone);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown.back().text.find("The file holds no key 'Port'"), std::string::npos)
        << boxes.shown.back().text;
}

TEST_F(MouseDragTest, AKeyMovesToASectionWithoutIt) {
    drag(node("Tool", "Terminal"), node("B"));
    EXPECT_EQ(file(),
              "[Tool]\r\nTitle=Tool\r\nVersion = 2.1 \r\n[Net]\r\nRetry = 3\r\nport = 8080\r\n[A]\r\nPort=9090\r\n"
              "[ B ]\r\nx=1\r\nTerminal=true\r\n");
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- menus and keys ----

TEST_F(EventTest, GridLinesSwitchFromTheMenu) {
    QAction* entry = window->menuEntry("mnuViewGridlines");
    ASSERT_TRUE(list()->gridLines());
    entry->trigger();
    EXPECT_FALSE(list()->gridLines());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_TRUE(list()->gridLines());
    EXPECT_TRUE(entry->isChecked());
}

TEST_F(EventTest, TheContextMenuKeyAndF1ActOnce) {
    for (QWidget* pane : {static_cast<QWidget*>(tree()), static_cast<QWidget*>(list()->currentView())}) {
        pane->setFocus();
        boxes.clear();
        aboutShown = 0;
        QTest::keyClick(pane, Qt::Key_Menu);
        QTest::keyClick(pane, Qt::Key_F1);
        EXPECT_EQ(boxes.menusShown, std::vector<std::string>{"&pop"});
        EXPECT_EQ(aboutShown, 1);
    }
}

// A value changed in the list: no complaints from the views, the status bar says the new value, and F2 on
// the open editor leaves it open.
TEST_F(EventTest, AValueEditIsQuietAndTheStatusBarFollows) {
    MessageLog log;
    clickNode(node("Tool", "Terminal"));
    EXPECT_EQ(window->statusPanel(2), "Value 'true' in key 'Terminal'");
    list()->currentView()->setFocus();
    QTest::keyClick(list()->currentView(), Qt::Key_F2);
    settle();
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_F2); // already editing
    settle();
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor(), "false");
    boxes.answer(Answer::Ok);
    QTest::keyClick(editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(lastBox().text, "Change value 'true' with 'false'?");
    EXPECT_NE(file().find("Terminal=false\r\n"), std::string::npos);
    EXPECT_EQ(window->statusPanel(2), "Value 'false' in key 'Terminal'");

    clickNode(node("Tool", "Title"));
    renameTo("Name");
    EXPECT_EQ(window->statusPanel(2), "Value 'Tool' in key 'Name'");
    EXPECT_EQ(log.take(), QStringList{});
}

// Started without a file, the editor shows the open dialog at once: over its window, which stands in the
// middle of the screen already.
TEST(EditorStart, TheOpenDialogStandsOverTheWindow) {
    IniFolder dir;
    FakeMessageBoxes boxes;
    FakeClock clock;
    QtFileDialogs dialogs;
    frmINIEdit window({boxes, dialogs, clock, {}, "Pellmark Folvance"});
    dialogs.setParent(&window);
    QRect shownAt;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shownAt = dialog->frameGeometry();
            dialog->reject();
        }
    });
    window.show();
    window.Form_Load("");
    ASSERT_TRUE(shownAt.isValid());
    const QRect screen = window.screen()->geometry();
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_LE((shownAt.center() - window.frameGeometry().center()).manhattanLength(), 2);
}

// Started outside a desktop session, without XDG_RUNTIME_DIR, the launcher names the folder Qt would fall
// back to, the user's own, so that Qt has nothing to warn about.
TEST(EditorStart, WithoutARuntimeFolderTheLauncherStartsQuietly) {
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        qunsetenv("XDG_RUNTIME_DIR");
        MessageLog log;
        if (named)
            nameRuntimeFolder();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QStringList messages = log.take();
        if (!named) { // what the launcher is spared
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.front().startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")));
            continue;
        }
        EXPECT_EQ(messages, QStringList{});
        EXPECT_EQ(folder, qgetenv("XDG_RUNTIME_DIR"));
        EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QLatin1String("/runtime-")));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    qputenv("XDG_RUNTIME_DIR", kept);
}

} // namespace
