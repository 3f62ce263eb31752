// The find window, used as a user uses it: F3 in the editor, the text typed, Enter and F3 for the next
// match, Escape to put it away. It only reads the file.
#include "inieditor/gui/frmfind.h"
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"
#include "testing/captionfit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

// "port" stands in a section name, a key name and a quoted value, in three letter cases.
const std::string kFile = "[Ports]\r\n"
                          "Http=80\r\n"
                          "[General]\r\n"
                          "Name=Tool\r\n"
                          "Report=daily\r\n"
                          "[Net]\r\n"
                          "Host=example.org\r\n"
                          "Proxy = \"http://PORTAL.local\"\r\n";

class FindTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        path = openShown("find.ini", kFile);
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_F3);
        find = window->findWindow();
        ASSERT_TRUE(find);
        ASSERT_TRUE(QTest::qWaitForWindowActive(find));
        QCoreApplication::processEvents(); // the widgets learn that the window is active
        ASSERT_EQ(QApplication::focusWidget(), find->textBox());
    }
    QLineEdit* txtFind() const { return find->textBox(); }
    QString selected() const {
        const QTreeWidgetItem* node = tree()->currentItem();
        return node ? (node->parent() ? node->parent()->text(0) + "/" : QString()) + node->text(0) : QString();
    }

    std::string path;
    frmFind* find = nullptr;
};

TEST_F(FindTest, TypingFindsAndEnterAndF3GoOnRoundToTheStart) {
    QTest::keyClicks(txtFind(), "Port");
    EXPECT_EQ(selected(), "Ports"); // a section name; it stays while the text grows
    EXPECT_EQ(find->statusText(), "");

    QTest::keyClick(txtFind(), Qt::Key_Return);
    EXPECT_EQ(selected(), "General/Report"); // a key name
    EXPECT_EQ(rows(), QStringList{"daily="});

    QTest::keyClick(txtFind(), Qt::Key_Return);
    EXPECT_EQ(selected(), "Net/Proxy"); // a value, as the list shows it
    EXPECT_EQ(rows(), QStringList{"http://PORTAL.local="});
    EXPECT_EQ(window->statusPanel(2), "Value 'http://PORTAL.local' in key 'Proxy'");

    QTest::keyClick(txtFind(), Qt::Key_F3);
    EXPECT_EQ(selected(), "Ports"); // round to the start

    QTest::keyClicks(txtFind(), "x");
    EXPECT_EQ(selected(), "Ports"); // nothing matches "Portx": the selection stays
    EXPECT_EQ(find->statusText(), initext::kFindNoMatch);
    QTest::keyClick(txtFind(), Qt::Key_F3);
    EXPECT_EQ(selected(), "Ports");

    QTest::keyClick(txtFind(), Qt::Key_Backspace);
    EXPECT_EQ(find->statusText(), "");
    EXPECT_EQ(readFile(path), kFile);
}

// A value is found where the list shows it: whole, and for a key or section named twice, the first one's; the
// tree shows no key the lookups cannot reach.
TEST_F(FindTest, ValuesAreFoundAsTheListShowsThem) {
    writeFile(path,
              "[A]\r\nk=first\r\nk=second\r\n[ a ]\r\nj=third\r\n[B]\r\nlong=" + std::string(254, 'x') + "tail\r\n");
    window->menuEntry("mnuViewRefresh")->trigger();
    for (const char* hidden : {"second", "third"}) {
        txtFind()->clear();
        QTest::keyClicks(txtFind(), hidden);
        EXPECT_EQ(find->statusText(), initext::kFindNoMatch) << hidden;
    }
    txtFind()->clear();
    QTest::keyClicks(txtFind(), "FIRST");
    EXPECT_EQ(selected(), "A/k");
    QTest::keyClick(txtFind(), Qt::Key_Return);
    EXPECT_EQ(selected(), "A/k");
    EXPECT_EQ(childTexts(section(0)), QStringList{"k"});
    txtFind()->clear();
    QTest::keyClicks(txtFind(), "TAIL");
    EXPECT_EQ(selected(), "B/long");
}

TEST_F(FindTest, EscapeHidesItAndTheEditorShowsItAgain) {
    QTest::keyClicks(txtFind(), "daily");
    QTest::keyClick(txtFind(), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(window->FindIsLoaded());

    window->menuEntry("mnuEditFind")->trigger();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(txtFind()->selectedText(), "daily"); // ready to be typed over
    EXPECT_EQ(window->findWindow(), find);         // one window
}

TEST_F(FindTest, AFillOfTheTreeSearchesAgainFromTheTop) {
    QTest::keyClicks(txtFind(), "example");
    EXPECT_EQ(selected(), "Net/Host");
    writeFile(path, "[A]\r\nsite=www.example.com\r\n" + kFile);
    window->menuEntry("mnuViewRefresh")->trigger();
    EXPECT_EQ(selected(), "A/site");

    writeFile(path, "[A]\r\nk=1\r\n");
    window->menuEntry("mnuViewRefresh")->trigger();
    EXPECT_EQ(selected(), "A");
    EXPECT_EQ(find->statusText(), initext::kFindNoMatch);
}

TEST_F(FindTest, ClosingOrCreatingAFileUnloadsIt) {
    window->tbToolbar_ButtonClick(initext::kKeyClose);
    EXPECT_FALSE(window->FindIsLoaded());

    window->menuEntry("mnuEditFind")->trigger();
    ASSERT_TRUE(window->FindIsLoaded());
    dialogs.answers.push_back(dir / "new.ini");
    window->tbToolbar_ButtonClick(initext::kKeyNew);
    EXPECT_FALSE(window->FindIsLoaded());
}

TEST_F(FindTest, ItsCaptionsShowWholeAndItStandsBesideTheEditor) {
    EXPECT_EQ(find->windowTitle(), initext::kFindTitle);
    EXPECT_TRUE(orvex::test::captionsFit(find));
    EXPECT_FALSE(find->isModal());
    EXPECT_EQ(find->parentWidget(), window.get());
    const QRect screen = find->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(find->frameGeometry())) << find->frameGeometry().x();
}

} // namespace
