// The editor window: opening, the reading of the file, the tree and list, status texts, file commands,
// views, closing, and the layout of the panes.
#include "inieditor/gui/layout.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/tests/editorfixture.h"
#include "inieditor/texts.h"

#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <filesystem>

using namespace orvex;
using namespace orvex::initest;
using namespace orvex::iniedit;

namespace {

// A sample file with CR LF line ends, a blank line, a commented-out key and blanks around the
// equals sign of Root; several tests open it and later compare the file on disk against it byte
// for byte.
const char kExample[] = "[General]\r\nName=Tool\r\n\r\n;Comment=off\r\n[Paths]\r\nRoot = C:\\Data\r\n";

// Opening the sample selects and expands the first section, so the list shows General's single key
// and the status panels count both sections and the two keys the lookups reach.
TEST_F(EditorTest, ShowsTheExampleFile) {
    const std::string path = open("Example.ini", kExample);
    EXPECT_EQ(sectionTexts(), (QStringList{"General", "Paths"}));
    EXPECT_EQ(childTexts(section(0)), (QStringList{"Name"})); // ";Comment" is a comment to the lookups
    EXPECT_EQ(childTexts(section(1)), (QStringList{"Root"}));
    EXPECT_EQ(window->sectionCount(), 2);
    EXPECT_EQ(tree()->currentItem(), section(0));
    EXPECT_TRUE(section(0)->isExpanded());
    EXPECT_EQ(rows(), (QStringList{"Name=Tool"}));
    EXPECT_EQ(window->statusPanel(1), "2 Sections - 2 Keys");
    EXPECT_EQ(window->statusPanel(2), "1 keys/values in section 'General'");
    EXPECT_EQ(window->statusPanel(3), "CAPS");
    EXPECT_EQ(window->statusPanel(4), "NUM");
    EXPECT_EQ(window->statusPanel(5), "2026-03-14");
    // Proper case: a path without blanks is one word, so all but its first letter is lower case.
    EXPECT_EQ(window->windowTitle(), "Pellmark Folvance - '" + QString::fromStdString(path).toLower() + "'");
    // Reading this file raises no message box.
    EXPECT_TRUE(boxes.shown.empty());

    // Clicking a key switches the list to its List view and shows the value alone; the blanks
    // around Root's equals sign are not part of the value, so the row is C:\Data followed by an
    // equals sign.
    click(section(1)->child(0));
    EXPECT_EQ(list()->view(), IniListView::List);
    EXPECT_EQ(rows(), (QStringList{"C:\\Data="}));
    EXPECT_EQ(window->statusPanel(1), "1 Keys in 'Paths'");
    EXPECT_EQ(window->statusPanel(2), "Value 'C:\\Data' in key 'Root'");
    // With a key selected the Details view is not offered, so its menu entry is disabled.
    EXPECT_FALSE(window->menuEntry("mnuViewDetails")->isEnabled());
}

// Lines ended by a lone CR, with no LF, split the same way as CR LF lines: the same sections and
// first row appear, with no complaint.
TEST_F(EditorTest, AFileWithLoneCrLineEndsShowsItsSections) {
    open("mac.ini", "[General]\rName=Tool\r\r;Comment=off\r[Paths]\rRoot = C:\\Data\r");
    EXPECT_EQ(sectionTexts(), (QStringList{"General", "Paths"}));
    EXPECT_EQ(rows(), (QStringList{"Name=Tool"}));
    EXPECT_TRUE(boxes.shown.empty());
}

// The tree shows what the lookups find: section lines as they read them, the keys they reach, under the
// section they find them in.
TEST_F(EditorTest, ReadsTheFileAsTheLookupsDo) {
    // Line by line: before=1 comes ahead of any section and is dropped; a leading blank or a
    // trailing comment still leaves a section line; [] makes a section with an empty name; [a]
    // repeats A in another case and [42] is a number, and neither gets a node; the blanks inside [
    // Spaced ] are trimmed.
    open("strict.ini", "before=1\n"
                       " [Indented]\n"
                       "[Trailing] ;comment\n"
                       "[A]\n"
                       "x=1\n"
                       "no equals\n"
                       "[]\n"
                       "lost=1\n"
                       "[a]\n"
                       "y=2\n"
                       "[42]\n"
                       "z=3\n"
                       "[ Spaced ]\n"
                       "w = 4\n");
    // Seven section lines (Indented, Trailing, A, the empty one, a, 42, Spaced) give five nodes.
    EXPECT_EQ(sectionTexts(), (QStringList{"Indented", "Trailing", "A", "", "Spaced"}));
    EXPECT_EQ(childTexts(node("A")), (QStringList{"x"})); // y sits in a later [a], which no lookup reaches
    EXPECT_EQ(childTexts(node("")), (QStringList{"lost"}));
    EXPECT_EQ(childTexts(node("Spaced")), (QStringList{"w"}));
    EXPECT_EQ(window->sectionCount(), 7); // every section line counts, a number's too
}

// The file is loaded by a relative name while the working folder is the test folder, and the
// folder is put back straight after, so the later reads work only if the name was made absolute at
// load.
TEST_F(EditorTest, PathsAreMadeAbsoluteOnceAndShownInProperCase) {
    writeFile(dir / "Mixed Case.INI", "[S]\nk=v\n");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    window->Form_Load("Mixed Case.INI");
    std::filesystem::current_path(cwd);
    // The stored name is absolute and keeps the file's own spelling.
    EXPECT_EQ(ini::GetINIFileName(), dir / "Mixed Case.INI");
    EXPECT_EQ(rows(), (QStringList{"k=v"})); // still found after the working folder changed
    // Refilling the tree reads the file again through the stored name, after the working folder
    // has changed back.
    window->FilltvTreeView();
    EXPECT_EQ(rows(), (QStringList{"k=v"}));
    // In the title each blank-separated word keeps a capital first letter and the rest goes to
    // lower case, so Case.INI shows as Case.ini.
    EXPECT_TRUE(window->windowTitle().endsWith(" Case.ini'")) << window->windowTitle().toStdString();
}

TEST_F(EditorTest, AnEmptyFileSaysSoAndLeavesTheFileCommands) {
    // Three contents with no section line: nothing at all, only a comment and a blank line, and a
    // key ahead of any section; each is reported as an invalid file.
    for (const char* content : {"", "; only a comment\r\n\r\n", "key=before any section\n"}) {
        // The box record is cleared each round, so exactly one box per content is counted.
        boxes.clear();
        open("empty.ini", content);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, initext::kInvalidFile);
        EXPECT_EQ(boxes.shown[0].title, initext::kInvalidTitle);
        EXPECT_EQ(boxes.shown[0].icon, Icon::Critical);
        EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
        // Only the Create menu is offered on the tree and Delete is off, while Exit and Refresh
        // stay on so the user can reload or leave.
        EXPECT_EQ(treeMenus(), std::vector<std::string>{initext::kMenuCreate});
        EXPECT_EQ(tree()->topLevelItemCount(), 0);
        EXPECT_EQ(list()->count(), 0);
        EXPECT_FALSE(window->menuEntry("mnuEditDelete")->isEnabled());
        EXPECT_TRUE(window->toolbarButton("Exit")->isEnabled());
        EXPECT_TRUE(window->toolbarButton("Refresh")->isEnabled());
        EXPECT_FALSE(window->toolbarButton("Delete")->isEnabled());
        EXPECT_EQ(window->statusPanel(1), "");
    }
}

// A quoted name that points to no file raises neither a box nor a file dialog; the file commands
// are enabled anyway while the tree stays empty.
TEST_F(EditorTest, AMissingFileLeavesTheWindowEmptyWithTheFileOpen) {
    window->Form_Load((dir / "\"quoted.ini\"").c_str());
    EXPECT_TRUE(window->menuEntry("mnuViewRefresh")->isEnabled()); // the file commands are on
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// An empty command line brings up an open dialog; the queued answer picks the file, which is then
// loaded and shown.
TEST_F(EditorTest, WithoutACommandLineItAsksForAFile) {
    writeFile(dir / "picked.ini", "[P]\nq=1\n");
    dialogs.answers.push_back(dir / "picked.ini");
    window->Form_Load("");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // Each shown dialog is recorded with a flag that is true for a save dialog.
    const auto& [dialog, save] = dialogs.shown[0];
    EXPECT_FALSE(save);
    EXPECT_EQ(dialog.DialogTitle, initext::kDialogOpenTitle);
    EXPECT_EQ(dialog.Filter, initext::kDialogFilter);
    EXPECT_EQ(dialog.DefaultExt, "ini");
    EXPECT_EQ(dialog.Flags, kFileMustExist);
    // The dialog starts in the test folder.
    EXPECT_EQ(dialog.InitDir, dir.path());
    EXPECT_EQ(rows(), (QStringList{"q=1"}));
    EXPECT_TRUE(window->tree()->isVisibleTo(window.get()));
}

// No answers are queued, so both dialogs come back cancelled; the title, the tree and the file
// bytes must stay as they were.
TEST_F(EditorTest, CancelledDialogsChangeNothing) {
    open("keep.ini", kExample);
    const QString caption = window->windowTitle();
    window->tbToolbar_ButtonClick("New");
    window->tbToolbar_ButtonClick("Open INI");
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(sectionTexts(), (QStringList{"General", "Paths"}));
    EXPECT_EQ(readFile(dir / "keep.ini"), kExample);
    // The new-file title stays on the dialog for the next open.
    EXPECT_EQ(dialogs.shown[1].first.DialogTitle, initext::kDialogNewTitle);
    // The New command asked through a save dialog.
    EXPECT_TRUE(dialogs.shown[0].second);
}

// A new file gets one section with one key whose value is New Value, written with CR LF ends; the
// new key is selected, so the list shows its value, and there is one section line.
TEST_F(EditorTest, NewFileIsCreatedAndShown) {
    open("first.ini", kExample);
    dialogs.answers.push_back(dir / "a.ini");
    window->tbToolbar_ButtonClick("New");
    EXPECT_EQ(readFile(dir / "a.ini"), "[New Section]\r\nNew Key=New Value\r\n");
    EXPECT_EQ(window->windowTitle(), "Pellmark Folvance - '" + QString::fromStdString(dir / "a.ini").toLower() + "'");
    EXPECT_EQ(tree()->currentItem()->text(0), "New Key");
    EXPECT_EQ(rows(), (QStringList{"New Value="}));
    EXPECT_EQ(window->statusPanel(2), "Value 'New Value' in key 'New Key'");
    EXPECT_EQ(window->sectionCount(), 1);
}

// old.ini already holds both names in another letter case, so New writes nothing to it and only
// shows it.
TEST_F(EditorTest, NewOnAnExistingFileAddsOnlyWhatIsMissingAndShowsItAll) {
    open("first.ini", kExample);
    writeFile(dir / "old.ini", "; keep\n[Old]\nx=1\n[new section]\nnew key=kept\n");
    dialogs.answers.push_back(dir / "old.ini");
    window->tbToolbar_ButtonClick("New");
    EXPECT_EQ(readFile(dir / "old.ini"), "; keep\n[Old]\nx=1\n[new section]\nnew key=kept\n");
    EXPECT_EQ(sectionTexts(), (QStringList{"Old", "new section"}));
    EXPECT_EQ(rows(), (QStringList{"kept="}));

    // other.ini lacks both names, so the section and key are appended with the LF line ends the
    // file already uses.
    writeFile(dir / "other.ini", "[Other]\ny=2\n");
    dialogs.answers.push_back(dir / "other.ini");
    window->tbToolbar_ButtonClick("New");
    EXPECT_EQ(readFile(dir / "other.ini"), "[Other]\ny=2\n[New Section]\nNew Key=New Value\n");
    EXPECT_EQ(sectionTexts(), (QStringList{"Other", "New Section"}));
}

TEST_F(EditorTest, CloseLeavesOnlyTheFileCommands) {
    open("c.ini", kExample);
    window->tbToolbar_ButtonClick("Close");
    // After Close no file is set.
    window->mnuCreateSection_Click(); // no file to write to: nothing happens, not even a complaint
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(window->windowTitle(), "Pellmark Folvance");
    // Collects the data names of the enabled toolbar buttons, skipping separators; only about and
    // Exit remain.
    QStringList enabled;
    for (QAction* a : window->findChild<QToolBar*>("tbToolbar")->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->data().toString();
    EXPECT_EQ(enabled, (QStringList{"about", "Exit"}));
    EXPECT_FALSE(window->menuBar()->findChild<QMenu*>("mnuEdit")->isEnabled());
    EXPECT_FALSE(window->menuEntry("mnuViewRefresh")->isEnabled());
}

TEST_F(EditorTest, OpensTheSystemFilesInTheWindowsDirectory) {
    writeFile(dir / "WIN.INI", "[windows]\nload=\n");
    window->Form_Load("");
    window->tbToolbar_ButtonClick("Win.ini");
    EXPECT_EQ(ini::GetINIFileName(), dir / "WIN.INI");
    EXPECT_EQ(sectionTexts(), (QStringList{"windows"}));
    window->tbToolbar_ButtonClick("System.ini");
    EXPECT_EQ(ini::GetINIFileName(), dir / "system.ini");
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, initext::kInvalidFile);
}

TEST_F(EditorTest, ViewCommandsMoveTheirCheckMarks) {
    open("v.ini", kExample);
    // The toolbar starts hidden and Details starts checked.
    EXPECT_FALSE(window->findChild<QToolBar*>("tbToolbar")->isVisibleTo(window.get()));
    EXPECT_TRUE(window->menuEntry("mnuViewDetails")->isChecked());
    window->mnuViewList_Click();
    EXPECT_EQ(list()->view(), IniListView::List);
    // After a view command exactly one of the four view entries is checked.
    for (const char* name : {"mnuViewIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"})
        EXPECT_EQ(window->menuEntry(name)->isChecked(), std::string(name) == "mnuViewList") << name;
    window->mnuViewIcons_Click();
    EXPECT_EQ(list()->view(), IniListView::Icons);

    // Grid lines start on; the menu entry and the toolbar button toggle the same setting and keep
    // the check mark in step.
    EXPECT_TRUE(list()->gridLines());
    window->mnuViewGridlines_Click();
    EXPECT_FALSE(list()->gridLines());
    EXPECT_FALSE(window->menuEntry("mnuViewGridlines")->isChecked());
    window->tbToolbar_ButtonClick("View Gridlines");
    EXPECT_TRUE(list()->gridLines());
    EXPECT_TRUE(window->menuEntry("mnuViewGridlines")->isChecked());

    // Hiding the status bar gives its room to the tree; showing it again restores the same height.
    const int treeHeight = tree()->height();
    window->mnuViewStatusbar_Click();
    EXPECT_FALSE(window->menuEntry("mnuViewStatusbar")->isChecked());
    EXPECT_GT(tree()->height(), treeHeight);
    window->mnuViewStatusbar_Click();
    EXPECT_EQ(tree()->height(), treeHeight);
}

// Icons uses icon mode at 32 pixels; small icons and List both use list mode at 16 pixels and
// differ only in flow direction; Report uses a table instead of a list view.
TEST(EditorList, EachViewShowsTheRowsInItsOwnWay) {
    IniListView view;
    const struct {
        IniListView::View view;
        QListView::ViewMode mode;
        int iconSize;
        QListView::Flow flow;
    } views[] = {
        {IniListView::Icons, QListView::IconMode, 32, QListView::LeftToRight},
        {IniListView::SmallIcons, QListView::ListMode, 16, QListView::LeftToRight},
        {IniListView::List, QListView::ListMode, 16, QListView::TopToBottom},
    };
    for (const auto& v : views) {
        view.setView(v.view);
        // currentView returns the widget in use for the chosen view.
        const auto* list = qobject_cast<QListView*>(view.currentView());
        ASSERT_NE(list, nullptr) << v.view;
        EXPECT_EQ(list->viewMode(), v.mode) << v.view;
        EXPECT_EQ(list->iconSize(), QSize(v.iconSize, v.iconSize)) << v.view;
        EXPECT_EQ(list->flow(), v.flow) << v.view;
    }
    view.setView(IniListView::Report);
    EXPECT_NE(qobject_cast<QTableView*>(view.currentView()), nullptr);
}

TEST_F(EditorTest, ExpandsAndCollapsesTheTree) {
    // Four sections: A with two keys, B with one, C with none and D with one.
    open("e.ini", "[A]\na=1\nb=2\n[B]\nc=3\n[C]\n[D]\nd=4\n");
    // Collapse on a key folds its parent section.
    click(section(0)->child(1));
    window->mnuCollapse_Click();
    EXPECT_FALSE(section(0)->isExpanded());
    window->mnuExpandeAll_Click();
    EXPECT_TRUE(section(1)->isExpanded());
    window->mnuCollapseAll_Click();
    // Expand works on the clicked section only, so A stays folded.
    click(section(1));
    window->mnuExpande_Click();
    EXPECT_TRUE(section(1)->isExpanded());
    EXPECT_FALSE(section(0)->isExpanded());

    // "Right" on a section with keys expands it; on one without it moves to the next node and expands that.
    window->mnuCollapseAll_Click();
    click(section(0));
    window->tbToolbar_ButtonClick("Right");
    EXPECT_TRUE(section(0)->isExpanded());
    // C has no keys, so Right moves on to D and expands it; Left then goes back to C.
    click(section(2));
    window->tbToolbar_ButtonClick("Right");
    EXPECT_EQ(tree()->currentItem(), section(3));
    EXPECT_TRUE(section(3)->isExpanded());
    window->tbToolbar_ButtonClick("Left");
    EXPECT_EQ(tree()->currentItem(), section(2));
    EXPECT_EQ(rows(), QStringList{}); // the key press clicked the node
}

TEST_F(EditorTest, HelpShowsTheAboutBox) {
    open("h.ini", kExample);
    // The about button and F1 each open the about box, so it is counted twice.
    window->tbToolbar_ButtonClick("about");
    window->Form_KeyUp(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(aboutShown, 2);
}

// With No the window stays visible after one confirmation box; with Yes the toolbar's Exit hides
// it.
TEST_F(EditorTest, ClosingAsksFirst) {
    open("q.ini", kExample);
    window->show();
    boxes.answer(Answer::No);
    window->mnuFileExit_Click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Are You Sure?");
    EXPECT_EQ(boxes.shown[0].title, "Exit...");
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(boxes.shown[0].defaultButton, Answer::Yes);
    EXPECT_EQ(boxes.shown[0].icon, Icon::Information);
    boxes.answer(Answer::Yes);
    window->tbToolbar_ButtonClick("Exit");
    EXPECT_FALSE(window->isVisible());
}

// A drag far to the left in a 1000-pixel wide window stops the bar at 2250, and the tree width in
// pixels is (2250 - 120) / 15 = 142.
TEST_F(EditorTest, TheSplitterBarStaysInItsRangeAndLaysOutWhereDropped) {
    open("s.ini", kExample);
    window->show();
    window->resize(1000, 600);
    window->imgSplitter_MouseDown();
    window->imgSplitter_MouseMove(-10000);
    window->imgSplitter_MouseUp();
    EXPECT_DOUBLE_EQ(window->splitterLeft(), 2250);
    EXPECT_EQ(tree()->width(), (2250 - 120) / 15);
}

// ---- layout, as a pure function of twips ----

TEST(EditorLayout, FollowsTheSplitterWithinItsClamps) {
    // Worked numbers: the tree is the splitter less 120 (2880), the list starts 60 to the right of
    // the splitter (3060) and takes the client width less that and 120 (10635 - 3060 - 120 =
    // 7455), the column width comes to 3547.5 before rounding, and the panes start 120 down and
    // end above the 300 of the status bar.
    LayoutInput in;
    in.windowWidth = 10755;
    in.clientWidth = 10635;
    in.clientHeight = 9285;
    in.statusBarHeight = 300;
    in.splitter = 3000;
    Layout l = SizeControls(in);
    EXPECT_EQ(l.splitter, 3000);
    EXPECT_EQ(l.treeWidth, 2880);
    EXPECT_EQ(l.panel1Width, 3000);
    EXPECT_EQ(l.listLeft, 3060);
    EXPECT_EQ(l.listWidth, 7455);
    EXPECT_EQ(l.columnWidth, 3548); // 3547.5 rounds to the even neighbour
    EXPECT_EQ(l.top, 120);
    EXPECT_EQ(l.height, 9285 - 120 - 300);

    // The splitter is held between 1500 and the window width less 1500, that is 10755 - 1500 =
    // 9255; values at or inside these bounds pass unchanged.
    const struct {
        double wanted;
        double laidOut;
    } clamps[] = {{1000, 1500}, {1500, 1500}, {9255, 9255}, {9256, 9255}, {20000, 9255}};
    for (const auto& c : clamps) {
        in.splitter = c.wanted;
        EXPECT_EQ(SizeControls(in).splitter, c.laidOut) << c.wanted;
    }

    in.splitter = 3000;
    // A visible toolbar of 420 moves the top to 120 + 420 = 540; a hidden status bar leaves a
    // bottom margin of 80 in place of its 300.
    in.toolbarVisible = true;
    in.toolbarHeight = 420;
    in.statusBarVisible = false;
    l = SizeControls(in);
    EXPECT_EQ(l.top, 540);
    EXPECT_EQ(l.height, 9285 - 540 - 80);
    in.toolbarVisible = false;
    EXPECT_EQ(SizeControls(in).height, 9285 - 120 - 80);
}

TEST(EditorLayout, NeverGivesANegativeSize) {
    // A 2000-wide window puts the upper bound at 2000 - 1500 = 500, below the lower 1500, and a
    // zero client area must still give no negative size.
    LayoutInput tiny;
    tiny.windowWidth = 2000;
    tiny.clientWidth = 0;
    tiny.clientHeight = 0;
    tiny.splitter = 3000;
    tiny.statusBarHeight = 300;
    const Layout l = SizeControls(tiny);
    EXPECT_EQ(l.splitter, 500); // the right-hand bound wins below 3000
    for (double v : {l.splitter, l.treeWidth, l.listWidth, l.height, static_cast<double>(l.columnWidth)})
        EXPECT_GE(v, 0);
}

TEST(EditorLayout, TheDraggedBarStopsAtItsBounds) {
    // For a width of 10000 the dragged bar stays between 2250 and 3250: 1800 is raised, 3300 is
    // lowered and 3000 passes; at 14000 a bar at 5000 passes.
    EXPECT_EQ(splitterBarPosition(1800, 10000), 2250);
    EXPECT_EQ(splitterBarPosition(3000, 10000), 3000);
    EXPECT_EQ(splitterBarPosition(3300, 10000), 3250);
    EXPECT_EQ(splitterBarPosition(5000, 14000), 5000);
}

} // namespace
