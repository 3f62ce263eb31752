// The editor's commands that change the file: create, delete, rename, change a value, drag a key;
// with their questions, the keys and the pop-up menus.
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

// A 300-character value, used to check that long values are carried whole through renames and
// drags.
const std::string kLong(300, 'L');

// Quoted, long and commented values, odd spacing and LF-only lines beside CR LF ones.
const std::string kFile = "; servers and clients\r\n"
                          "[Server]\r\n"
                          "Port = \"8080\"\r\n"
                          "; the host to bind\r\n"
                          "Host=example.org ; not a comment\r\n"
                          "Long=" +
                          kLong +
                          "\r\n"
                          "\r\n"
                          "[Client]\n"
                          "Timeout=30\n"
                          "\n"
                          "[Empty]\r\n";

// Each edit test starts from kFile written to edit.ini and opened, with the boxes from opening
// cleared, so a test sees only its own boxes.
class EditTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        path = open("edit.ini", kFile);
        boxes.clear();
    }
    // Reads the bytes now on disk, for exact comparison with kFile after each command.
    std::string file() const { return readFile(path); }
    // Returns the first list row whose text matches, or -1 when none does.
    int rowOf(const QString& text) const {
        for (int r = 0; r < list()->count(); ++r)
            if (list()->text(r) == text)
                return r;
        return -1;
    }
    // The most recent box; a caller must have seen at least one, since back on an empty vector is
    // undefined behaviour.
    const MessageBoxRequest& lastBox() const { return boxes.shown.back(); }

    std::string path;
};

// ---- creating ----

TEST_F(EditTest, CreateSectionPicksAFreeNameAndOpensItsLabel) {
    // The file is rewritten and the tree refilled, so the test starts from General and new
    // section0.
    writeFile(path, "[General]\r\nx=1\r\n[new section0]\r\n");
    window->FilltvTreeView();
    const int count = window->sectionCount();
    // new section0 counts as taken whatever its case, so the command moves on to New Section1,
    // appends it with a New Key line using CR LF ends, then selects and expands it.
    window->mnuCreateSection_Click();
    EXPECT_EQ(file(), "[General]\r\nx=1\r\n[new section0]\r\n[New Section1]\r\nNew Key=New Value\r\n");
    QTreeWidgetItem* created = node("New Section1");
    ASSERT_TRUE(created);
    EXPECT_EQ(tree()->currentItem(), created);
    EXPECT_TRUE(created->isExpanded());
    EXPECT_EQ(rows(), (QStringList{"New Key=New Value"}));
    EXPECT_EQ(window->sectionCount(), count + 1);
}

TEST_F(EditTest, InAnEmptyFileBothCreateCommandsMakeTheFirstSection) {
    // Runs once per create command, through a member pointer, on a file holding only a comment;
    // each adds the first section with its key, after which the tree popup switches from Create to
    // the normal one and Delete is enabled.
    for (auto create : {&frmINIEdit::mnuCreateSection_Click, &frmINIEdit::mnuCreateKeyValue_Click}) {
        writeFile(path, "; nothing yet\n");
        window->FilltvTreeView();
        ASSERT_EQ(treeMenus(), std::vector<std::string>{initext::kMenuCreate});
        ((*window).*create)();
        EXPECT_EQ(file(), "; nothing yet\n[New Section]\nNew Key=New Value\n");
        EXPECT_EQ(treeMenus(), std::vector<std::string>{initext::kMenuPop});
        EXPECT_TRUE(window->menuEntry("mnuEditDelete")->isEnabled());
        EXPECT_EQ(sectionTexts(), QStringList{"New Section"});
    }
}

TEST_F(EditTest, CreateKeyPicksAFreeNameWithoutRegardToCase) {
    // Empty has no key yet, so the plain name New Key is used and the new key is selected.
    click(node("Empty"));
    window->mnuCreateKeyValue_Click();
    EXPECT_EQ(childTexts(node("Empty")), QStringList{"New Key"});
    EXPECT_EQ(tree()->currentItem(), node("Empty", "New Key"));
    EXPECT_EQ(rows(), QStringList{"New Value="}); // the list shows what the tree has selected

    // With New Key and new key0 both taken, the next free name is New Key1.
    writeFile(path, "[S]\nnew key0=1\nNew Key=2\n");
    window->FilltvTreeView();
    window->mnuCreateKeyValue_Click();
    EXPECT_EQ(file(), "[S]\nnew key0=1\nNew Key=2\nNew Key1=New Value\n"); // new key0 is taken: no overwrite
}

// ---- deleting ----

TEST_F(EditTest, DeleteSectionAsksAndCancelKeepsTheFile) {
    // Cancel leaves the file byte for byte; the box asks with OK and Cancel, OK the default, under
    // an exclamation icon.
    click(node("Client"));
    boxes.answer(Answer::Cancel);
    window->mnuDeleteSection_Click();
    EXPECT_EQ(lastBox().text, "Delete Section 'Client'?");
    EXPECT_EQ(lastBox().title, "Delete Section...");
    EXPECT_EQ(lastBox().buttons, Buttons::OkCancel);
    EXPECT_EQ(lastBox().defaultButton, Answer::Ok);
    EXPECT_EQ(lastBox().icon, Icon::Exclamation);
    EXPECT_EQ(file(), kFile);
    EXPECT_TRUE(node("Client"));

    boxes.answer(Answer::Ok);
    click(node("Client", "Timeout")); // a key's section goes
    window->mnuDeleteSection_Click();
    // The whole Client block goes, header, key and the blank line after it, leaving two section
    // lines and a current item in the tree.
    std::string expected = kFile;
    expected.erase(expected.find("[Client]\n"), std::string("[Client]\nTimeout=30\n\n").size());
    EXPECT_EQ(file(), expected);
    EXPECT_FALSE(node("Client"));
    EXPECT_EQ(window->sectionCount(), 2);
    EXPECT_TRUE(tree()->currentItem());
}

TEST_F(EditTest, DeletingTheLastSectionLeavesAnEmptyFile) {
    // With no click, the section the refilled tree selects is the target; deleting the only one
    // writes a zero-length file and the tree falls back to the Create menu.
    writeFile(path, "[Only]\r\nk=v\r\n");
    window->FilltvTreeView();
    boxes.answer(Answer::Ok);
    window->mnuDeleteSection_Click();
    EXPECT_EQ(file(), "");
    EXPECT_EQ(treeMenus(), std::vector<std::string>{initext::kMenuCreate});
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(EditTest, DeleteKeyFromTheListOrTheTree) {
    // A key selected in the list is the target; Cancel keeps the file, while OK removes the Host
    // line with its CR LF, and the list shows the two keys left.
    click(node("Server"));
    list()->setSelectedRow(rowOf("Host"));
    boxes.answer(Answer::Cancel);
    window->mnuDeleteKey_Click();
    EXPECT_EQ(lastBox().text, "Delete Key 'Host'?");
    EXPECT_EQ(lastBox().title, "Delete Key...");
    EXPECT_EQ(file(), kFile);

    boxes.answer(Answer::Ok);
    window->mnuDeleteKey_Click();
    std::string expected = kFile;
    expected.erase(expected.find("Host="), std::string("Host=example.org ; not a comment\r\n").size());
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(childTexts(node("Server")), (QStringList{"Port", "Long"}));
    EXPECT_EQ(rows().size(), 2);

    // A key node selected in the tree is a target as well.
    click(node("Server", "Port"));
    boxes.answer(Answer::Ok);
    window->mnuDeleteKey_Click();
    expected.erase(expected.find("Port = "), std::string("Port = \"8080\"\r\n").size());
    EXPECT_EQ(file(), expected);
}

TEST_F(EditTest, DeleteValueKeepsTheKeyWithAnEmptyValue) {
    // Only the value goes: Timeout=30 becomes Timeout= and the key stays.
    click(node("Client"));
    list()->setSelectedRow(rowOf("Timeout"));
    boxes.answer(Answer::Ok);
    window->mnuDeleteValue_Click();
    EXPECT_EQ(lastBox().text, "Delete value '30'?");
    EXPECT_EQ(lastBox().title, "Delete value...");
    std::string expected = kFile;
    expected.replace(expected.find("Timeout=30"), 10, "Timeout=");
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(rows(), QStringList{"Timeout="});

    // On a value row the list goes back to the section, which the tree then selects too.
    click(node("Server", "Port"));
    boxes.answer(Answer::Ok);
    // Port = "8080" loses its value, quotes included, and keeps the text up to the equals sign
    // with its blank; the list then shows Server's three key rows.
    window->mnuDeleteValue_Click();
    EXPECT_EQ(lastBox().text, "Delete value '8080'?");
    expected.replace(expected.find("Port = \"8080\""), 13, "Port =");
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(tree()->currentItem(), node("Server"));
    EXPECT_EQ(list()->count(), 3);
}

TEST_F(EditTest, AFailedWriteIsReportedAndTheViewsStay) {
    ::chmod(path.c_str(), 0444);
    click(node("Client", "Timeout"));
    boxes.answer(Answer::Ok);
    window->mnuDeleteKey_Click();
    EXPECT_EQ(lastBox().text, initext::kWriteFailed);
    EXPECT_TRUE(node("Client", "Timeout"));
    window->mnuCreateSection_Click();
    EXPECT_EQ(lastBox().text, initext::kWriteFailed);
    EXPECT_EQ(sectionTexts(), (QStringList{"Server", "Client", "Empty"}));
    EXPECT_EQ(file(), kFile);
}

// ---- renaming in the tree ----

TEST_F(EditTest, RenameSectionRefusesTakenNamesAndCarriesEveryLine) {
    QTreeWidgetItem* server = node("Server");
    // A name used by another section, or by this one in another case, is refused with a single box
    // and no question.
    for (const QString& taken : {QString("client"), QString("SERVER")}) {
        boxes.clear();
        EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(server, taken));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, "Section '" + taken.toStdString() + "' already exists!");
        EXPECT_EQ(lastBox().title, "Rename Section...");
        EXPECT_EQ(lastBox().buttons, Buttons::Ok);
    }
    // Cancel on the question keeps the file; OK rewrites only the header line.
    boxes.answer(Answer::Cancel);
    EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(server, "Backend"));
    EXPECT_EQ(lastBox().text, "Change section 'Server' with 'Backend'?");
    EXPECT_EQ(file(), kFile);

    boxes.answer(Answer::Ok);
    EXPECT_TRUE(window->tvTreeView_AfterLabelEdit(server, "Backend"));
    std::string expected = kFile;
    expected.replace(expected.find("[Server]"), 8, "[Backend]");
    EXPECT_EQ(file(), expected); // comments, quotes and the long value carried verbatim
    EXPECT_EQ(server->text(0), "Backend");
    EXPECT_EQ(childTexts(server), (QStringList{"Port", "Host", "Long"}));

    boxes.answer(Answer::Ok);
    EXPECT_TRUE(window->tvTreeView_AfterLabelEdit(node("Empty"), "Nothing")); // a section without entries
    expected.replace(expected.find("[Empty]"), 7, "[Nothing]");
    EXPECT_EQ(file(), expected);
}

TEST_F(EditTest, RenameSectionRefusesNumbersAndNamesThatWouldCorruptTheFile) {
    boxes.answer(Answer::Ok);
    // A name of digits only gets its own box; empty, padded, bracket-holding and two-line names
    // each get the bad-name box, and the file stays untouched.
    EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(node("Client"), "42"));
    EXPECT_EQ(lastBox().text, "Please choose a name with at least a letter!");
    EXPECT_EQ(lastBox().title, "Invalid Section...");
    EXPECT_EQ(lastBox().icon, Icon::Critical);
    for (const QString& bad : {QString(""), QString(" padded"), QString("a]b"), QString("two\nlines")}) {
        boxes.clear();
        EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(node("Client"), bad));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, initext::kBadSectionName);
    }
    EXPECT_EQ(file(), kFile);
}

TEST_F(EditTest, RenameKeyInTheTreeKeepsItsValueWhole) {
    QTreeWidgetItem* longKey = node("Server", "Long");
    // A name already in the section, case aside, is refused.
    EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(longKey, "HOST"));
    EXPECT_EQ(lastBox().text, "Key 'HOST' already exists!");
    EXPECT_EQ(lastBox().title, "Rename Key...");

    boxes.answer(Answer::Ok);
    EXPECT_TRUE(window->tvTreeView_AfterLabelEdit(longKey, "Longer"));
    EXPECT_EQ(lastBox().text, "Change Key 'Long' with 'Longer'?");
    std::string expected = kFile;
    // Replacing the four characters Long with Longer leaves the equals sign and the 300-character
    // value in place.
    expected.replace(expected.find("Long="), 4, "Longer");
    EXPECT_EQ(file(), expected); // all 300 characters stay

    // A single key renamed in letter case only stays in the file.
    boxes.answer(Answer::Ok);
    EXPECT_TRUE(window->tvTreeView_AfterLabelEdit(node("Client", "Timeout"), "TIMEOUT"));
    // Seven characters: Timeout becomes TIMEOUT.
    expected.replace(expected.find("Timeout=30"), 7, "TIMEOUT");
    EXPECT_EQ(file(), expected);

    // An equals sign, a leading semicolon, brackets and a trailing blank are each refused as a key
    // name, and nothing is written.
    for (const QString& bad : {QString("a=b"), QString(";hidden"), QString("[x]"), QString("trailing ")}) {
        EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(longKey, bad));
        EXPECT_EQ(lastBox().text, initext::kBadKeyName);
    }
    EXPECT_EQ(file(), expected);
}

// After a refusal the label editor comes back on the same node with the rejected text fully
// selected; QTRY_VERIFY keeps running the event loop until the editor appears.
TEST_F(EditTest, RefusedNamesReopenTheEditorWithTheNameSelected) {
    window->show();
    QTreeWidgetItem* server = node("Server");
    EXPECT_FALSE(window->tvTreeView_AfterLabelEdit(server, "client"));
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = tree()->viewport()->findChild<QLineEdit*>()) != nullptr);
    EXPECT_EQ(editor->text(), "client");
    EXPECT_EQ(editor->selectedText(), "client");
}

// ---- renaming and changing in the list ----

TEST_F(EditTest, RenameKeyInTheList) {
    click(node("Server"));
    const int port = rowOf("Port");
    // Editing a row of a section's list renames that key, so name rules apply: a trailing blank is
    // refused.
    EXPECT_FALSE(window->lvListView_AfterLabelEdit(port, "port "));
    EXPECT_EQ(lastBox().text, initext::kBadKeyName); // a trailing blank would not survive a read
    EXPECT_FALSE(window->lvListView_AfterLabelEdit(rowOf("Host"), "host"));
    EXPECT_EQ(lastBox().text, "Key 'host' already exists!"); // its own name is taken too

    boxes.answer(Answer::Ok);
    // Only the name changes; the key keeps its place among Server's keys.
    EXPECT_TRUE(window->lvListView_AfterLabelEdit(rowOf("Host"), "Address"));
    std::string expected = kFile;
    expected.replace(expected.find("Host="), 4, "Address");
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(childTexts(node("Server")), (QStringList{"Port", "Address", "Long"}));
}

TEST_F(EditTest, ChangeAValueInTheList) {
    // With a key node selected, row 0 is its value; Cancel leaves the file, an empty value is
    // accepted and written, and a value with a line break is refused.
    click(node("Client", "Timeout"));
    boxes.answer(Answer::Cancel);
    EXPECT_FALSE(window->lvListView_AfterLabelEdit(0, "60"));
    EXPECT_EQ(lastBox().text, "Change value '30' with '60'?");
    EXPECT_EQ(lastBox().title, "Change Value...");
    EXPECT_EQ(file(), kFile);

    boxes.answer(Answer::Ok);
    EXPECT_TRUE(window->lvListView_AfterLabelEdit(0, ""));
    std::string expected = kFile;
    expected.replace(expected.find("Timeout=30"), 10, "Timeout=");
    EXPECT_EQ(file(), expected);
    EXPECT_FALSE(window->lvListView_AfterLabelEdit(0, "a\nb"));
    EXPECT_EQ(lastBox().text, initext::kBadValue);
    EXPECT_EQ(file(), expected);
}

// ---- drag and drop ----

class DragTest : public EditTest {
protected:
    // Drag tests need the window shown and sized and the tree expanded, so each node has an
    // on-screen rectangle to aim at.
    void SetUp() override {
        EditTest::SetUp();
        window->show();
        window->resize(900, 700);
        tree()->expandAll();
    }
    // Centre of the node's visible rectangle, used as both pick point and drop point.
    QPoint at(QTreeWidgetItem* item) const { return tree()->visualItemRect(item).center(); }
    // Replays one drag: select the key, pick it, start the drag, optionally press and then release
    // Ctrl, hover over the target and drop; the Ctrl state at the drop decides between copy and
    // move.
    void drag(QTreeWidgetItem* key, QTreeWidgetItem* onto, bool ctrl = false, bool releaseCtrl = false) {
        click(key);
        window->PickDragNode(at(key));
        window->StartTreeDrag(Qt::LeftButton);
        if (ctrl)
            window->Form_KeyDown(Qt::Key_Control, Qt::ControlModifier);
        if (releaseCtrl)
            window->Form_KeyUp(Qt::Key_Control, Qt::NoModifier);
        window->tvTreeView_DragOver(at(onto));
        window->tvTreeView_DragDrop();
    }
};

TEST_F(DragTest, MovesAKeyWithItsValueVerbatim) {
    drag(node("Server", "Long"), node("Client", "Timeout"));
    std::string expected = kFile;
    // Removes Long=, the 300 characters and the CR LF: 5 + 300 + 2 characters.
    expected.erase(expected.find("Long="), 5 + kLong.size() + 2);
    // The new line takes the file's own line ending, that of its first line.
    expected.replace(expected.find("Timeout=30\n"), 11, "Timeout=30\nLong=" + kLong + "\r\n");
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(childTexts(node("Client")), (QStringList{"Timeout", "Long"}));
    EXPECT_EQ(childTexts(node("Server")), (QStringList{"Port", "Host"}));
    // After the drop no drag is in progress and no drop target stays highlighted.
    EXPECT_FALSE(window->nodeDragging());
    EXPECT_FALSE(window->dropHighlight());
}

TEST_F(DragTest, CopiesWhenCtrlIsHeldToTheDrop) {
    // Copied into Empty, the line is written as Port="8080" with no blanks, while the source keeps
    // its line, with its spacing, and its node.
    drag(node("Server", "Port"), node("Empty"), true);
    EXPECT_NE(file().find("[Empty]\r\nPort=\"8080\"\r\n"), std::string::npos) << file(); // quotes kept
    EXPECT_NE(file().find("Port = \"8080\""), std::string::npos);
    EXPECT_TRUE(node("Server", "Port"));

    drag(node("Server", "Host"), node("Empty"), true, true); // Ctrl let go before the drop: a move
    EXPECT_FALSE(node("Server", "Host"));
    EXPECT_NE(file().find("Host=example.org ; not a comment\r\n"), std::string::npos);
}

TEST_F(DragTest, DropsOnItsOwnSectionChangeNothing) {
    // Dropping onto the key's own section or onto a sibling key writes nothing and asks nothing.
    drag(node("Server", "Host"), node("Server"));
    drag(node("Server", "Host"), node("Server", "Long"));
    EXPECT_EQ(file(), kFile);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DragTest, AKeyOfTheSameNameIsReplacedOnlyWhenAsked) {
    // Client holds port in lower case: No keeps both lines; Yes removes Server's Port line and
    // writes the dragged value under Client's spelling.
    writeFile(path, "[Server]\nPort=1\n[Client]\nport=2\n");
    window->FilltvTreeView();
    tree()->expandAll();
    boxes.answer(Answer::No);
    drag(node("Server", "Port"), node("Client"));
    EXPECT_EQ(lastBox().text, "Key 'Port' already exists in 'Client'!\nReplace?");
    EXPECT_EQ(lastBox().title, "Replace Key...");
    EXPECT_EQ(lastBox().buttons, Buttons::YesNo);
    EXPECT_EQ(lastBox().defaultButton, Answer::Yes);
    EXPECT_EQ(file(), "[Server]\nPort=1\n[Client]\nport=2\n");

    boxes.answer(Answer::Yes);
    drag(node("Server", "Port"), node("Client"));
    EXPECT_EQ(file(), "[Server]\n[Client]\nport=1\n");
    EXPECT_EQ(childTexts(node("Client")), QStringList{"port"}); // one node, spelled as the file does
}

// ---- keys and pop-up menus ----

TEST_F(EditTest, BackspaceAndEnterMoveBetweenASectionAndItsKeys) {
    // Enter on a list row opens that key in the tree with its value row; Backspace goes back to
    // the section and its three keys.
    click(node("Server"));
    list()->setSelectedRow(rowOf("Host"));
    window->HandleListKey(Qt::Key_Return);
    EXPECT_EQ(tree()->currentItem(), node("Server", "Host"));
    EXPECT_EQ(rows(), QStringList{"example.org ; not a comment="});
    window->HandleListKey(Qt::Key_Backspace);
    EXPECT_EQ(tree()->currentItem(), node("Server"));
    EXPECT_EQ(list()->count(), 3);
}

TEST_F(EditTest, PopUpMenusAndTheirStates) {
    // With sections open, the Menu key shows the main popup.
    window->Form_KeyUp(Qt::Key_Menu, Qt::NoModifier);
    EXPECT_EQ(boxes.menusShown, std::vector<std::string>{"&pop"});

    // With no row selected the list popup disables the row commands; the tree popup on a section
    // enables rename but not key deletion.
    list()->setSelectedRow(-1);
    window->ShowListPopup(Qt::RightButton);
    for (const char* name : {"mnuDeleteValue", "mnuDeleteKey", "mnuRename"})
        EXPECT_FALSE(window->menuEntry(name)->isEnabled()) << name;
    window->ShowTreePopup(Qt::RightButton);
    EXPECT_TRUE(window->menuEntry("mnuRename")->isEnabled());
    EXPECT_FALSE(window->menuEntry("mnuDeleteKey")->isEnabled());

    boxes.menusShown.clear();
    // The toolbar Delete button drops down the delete menu.
    window->tbToolbar_ButtonClick("Delete");
    EXPECT_EQ(boxes.menusShown, std::vector<std::string>{"&Delete"});

    // After the file is emptied, three popup requests yield two Create menus, and F1 opens no
    // about box.
    writeFile(path, "");
    window->FilltvTreeView();
    boxes.menusShown.clear();
    window->ShowTreePopup(Qt::RightButton);
    window->ShowListPopup(Qt::RightButton);
    window->Form_KeyUp(Qt::Key_Menu, Qt::NoModifier);
    window->Form_KeyUp(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(boxes.menusShown, (std::vector<std::string>{"&Create", "&Create"}));
    EXPECT_EQ(aboutShown, 0);
}

TEST_F(EditTest, PopUpEntriesRunTheirCommands) {
    click(node("Client"));
    boxes.answer(Answer::Ok);
    // A queued menu pick lets the delete popup choose its section entry, which then deletes
    // Client.
    boxes.pickMenuItem("Delete &Section");
    window->mnuEditDelete_Click();
    EXPECT_FALSE(node("Client"));
}

} // namespace
