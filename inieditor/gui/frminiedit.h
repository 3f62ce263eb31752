#pragma once
// The INI editor window: the sections of one INI file as a tree beside a list of the chosen section's
// keys and values (or the chosen key's value), with its menus, toolbar, status bar and splitter.
// Every change is written to the file at once through the INI helpers; the views then follow it.

#include "inieditor/gui/commondialog.h"

#include <QEvent>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvex {
class Clock;
class MessageBoxes;
enum class Icon;
} // namespace orvex

namespace orvex::iniedit {

class IniListView;
class LabelEditDelegate;
class frmFind;

// What the editor needs from the program around it.
struct IniEditContext {
    MessageBoxes& boxes;
    FileDialogs& dialogs;
    const Clock& clock;
    std::function<void(QWidget* owner)> showAbout; // the program's About box
    std::string appTitle;                          // the program's title, shown in the caption
};

class frmINIEdit final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmINIEdit(IniEditContext context, QWidget* parent = nullptr);
    ~frmINIEdit() override;

    int sectionCount() const { return SectionCount; }

    // The command line is the path of the file to open; empty shows the open dialog.
    void Form_Load(const std::string& commandLine);
    void FilltvTreeView();
    void tvTreeView_NodeClick(QTreeWidgetItem* node);
    void CheckFile();
    void UpdateStatusBar();
    void tbToolbar_ButtonClick(const QString& key);
    // Lays the panes out for a splitter position in twips, clamped in place.
    void SizeControls(double& X);

    // View commands.
    void mnuViewIcons_Click();
    void mnuViewSmallIcons_Click();
    void mnuViewList_Click();
    void mnuViewDetails_Click();
    void mnuViewGridlines_Click();
    void mnuViewStatusbar_Click();
    void mnuExpande_Click();
    void mnuExpandeAll_Click();
    void mnuCollapse_Click();
    void mnuCollapseAll_Click();
    void mnuViewRefresh_Click();
    void mnuFileExit_Click();

    // Creating, renaming and deleting entries.
    void mnuCreateSection_Click();
    void mnuCreateKeyValue_Click();
    void mnuDeleteSection_Click();
    void mnuDeleteKey_Click();
    void mnuDeleteValue_Click();
    void mnuEditRename_Click();
    void mnuRename_Click();
    void mnuEditDelete_Click();
    // Shows the find window, loading it first when it is not loaded.
    void mnuEditFind_Click();
    bool FindIsLoaded() const { return !Find_.isNull(); }
    frmFind* findWindow() const;
    // End of a label edit: true keeps the new text, false keeps the old one.
    bool tvTreeView_AfterLabelEdit(QTreeWidgetItem* node, const QString& newText);
    bool lvListView_AfterLabelEdit(int row, const QString& newText);

    // Mouse and keys of the panes; positions are in the tree's viewport.
    void HandleListKey(int key);
    void OpenListItem();
    void PickDragNode(const QPoint& pos);
    void lvListView_MouseDown();
    void StartTreeDrag(Qt::MouseButtons buttons);
    void tvTreeView_DragOver(const QPoint& pos);
    void tvTreeView_DragDrop();
    void ShowTreePopup(Qt::MouseButton button);
    void ShowListPopup(Qt::MouseButton button);
    bool nodeDragging() const { return NodeDragging; }
    QTreeWidgetItem* dropHighlight() const { return dropHighlight_; }

    // Splitter drag, positions in twips.
    void imgSplitter_MouseDown();
    void imgSplitter_MouseMove(double x);
    void imgSplitter_MouseUp();
    double splitterLeft() const { return splitterLeft_; }

    // Keys, with the window seeing them before the tree and the list.
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Form_KeyUp(int key, Qt::KeyboardModifiers modifiers);

    // For tests and the launcher.
    QTreeWidget* tree() const { return tvTreeView; }
    IniListView* list() const { return lvListView; }
    QString statusPanel(int panel) const; // 1 to 5
    QAction* toolbarButton(const QString& key) const;
    QAction* menuEntry(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolbar();
    QAction* addMenuEntry(QMenu* menu, const char* name, const char* caption, void (frmINIEdit::*handler)(),
                          const QKeySequence& shortcut = {});

    void EnableFileCommands();
    // Shows the file dialog from the Windows folder (save: as a save dialog) and makes the chosen file the
    // current one: false when none was chosen.
    bool chooseFile(bool save);
    void NewINIFile();
    void OpenINIDialog();
    void CloseINIFile();
    void ToggleToolbar();
    // Shows or hides the status bar or the toolbar, ticks its View entry and lays the panes out again.
    void toggleBar(QWidget* bar, const char* entryName);
    void ShowAbout();
    void UnloadFind();
    void openSystemFile(const char* name);
    void Form_Resize();
    void setListStyle(int view, QAction* checked);
    void setCaptionForFile();

    // Tree helpers: no two section nodes bear the same name as the lookups compare names; sectionByName finds
    // the one that bears a name so. Names are the file's bytes.
    QTreeWidgetItem* makeSectionNode(const std::string& name);
    QTreeWidgetItem* makeKeyNode(const std::string& name);
    QTreeWidgetItem* sectionByName(const std::string& name) const;
    QTreeWidgetItem* nodeByIndex(int index) const;
    static int nodeIndex(const QTreeWidgetItem* node);
    void selectNode(QTreeWidgetItem* node);
    bool treeMouseEvent(QEvent::Type type, const QMouseEvent& mouse);
    void editNodeLabel(QTreeWidgetItem* node, const QString& text = {});
    void removeNode(QTreeWidgetItem* node);
    void popup(QMenu* menu);
    QMenu* submenu(const char* name) const;
    // Shows a box with OK and Cancel (OK the default) and the exclamation icon: true for OK.
    bool confirm(const QString& text, const char* title);
    // Asks with confirm(); on OK runs the write and tells the user when the file did not take it. True when
    // the file took it.
    bool confirmedWrite(const QString& text, const char* title, const std::function<bool()>& write);
    void tell(const QString& text, const char* title, Icon icon);
    void reportWriteFailure();
    // The general error of a change, with its number and description.
    void reportError(int number, const QString& description);
    // A write that failed: the general error with the system's number and description.
    void reportFailedChange();
    // A delete or rename that found nothing to change in the file: the general error naming what is missing.
    void reportNotInFile(const std::string& section, const std::string* key = nullptr);
    // Runs a rename of the file; when it changed nothing, the general error says why (a failed write, or
    // nothing of that name in the file). True when it went through.
    bool renamedOrReported(const std::function<bool(bool* found)>& rename, const std::string& section,
                           const std::string* key = nullptr);
    // A name that is taken or refused: the box, then the label editor again with the name selected.
    void refuseName(const QString& text, const char* title, Icon icon, const std::function<void()>& reopen);
    // Renames a key after the checks shared by the tree and the list: a name the file can hold, one no
    // other key of the section bears, in the view (`taken`) or in the file, the user's yes. True when the file
    // took the new name.
    bool renameKey(const std::string& section, const std::string& old, const QString& newText,
                   const std::string& newName, bool taken, const std::function<void()>& reopen);
    // The bytes of an edited text (see fileBytes); when the file's code page cannot hold it, the box that says
    // so, then the label editor again with the text selected.
    std::optional<std::string> encodedOrRefused(const QString& text, const std::string& original, const char* title,
                                                const std::function<void()>& reopen);
    void setDropHighlight(QTreeWidgetItem* node);
    void endDrag();
    void setButtonsEnabled(bool enabled);
    void setButtonEnabled(const char* key, bool enabled);

    IniEditContext ctx_;
    CommonDialog1 CommonDialog1_;
    bool FileOpen = false;
    bool FileIsEmpty = false;           // the open file has no section
    QTreeWidgetItem* nodDrag = nullptr; // the node the user pressed on: the key a drag would carry
    bool CopyNode = false;              // the drag copies the key instead of moving it
    std::string WindowsFolder;
    int SectionCount = 0;
    int nextNodeIndex_ = 1;
    bool quiet_ = false; // selection changes made by the window itself do not click nodes
    bool SplitterMoving = false;
    bool NodeDragging = false;
    QTreeWidgetItem* dropHighlight_ = nullptr;
    QPoint pressPos_;
    LabelEditDelegate* treeDelegate_ = nullptr;
    double splitterLeft_ = 3000;

    QWidget* client_ = nullptr;
    QTreeWidget* tvTreeView = nullptr;
    IniListView* lvListView = nullptr;
    QToolBar* tbToolbar = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    QLabel* panels_[5] = {};
    QWidget* imgSplitter = nullptr;
    QWidget* picSplitter = nullptr;
    QMenu* mnupop = nullptr;
    QPointer<frmFind> Find_;
};

} // namespace orvex::iniedit
