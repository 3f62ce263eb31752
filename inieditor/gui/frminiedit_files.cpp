// The INI editor window's file commands: the file of the command line, new, open and close, the system
// files, and the toolbar's buttons.
#include "inieditor/gui/frminiedit.h"

#include "inieditor/gui/frmfind.h"
#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/linestream.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"
#include "profileapi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>

namespace orvex::iniedit {

using namespace editwindow;
using namespace orvex::initext;
using namespace orvex::ini;

namespace {

// A normal file: it exists, is a regular file and is not hidden.
bool normalFileExists(const std::string& path) {
    // The name is the part after the last '/', or the whole path when there is none. So "dir/.cfg"
    // counts as hidden, and a path ending in '/' has an empty name and counts as no normal file.
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return isRegularFile(path) && !name.empty() && name.front() != '.';
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    // This overload of std::filesystem::absolute reports failure through ec instead of throwing,
    // and on failure the path is returned as given.
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string windowsFolder() {
    char buffer[4096] = {};
    // GetWindowsDirectoryA returns the copied length, 0 on failure, or a size at least the
    // buffer's when it is too small, so failure and overflow both give an empty string.
    const UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

} // namespace

// ---- loading ----

void frmINIEdit::Form_Load(const std::string& commandLine) {
    // This is stored before any dialog opens, because chooseFile starts every dialog in this
    // folder.
    WindowsFolder = windowsFolder();
    tbToolbar->hide();
    if (!commandLine.empty()) {
        OpenINIFile(absolutePath(commandLine));
        EnableFileCommands();
        // A command-line file that is missing, hidden or not regular is still opened, but only the
        // caption is set and the tree stays unfilled.
        if (normalFileExists(GetINIFileName()))
            FilltvTreeView();
        else
            setCaptionForFile();
    } else {
        OpenINIFile("");
        EnableFileCommands();
        OpenINIDialog();
    }
    double x = splitterLeft_;
    SizeControls(x);
}

// ---- file commands and toolbar ----

void frmINIEdit::tbToolbar_ButtonClick(const QString& key) {
    const std::string k = key.toStdString();
    if (k == kKeyNew) {
        NewINIFile();
    } else if (k == kKeyOpen) {
        OpenINIDialog();
    } else if (k == kKeyClose) {
        CloseINIFile();
    } else if (k == kKeyExit) {
        mnuFileExit_Click();
    } else if (k == kKeyWinIni) {
        openSystemFile(kWinIni);
    } else if (k == kKeySystemIni) {
        openSystemFile(kSystemIni);
    } else if (k == kKeyGridlines) {
        mnuViewGridlines_Click();
    } else if (k == kKeyFind) {
        mnuEditFind_Click();
    } else if (k == kKeyLeft || k == kKeyRight) {
        tvTreeView->setFocus();
        QTreeWidgetItem* node = tvTreeView->currentItem();
        std::vector<int> keys;
        // Left presses Up once. Right on a top-level node with children presses Right, and on a
        // childless one presses Down then Right. On a key, or with no current node, Right presses
        // Down.
        if (k == kKeyLeft)
            keys = {Qt::Key_Up};
        else if (node && !node->parent())
            keys = node->childCount() == 0 ? std::vector<int>{Qt::Key_Down, Qt::Key_Right}
                                           : std::vector<int>{Qt::Key_Right};
        else
            keys = {Qt::Key_Down};
        // Each key is sent to the tree as a press followed by its release.
        for (int press : keys) {
            QKeyEvent down(QEvent::KeyPress, press, Qt::NoModifier);
            QApplication::sendEvent(tvTreeView, &down);
            QKeyEvent up(QEvent::KeyRelease, press, Qt::NoModifier);
            QApplication::sendEvent(tvTreeView, &up);
        }
    } else if (k == kKeyDelete) {
        mnuEditDelete_Click();
    } else if (k == kKeyRefresh) {
        mnuViewRefresh_Click();
    } else if (k == kKeyRename) {
        mnuEditRename_Click();
    } else if (k == kKeyAbout) {
        ShowAbout();
    }
}

bool frmINIEdit::chooseFile(bool save) {
    CommonDialog1_.InitDir = WindowsFolder;
    const auto chosen = ctx_.dialogs.show(CommonDialog1_, save);
    // A cancelled dialog or an empty name returns false and leaves the open file as it was.
    if (!chosen || chosen->empty())
        return false;
    CommonDialog1_.FileName = *chosen;
    OpenINIFile(absolutePath(*chosen));
    return true;
}

void frmINIEdit::NewINIFile() {
    CommonDialog1_.DialogTitle = kDialogNewTitle;
    if (!chooseFile(true))
        return;
    // An existing file keeps everything it holds: only a missing "New Key" is added, and the whole file shown.
    if (!ReadINIRaw(kNewSection, kNewKey))
        WriteINIString(kNewSection, kNewKey, kNewValue);
    EnableFileCommands();
    FilltvTreeView();
    // The key is found through sameName, so a differently cased or blank-padded spelling in the
    // file still matches. Nothing is selected when the section node is absent.
    QTreeWidgetItem* section = sectionByName(kNewSection);
    for (int i = 0; section && i < section->childCount(); ++i) {
        if (sameName(nameOf(section->child(i)), kNewKey)) {
            section->setExpanded(true);
            selectNode(section->child(i));
            tvTreeView_NodeClick(section->child(i));
            break;
        }
    }
    UnloadFind();
}

void frmINIEdit::OpenINIDialog() {
    // The open dialog accepts only an existing file; NewINIFile uses the save form instead.
    CommonDialog1_.Flags = kFileMustExist;
    if (!chooseFile(false))
        return;
    EnableFileCommands();
    FilltvTreeView();
}

void frmINIEdit::CloseINIFile() {
    // An empty name stands for no open file, as Form_Load also uses when there is no command line.
    OpenINIFile("");
    EnableFileCommands();
    UnloadFind();
}

void frmINIEdit::mnuEditFind_Click() {
    // The find window is built once, over the tree, and reused until UnloadFind deletes it.
    if (!Find_)
        Find_ = new frmFind(tvTreeView, this);
    Find_->showBesideOwner();
}

void frmINIEdit::UnloadFind() {
    // Find_ is a QPointer, so deleting the window leaves it null and the next Find builds a fresh
    // one. Deleting when there is none does nothing.
    delete Find_.data();
}

frmFind* frmINIEdit::findWindow() const {
    return Find_.data();
}

void frmINIEdit::openSystemFile(const char* name) {
    // No dialog is shown here, and the tree is filled whether or not the file exists.
    OpenINIFile(profilePath(name));
    EnableFileCommands();
    FilltvTreeView();
}

void frmINIEdit::mnuFileExit_Click() {
    close();
}

void frmINIEdit::ShowAbout() {
    // When the context holds no about handler, nothing happens.
    if (ctx_.showAbout)
        ctx_.showAbout(this);
}

} // namespace orvex::iniedit
