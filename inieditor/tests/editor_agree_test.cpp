// The tree and the file agree: every name the editor picks or checks is asked of the file, a change that
// finds nothing in the file to change says so, a drop leaves the mouse as a click expects it, and names keep
// the file's own bytes. Driven with the mouse and the keys; each test compares the file's bytes.
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

class AgreeTest : public UserTest {
protected:
    // Opens `content` in the shown window with every section expanded.
    void load(const std::string& content) {
        path = openShown("agree.ini", content);
        tree()->expandAll();
        boxes.clear();
    }
    std::string file() const { return readFile(path); }
    // Ends an open label editor without a change.
    void escape() {
        ASSERT_TRUE(editor());
        QTest::keyClick(editor(), Qt::Key_Escape);
        settle();
    }
    // Del on the tree and the Delete submenu's entry.
    void deleteWith(const char* entry) {
        boxes.pickMenuItem(entry);
        QTest::keyClick(tree(), Qt::Key_Delete);
        settle();
    }

    std::string path;
};

// ---- names the editor picks or checks are asked of the file ----

TEST_F(AgreeTest, CreatedNamesAreFreeInTheFile) {
    const struct {
        const char* name;
        std::string content;
        const char* select; // a section to select first; empty: none
        const char* command;
        std::string added; // where the file grows: after `after`
        std::string after;
    } cases[] = {
        // A section the tree does not show (text after its "]") holds the first free name's key.
        {"section beside a commented header", "[General]\nx=1\n[New Section0] ; made earlier\nNew Key=precious\n",
         "General", "mnuCreateSection", "[New Section1]\nNew Key=New Value\n", "New Key=precious\n"},
        // A file the tree shows nothing of: the bare name is taken there.
        {"section in a file the tree shows empty", "; notes\n[New Section] ; made earlier\nNew Key=precious\n", "",
         "mnuCreateSection", "[New Section0]\nNew Key=New Value\n", "New Key=precious\n"},
        {"key where the tree shows other keys", "[K] ; first\nNew Key0=a\n[K]\nx=1\n", "K", "mnuCreateKeyValue",
         "New Key1=New Value\n", "New Key0=a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.content);
        if (*c.select)
            clickNode(node(c.select));
        window->menuEntry(c.command)->trigger();
        settle();
        escape();
        std::string expected = c.content;
        expected.insert(expected.find(c.after) + c.after.size(), c.added);
        EXPECT_EQ(file(), expected);
        EXPECT_EQ(boxes.shown.size(), 0u) << boxes.shown.back().text;
    }
}

TEST_F(AgreeTest, RenamesOntoANameOnlyTheFileShowsAreRefused) {
    const struct {
        std::string content;
        const char* section;
        const char* key; // empty: the section itself
        const char* name;
        const char* box;
    } cases[] = {
        // The lookups would take [Tail] and [Tail] ; another for one.
        {"; kept\n[Main]\nName=main\n[Tail] ; another\nKept=tail\n", "Main", "", "Tail",
         "Section 'Tail' already exists!"},
        // The tree shows one key under [S]; the lookups find two in the first [S].
        {"[S] ; first\nOld=1\nNew=2\n[S]\nOld=3\n", "S", "Old", "new", "Key 'new' already exists!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        load(c.content);
        clickNode(node(c.section, c.key));
        renameTo(c.name);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, c.box);
        escape();
        EXPECT_EQ(file(), c.content);
        EXPECT_TRUE(node(c.section, c.key));
    }
}

// ---- a change that finds nothing to change is a failure ----

const std::string kMisplaced = "; kept\n[Main]\nName=main\n[Tail] ; another\nKept=tail\n";

// Another program has moved a key the tree shows: the command finds nothing to change.
TEST_F(AgreeTest, ADeleteOrRenameThatChangesNothingIsReportedAndTheNodeStays) {
    const std::string shown = "; kept\n[Main]\nName=main\nKept=tail\n";
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"delete key", [this] { deleteWith(initext::kMenuDeleteKey); }},
        {"rename key", [this] { renameTo("Other"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(shown);
        clickNode(node("Main", "Kept"));
        writeFile(path, kMisplaced);
        c.act();
        ASSERT_EQ(boxes.shown.size(), 2u); // the question, then the error
        EXPECT_EQ(lastBox().text, "Error '2 - The file holds no key 'Kept' in section 'Main'' occured.");
        EXPECT_EQ(lastBox().title, "Error");
        EXPECT_EQ(lastBox().icon, Icon::Critical);
        EXPECT_EQ(lastBox().buttons, Buttons::Ok);
        EXPECT_EQ(file(), kMisplaced);
        EXPECT_EQ(childTexts(node("Main")), (QStringList{"Name", "Kept"}));
    }
}

TEST_F(AgreeTest, AFailedWriteDuringARenameShowsTheGeneralError) {
    for (const char* key : {"", "Name"}) {
        SCOPED_TRACE(key);
        load(kMisplaced);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        clickNode(node("Main", key));
        renameTo("Title");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(lastBox().text, "Error '13 - Permission denied' occured.");
        EXPECT_EQ(lastBox().title, "Error");
        EXPECT_EQ(lastBox().icon, Icon::Critical);
        EXPECT_EQ(file(), kMisplaced);
        EXPECT_TRUE(node("Main", key));
        ::chmod(path.c_str(), 0644);
    }
}

// ---- after a drop, a click selects and every command acts on what is shown ----

const std::string kDrag = "; kept\n[Main]\nName=main\nPort=1\n[Tail] ; another\nKept=tail\n[Other]\nx=1\n";

TEST_F(AgreeTest, AfterADropThatChangesNothingAClickSelectsWhatItHits) {
    const struct {
        const char* name;
        const char* onto; // a node of [Main]; empty: the section
        bool ctrl;
    } cases[] = {
        {"moved onto its own section", "", false},
        {"moved onto a key of its own section", "Port", false},
        {"copied onto its own section", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kDrag);
        clickNode(node("Main", "Name"));
        drag(node("Main", "Name"), node("Main", c.onto), [&] {
            if (c.ctrl)
                QTest::keyPress(tree(), Qt::Key_Control, Qt::ControlModifier);
        });
        if (c.ctrl)
            QTest::keyRelease(tree(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(file(), kDrag);
        EXPECT_FALSE(window->nodeDragging());

        mouseClick(node("Main", "Port"));
        settle();
        QTest::qWait(QApplication::doubleClickInterval() + 50); // a label editor the click would open
        EXPECT_FALSE(editor());
        EXPECT_EQ(tree()->currentItem(), node("Main", "Port"));
        EXPECT_EQ(rows(), QStringList{"1="});
        EXPECT_EQ(window->statusPanel(2), "Value '1' in key 'Port'");

        renameTo("Door");
        EXPECT_EQ(lastBox().text, "Change Key 'Port' with 'Door'?");
        std::string expected = kDrag;
        expected.replace(expected.find("Port=1"), 4, "Door");
        EXPECT_EQ(file(), expected);
        EXPECT_EQ(childTexts(node("Main")), (QStringList{"Name", "Door"}));
        EXPECT_EQ(childTexts(node("Tail")), QStringList{"Kept"});
    }
}

// One key going down or up while the modifiers are held, as the keyboard delivers it to the focused widget: a
// key pressed while Ctrl is held brings no press of Ctrl of its own.
void keyEvent(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held) {
    QKeyEvent event(type, key, held);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
}
void press(Qt::Key key, Qt::KeyboardModifiers held) {
    keyEvent(QEvent::KeyPress, key, held);
}
void release(Qt::Key key, Qt::KeyboardModifiers held) {
    keyEvent(QEvent::KeyRelease, key, held);
}

// While a key is dragged, any key pressed with Ctrl alone held makes the drop copy; any key let go, a move.
TEST_F(AgreeTest, AnyKeyPressedWithCtrlAloneSwitchesToCopying) {
    const struct {
        const char* name;
        std::function<void()> keys;
        bool copies;
    } cases[] = {
        {"Ctrl", [] { press(Qt::Key_Control, Qt::ControlModifier); }, true},
        {"Ctrl, then A pressed and let go",
         [] {
             press(Qt::Key_Control, Qt::ControlModifier);
             press(Qt::Key_A, Qt::ControlModifier);
             release(Qt::Key_A, Qt::ControlModifier);
         },
         false},
        {"Ctrl, A pressed and let go, then B pressed with Ctrl still held",
         [] {
             press(Qt::Key_Control, Qt::ControlModifier);
             press(Qt::Key_A, Qt::ControlModifier);
             release(Qt::Key_A, Qt::ControlModifier);
             press(Qt::Key_B, Qt::ControlModifier);
         },
         true},
        {"B pressed with Shift and Ctrl held",
         [] {
             press(Qt::Key_Shift, Qt::ShiftModifier);
             press(Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
             press(Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kDrag);
        clickNode(node("Main", "Name"));
        drag(node("Main", "Name"), node("Other"), c.keys);
        release(Qt::Key_Control, Qt::NoModifier);
        std::string expected = kDrag + "Name=main\n";
        if (!c.copies)
            expected.erase(expected.find("Name=main\n"), 10);
        EXPECT_EQ(file(), expected);
        EXPECT_EQ(node("Main", "Name") != nullptr, c.copies);
        EXPECT_TRUE(node("Other", "Name"));
    }
}

// ---- names keep the file's bytes ----

// A section and a key whose names are not UTF-8, and a header with a comment after it.
const std::string kBytes = "; kept\n[s\xfe]\nk\xff=plain\n[u]\nv=1\n[w] ; shown\nz=2\n";

// They show as the file's 8-bit code page reads them (0xFE and 0xFF are "þ" and "ÿ").
TEST_F(AgreeTest, NamesThatAreNotUtf8KeepTheirBytes) {
    const QString s = QStringLiteral("s\u00FE"), k = QStringLiteral("k\u00FF");
    const struct {
        const char* name;
        std::function<void()> act;
        const char* question;
        std::string from, to; // the file changes `from` into `to`
    } cases[] = {
        {"change the value",
         [&] {
             clickNode(node(s, k));
             EXPECT_EQ(rows(), QStringList{"plain="});
             list()->setSelectedRow(0);
             list()->currentView()->setFocus();
             renameTo("NEWVAL");
         },
         "Change value 'plain' with 'NEWVAL'?", "k\xff=plain", "k\xff=NEWVAL"},
        {"rename the key",
         [&] {
             clickNode(node(s, k));
             renameTo("k2");
         },
         "Change Key 'k\xC3\xBF' with 'k2'?", "k\xff=plain", "k2=plain"},
        {"rename the key in the list",
         [&] {
             clickNode(node(s));
             EXPECT_EQ(rows(), QStringList{k + "=plain"});
             list()->setSelectedRow(0);
             list()->currentView()->setFocus();
             renameTo("k2");
         },
         "Change Key 'k\xC3\xBF' with 'k2'?", "k\xff=plain", "k2=plain"},
        {"rename the section",
         [&] {
             clickNode(node(s));
             renameTo("s2");
         },
         "Change section 's\xC3\xBE' with 's2'?", "[s\xfe]", "[s2]"},
        {"delete the key",
         [&] {
             clickNode(node(s, k));
             deleteWith(initext::kMenuDeleteKey);
         },
         "Delete Key 'k\xC3\xBF'?", "k\xff=plain\n", ""},
        {"delete the section",
         [&] {
             clickNode(node(s));
             deleteWith(initext::kMenuDeleteSection);
         },
         "Delete Section 's\xC3\xBE'?", "[s\xfe]\nk\xff=plain\n", ""},
        {"drag the key",
         [&] {
             clickNode(node(s, k));
             drag(node(s, k), node("u"));
         },
         nullptr, "k\xff=plain\n[u]\nv=1\n", "[u]\nv=1\nk\xff=plain\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kBytes);
        c.act();
        if (c.question) {
            ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text;
            EXPECT_EQ(boxes.shown.front().text, c.question);
        } else {
            EXPECT_EQ(boxes.shown.size(), 0u);
        }
        std::string expected = kBytes;
        expected.replace(expected.find(c.from), c.from.size(), c.to);
        EXPECT_EQ(file(), expected);
    }
}

} // namespace
