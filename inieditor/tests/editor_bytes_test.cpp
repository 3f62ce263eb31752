// Every edit changes exactly what the user picked: long values, text that is not UTF-8, sections named twice,
// files with other names or in folders that take no new file. Driven with keys and the mouse on small files;
// each test compares the file's bytes before and after.
#include "inieditor/gui/filetext.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"

#include <QLineEdit>
#include <QTest>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

class BytesTest : public UserTest {
protected:
    void load(const std::string& content, const std::string& name = "bytes.ini") {
        path = openShown(name, content);
        tree()->expandAll();
        boxes.clear();
    }
    void loadAt(const std::string& file, const std::string& content) {
        writeFile(file, content);
        window->Form_Load(file);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        tree()->expandAll();
        boxes.clear();
        path = file;
    }
    std::string file() const { return readFile(path); }

    // The label editor opened with F2 on the selected node or row, the cursor put at the end.
    void editAtEnd() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        settle();
        ASSERT_TRUE(editor());
        QTest::keyClick(editor(), Qt::Key_End);
    }
    // Enter on the label editor, its question answered OK.
    void confirmEdit() {
        boxes.answer(Answer::Ok);
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
    }
    // Shows a key's value in the list, its row selected and focused.
    void focusValue(QTreeWidgetItem* key) {
        clickNode(key);
        list()->setSelectedRow(0);
        list()->currentView()->setFocus();
    }
    // One character typed, as the keyboard sends it: its key and its text.
    static void type(QWidget* widget, const QString& text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // What the lookups find, in file order: each section once, then "section/key=value" for each key they reach.
    QStringList lookupsSee() const {
        std::map<std::string, QStringList> keys;
        ini::ForEachINIValue([&](const std::string& s, const std::string& k, const std::string& v) {
            keys[ini::lookupKey(s)] << fileText(s) + "/" + fileText(k) + "=" + fileText(v);
        });
        QStringList out;
        std::set<std::string> seen;
        for (const auto& name : ini::ReadINISectionNames()) {
            if (!seen.insert(ini::lookupKey(name)).second)
                continue;
            out << fileText(name);
            out << keys[ini::lookupKey(name)];
        }
        return out;
    }
    // The same of the tree, each key's value as the list shows it when the key is clicked.
    QStringList treeShows() {
        QTreeWidgetItem* current = tree()->currentItem();
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* s = section(i);
            out << s->text(0);
            for (int k = 0; k < s->childCount(); ++k) {
                click(s->child(k));
                out << s->text(0) + "/" + s->child(k)->text(0) + "=" + list()->text(0);
            }
        }
        click(current);
        return out;
    }

    std::string path;
};

// ---- a long value is edited whole ----

TEST_F(BytesTest, AddingOneCharacterToALongValueKeepsAllOfIt) {
    const std::string value(3000, 'v');
    const std::string value2 = std::string(1500, 'a') + std::string(1500, 'b');
    const struct {
        const char* name;
        std::string line;   // the key's line as the file holds it
        std::string edited; // and after the edit
        char head, tail;    // the value's first and last characters
    } cases[] = {
        {"plain", "long=" + value, "long=" + value + "Z", 'v', 'v'},
        {"quoted, with blanks", "long = \"" + value2 + "\"", "long = \"" + value2 + "Z\"", 'a', 'b'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comments, mixed line ends and a last line without its end stay as they are.
        const std::string content = "; notes\r\n[S]\r\n" + c.line + "\r\nnext=1\n[T]\nx=1";
        load(content);
        focusValue(node("S", "long"));
        editAtEnd();
        EXPECT_EQ(editor()->text().size(), 3000);
        QTest::keyClicks(editor(), "Z");
        confirmEdit();

        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString question = QString::fromStdString(boxes.shown.front().text);
        EXPECT_LT(question.size(), 300); // readable: shortened in the middle
        EXPECT_TRUE(question.startsWith("Change value '" + QString(20, c.head))) << boxes.shown.front().text;
        EXPECT_TRUE(question.endsWith(QString(20, c.tail) + "Z'?")) << boxes.shown.front().text;
        EXPECT_EQ(question.count(QChar(0x2026)), 2); // the old value and the new one, each shortened
        std::string expected = content;
        expected.replace(expected.find(c.line), c.line.size(), c.edited);
        EXPECT_EQ(file(), expected);
        EXPECT_EQ(list()->text(0).size(), 3001);
        EXPECT_EQ(treeShows(), lookupsSee());
    }
}

// ---- text that is not UTF-8 keeps its bytes ----

// "é" is 0xE9 in the 8-bit code page and C3 A9 in UTF-8.
const std::string kLatin = "; r\xe9sum\xe9s\n[caf\xe9]\nname=r\xe9sum\xe9\nk\xe9y=1\nutf=caf\xc3\xa9\n[T]\nx=1";

TEST_F(BytesTest, TextThatIsNotUtf8IsEditedInTheCodePageAndKeepsItsBytes) {
    const struct {
        const char* name;
        const char* section;
        const char* key; // empty: the section itself
        bool value;      // the key's value, in the list; else the node's name
        QString typed;
        std::string from, to; // the file changes `from` into `to`
    } cases[] = {
        {"a value", "caf\u00e9", "name", true, "2", "name=r\xe9sum\xe9\n",
         "name=r\xe9sum\xe9"
         "2\n"},
        {"a value, with a character of the code page beyond Latin-1", "caf\u00e9", "name", true, "\u20ac",
         "name=r\xe9sum\xe9\n", "name=r\xe9sum\xe9\x80\n"},
        {"a key name", "caf\u00e9", "k\u00e9y", false, "s", "k\xe9y=1", "k\xe9ys=1"},
        {"a section name", "caf\u00e9", "", false, "s", "[caf\xe9]", "[caf\xe9s]"},
        {"a UTF-8 value stays UTF-8", "caf\u00e9", "utf", true, "\u00e9", "utf=caf\xc3\xa9", "utf=caf\xc3\xa9\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kLatin);
        if (c.value)
            focusValue(node(c.section, c.key));
        else
            clickNode(node(c.section, c.key));
        editAtEnd();
        type(editor(), c.typed);
        confirmEdit();
        ASSERT_EQ(boxes.shown.size(), 1u);
        std::string expected = kLatin;
        expected.replace(expected.find(c.from), c.from.size(), c.to);
        EXPECT_EQ(file(), expected);
        EXPECT_EQ(treeShows(), lookupsSee());
    }
}

// Every byte of a text that is not UTF-8 shows as one character and goes back as the byte it was, the five that
// Windows-1252 leaves undefined included; a UTF-8 text goes back as UTF-8.
TEST(FileText, EveryByteComesBackAsItWas) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString shown = fileText(all);
    EXPECT_EQ(shown.size(), 255);
    EXPECT_EQ(shown.at(0x80 - 1), QChar(0x20AC)); // the euro sign
    EXPECT_EQ(shown.at(0x81 - 1), QChar(0x81));
    EXPECT_EQ(fileBytes(shown, all), all);
    EXPECT_EQ(fileBytes(QStringLiteral("\u20ac"), "\xe9"), "\x80");
    EXPECT_EQ(fileBytes(QStringLiteral("\u20ac"), "\xc3\xa9"), "\xe2\x82\xac");
    EXPECT_EQ(fileBytes(QStringLiteral("\U0001F600"), "\xe9"), std::nullopt);
    EXPECT_EQ(shownShort(QString(120, 'x')), QString(120, 'x'));
    EXPECT_EQ(shownShort(QString(60, 'a') + QString(61, 'b')), QString(59, 'a') + QChar(0x2026) + QString(60, 'b'));
    const QString smile = QStringLiteral("\U0001F600");
    const QString split = shownShort(QString(58, 'a') + smile + QString(100, 'b') + smile + QString(59, 'b'));
    EXPECT_EQ(split, QString(58, 'a') + QChar(0x2026) + QString(59, 'b')); // no half of a character on either side
}

TEST_F(BytesTest, ACharacterTheCodePageCannotHoldIsRefused) {
    const struct {
        const char* name;
        const char* key; // empty: the section
        bool value;
        const char* title;
    } cases[] = {
        {"value", "name", true, initext::kChangeValueTitle},
        {"key name", "k\u00e9y", false, initext::kRenameKeyTitle},
        {"section name", "", false, initext::kRenameSectionTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kLatin);
        if (c.value)
            focusValue(node("caf\u00e9", c.key));
        else
            clickNode(node("caf\u00e9", c.key));
        editAtEnd();
        type(editor(), "\u0142"); // "ł": no byte of the code page stands for it
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(lastBox().text, initext::kNotInCodePage);
        EXPECT_EQ(lastBox().title, c.title);
        ASSERT_TRUE(editor()); // open again on the text, to be corrected
        EXPECT_TRUE(editor()->text().endsWith(QStringLiteral("\u0142")));
        QTest::keyClick(editor(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(file(), kLatin);
    }
}

// ---- the tree and the commands read the file alike ----

TEST_F(BytesTest, ASectionNamedTwiceIsDeletedOrRenamedWhole) {
    const struct {
        const char* name;
        std::string content;
        QStringList shown; // the tree, as the lookups see the file
        const char* section;
        std::string deleted; // the file after Delete Section
        std::string renamed; // the file after a rename to "New"
    } cases[] = {
        {"a comment after the first header",
         "[Main]\r\na=1\r\n[Old] ; legacy block\r\nkeep=important\r\n[Old]\r\nb=2\r\n; end",
         {"Main", "Main/a=1", "Old", "Old/keep=important"},
         "Old",
         "[Main]\r\na=1\r\n; end",
         "[Main]\r\na=1\r\n[New] ; legacy block\r\nkeep=important\r\n[New]\r\nb=2\r\n; end"},
        {"a header with text after its \"]\"",
         "[a]b]\nk=1\n[Z]\nz=1\n[a]\nj=2\n",
         {"a", "a/k=1", "Z", "Z/z=1"},
         "a",
         "[Z]\nz=1\n",
         "[New]b]\nk=1\n[Z]\nz=1\n[New]\nj=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.content);
        EXPECT_EQ(treeShows(), c.shown);
        EXPECT_EQ(treeShows(), lookupsSee());

        clickNode(node(c.section));
        boxes.pickMenuItem(initext::kMenuDeleteSection);
        boxes.answer(Answer::Ok);
        QTest::keyClick(tree(), Qt::Key_Delete);
        settle();
        EXPECT_EQ(lastBox().text, std::string("Delete Section '") + c.section + "'?");
        EXPECT_EQ(file(), c.deleted);
        EXPECT_FALSE(node(c.section));
        EXPECT_EQ(treeShows(), lookupsSee());

        load(c.content);
        clickNode(node(c.section));
        boxes.answer(Answer::Ok);
        renameTo("New");
        EXPECT_EQ(lastBox().text, std::string("Change section '") + c.section + "' with 'New'?");
        EXPECT_EQ(file(), c.renamed);
        EXPECT_EQ(treeShows(), lookupsSee());
    }
}

// ---- files the folder cannot take a new one beside, and files with other names ----

// The effective user of the process for a while: the superuser writes in any folder, an ordinary user does not.
class AsNobody {
public:
    AsNobody() : active_(::geteuid() == 0) {
        if (active_) {
            EXPECT_EQ(::setegid(65534), 0);
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~AsNobody() {
        if (active_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool active_;
};

const std::string kShared = "; shared\n[S]\nk=old\n[T]\nx=1";

TEST_F(BytesTest, AFileInAFolderTheUserMayNotWriteIsEditedInPlace) {
    const std::string folder = dir / "locked";
    orvex::test::makeDir(folder);
    const std::string inside = folder + "/locked.ini";
    loadAt(inside, kShared);
    if (::geteuid() == 0) { // the file stays writable for the user the edit runs as
        ASSERT_EQ(::chown(inside.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(inside.c_str(), &before), 0);

    focusValue(node("S", "k"));
    editAtEnd();
    QTest::keyClicks(editor(), "er");
    {
        const AsNobody nobody;
        confirmEdit();
    }
    ::chmod(folder.c_str(), 0755);
    ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text; // the question, no error
    EXPECT_EQ(file(), "; shared\n[S]\nk=older\n[T]\nx=1");
    struct stat after {};
    ASSERT_EQ(::stat(inside.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // nothing left beside it
}

TEST_F(BytesTest, AFileWithTwoNamesShowsTheEditUnderBoth) {
    const std::string second = dir / "second.ini";
    load(kShared, "first.ini");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);

    focusValue(node("S", "k"));
    editAtEnd();
    QTest::keyClicks(editor(), "er");
    confirmEdit();
    clickNode(node("T"));
    renameTo("U");
    const std::string expected = "; shared\n[S]\nk=older\n[U]\nx=1";
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(readFile(second), expected);
    struct stat st {};
    ASSERT_EQ(::stat(second.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
}

// ---- keys and the pop-up menu ----

TEST_F(BytesTest, TheEnterThatEndsAListRenameDoesNotOpenTheRenamedKey) {
    const std::string content = "[S]\nk=1\nm=2\n";
    load(content);
    clickNode(node("S"));
    list()->setSelectedRow(1);
    list()->currentView()->setFocus();
    QTest::keyClick(list()->currentView(), Qt::Key_F2);
    settle();
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor(), "n");
    boxes.answer(Answer::Ok);
    // The key goes down on the label editor and comes up on the list, which has the focus again.
    QTest::keyPress(window->windowHandle(), Qt::Key_Return);
    settle();
    QTest::keyRelease(window->windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_EQ(file(), "[S]\nk=1\nn=2\n");
    EXPECT_EQ(tree()->currentItem(), node("S"));
    EXPECT_EQ(rows(), (QStringList{"k=1", "n=2"}));

    // An Enter that goes down and up on the list opens the row.
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_EQ(tree()->currentItem(), node("S", "n"));
}

TEST_F(BytesTest, CollapseOnAKeyHighlightsItsSection) {
    load("[A]\na=1\n[B]\nb=2\n[C]\nc=3\n");
    clickNode(node("B", "b"));
    boxes.pickMenuItem(initext::kMenuCollapse);
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, inWindow(node("B", "b")));
    settle();
    EXPECT_FALSE(node("B")->isExpanded());
    EXPECT_EQ(tree()->currentItem(), node("B"));
    EXPECT_EQ(tree()->selectedItems(), QList<QTreeWidgetItem*>{node("B")});
    EXPECT_EQ(rows(), QStringList{"b=2"});

    boxes.pickMenuItem(initext::kMenuDeleteSection);
    boxes.answer(Answer::Cancel);
    QTest::keyClick(tree(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(lastBox().text, "Delete Section 'B'?");
}

} // namespace
