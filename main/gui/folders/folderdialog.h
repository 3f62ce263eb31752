#pragma once
// The folder dialog: a tree of the file system that shows folders only, the instruction text, the
// selected folder as status text, OK, Cancel and "Create", which makes a new folder inside the selected
// one and selects it.

#include <QDialog>
#include <string>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace orvex {

struct Context;

class FolderDialog : public QDialog {
    Q_OBJECT
public:
    // `title` is the instruction text; "Create" is shown when `showCreate` is set.
    FolderDialog(Context& ctx, const std::string& title, bool showCreate, QWidget* owner);

    // Selects `folder` (the root when it is empty), or the nearest folder above it that is shown.
    void select(const std::string& folder);
    // The selected folder; empty when none is.
    std::string selectedPath() const;

    // Create: asks for a name, makes the folder and selects it (see CreateFolderClick).
    void Command1_Click();

signals:
    // A Create has run; the picker remembers where the dialog is.
    void createRan();

private:
    void selectionChanged();

    Context& ctx_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace orvex
