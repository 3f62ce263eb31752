#pragma once
// An editor window with scripted boxes and dialogs, over a temporary folder that is also the Windows
// directory.

#include "inieditor/gui/frminiedit.h"
#include "inieditor/gui/inilistview.h"
#include "inieditor/tests/inisupport.h"
#include "platform/fakes/fakes.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvex::initest {

class FakeFileDialogs final : public iniedit::FileDialogs {
public:
    std::optional<std::string> show(const iniedit::CommonDialog1& dialog, bool save) override {
        shown.push_back({dialog, save});
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::pair<iniedit::CommonDialog1, bool>> shown;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<iniedit::frmINIEdit>(
            iniedit::IniEditContext{boxes, dialogs, clock, [this](QWidget*) { ++aboutShown; }, "Pellmark Folvance"});
    }
    void TearDown() override { window.reset(); }

    // Writes `content` to `name` in the folder and opens it as the command line does.
    std::string open(const std::string& name, const std::string& content) {
        const std::string path = dir / name;
        writeFile(path, content);
        window->Form_Load(path);
        return path;
    }

    // Writes `content` to `name`, opens it, and shows the window as the active one, as a user has it.
    std::string openShown(const std::string& name, const std::string& content) {
        const std::string path = open(name, content);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return path;
    }

    QTreeWidget* tree() const { return window->tree(); }
    iniedit::IniListView* list() const { return window->list(); }
    QTreeWidgetItem* section(int i) const { return tree()->topLevelItem(i); }
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < list()->count(); ++r)
            out << list()->text(r) + "=" + list()->subItem(r);
        return out;
    }
    QStringList childTexts(QTreeWidgetItem* node) const {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    QStringList sectionTexts() const {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out << section(i)->text(0);
        return out;
    }
    // The section node of that text, or its key node of that text; nullptr when there is none.
    QTreeWidgetItem* node(const QString& sectionName, const QString& key = {}) const {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* s = section(i);
            if (s->text(0) != sectionName)
                continue;
            if (key.isEmpty())
                return s;
            for (int k = 0; k < s->childCount(); ++k)
                if (s->child(k)->text(0) == key)
                    return s->child(k);
        }
        return nullptr;
    }
    void click(QTreeWidgetItem* node) { tree()->setCurrentItem(node); }
    // The menus that the tree's right button pops up: on a file without sections only Create, else the
    // whole pop-up menu while a node is selected.
    std::vector<std::string> treeMenus() {
        const std::size_t before = boxes.menusShown.size();
        window->ShowTreePopup(Qt::RightButton);
        return {boxes.menusShown.begin() + static_cast<std::ptrdiff_t>(before), boxes.menusShown.end()};
    }

    IniFolder dir;
    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;
    FakeClock clock;
    int aboutShown = 0;
    std::unique_ptr<iniedit::frmINIEdit> window;
};

// The editor as a user works it: the mouse on the tree, keys typed into the focused widget. The mouse's
// events come through the window, as the window system delivers them.
class UserTest : public EditorTest {
protected:
    QPoint at(QTreeWidgetItem* item) const { return tree()->visualItemRect(item).center(); }
    // A point of a node, in the window.
    QPoint inWindow(QTreeWidgetItem* item, QPoint offset = {}) const {
        return tree()->viewport()->mapTo(window.get(), at(item) + offset);
    }
    void mouseClick(QTreeWidgetItem* item) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(item));
    }
    // Clicks a node of the tree with the mouse, unless it is selected already (a click on the selected node
    // opens its label editor); the tree gets the focus.
    void clickNode(QTreeWidgetItem* item) {
        if (tree()->currentItem() != item)
            mouseClick(item);
        tree()->setFocus();
        settle();
    }
    // Runs what the window has queued: label edits end, and refused ones reopen, once the editor closes.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static QLineEdit* editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    // F2 on the focused pane, the name typed over the old one, Enter.
    void renameTo(const QString& name) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        settle();
        ASSERT_TRUE(editor());
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), name);
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
    }
    // Presses on a key, moves onto a node a pixel at a time until the drag starts, does `meanwhile` there
    // and lets go.
    void drag(QTreeWidgetItem* key, QTreeWidgetItem* onto, const std::function<void()>& meanwhile = {}) {
        QWindow* w = window->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, inWindow(key));
        for (int step = 1; step <= QApplication::startDragDistance() + 2; ++step)
            QTest::mouseMove(w, inWindow(key, QPoint(0, step)));
        QTest::mouseMove(w, inWindow(onto));
        if (meanwhile)
            meanwhile();
        QTest::mouseRelease(w, Qt::LeftButton, {}, inWindow(onto));
        settle();
    }
    const MessageBoxRequest& lastBox() const { return boxes.shown.back(); }
};

} // namespace orvex::initest
