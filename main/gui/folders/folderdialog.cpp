/*
 * Builds the folder-selection dialog on top of a QFileSystemModel rooted at "/" that lists folders
 * only and shows just the name column. The tree's current index is the only record of the choice:
 * selectionChanged copies it into the status label and enables OK only when a folder is current,
 * and selectedPath reads it back. The model loads folders in the background, so select falls back
 * to the nearest folder it already knows, and the directoryLoaded handler scrolls to the selection
 * again once that folder's parents have loaded. Create hands the work to CreateFolderClick, emits
 * createRan, then selects the new folder.
 */
#include "gui/folders/folderdialog.h"

#include "platform/pathtext.h"

#include "core/base/context.h"
#include "core/folders/folderchoice.h"
#include "gui/folders/folderdialogtexts.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvex {

FolderDialog::FolderDialog(Context& ctx, const std::string& title, bool showCreate, QWidget* owner)
    : QDialog(owner), ctx_(ctx) {
    setObjectName("FolderDialog");
    setWindowTitle(QString::fromStdString(ctx.names.AppTitle));

    auto* layout = new QVBoxLayout(this);
    // An empty title gets the default instruction text.
    auto* instruction = new QLabel(QString::fromStdString(title.empty() ? text::kPickerDefaultTitle : title), this);
    instruction->setObjectName("lblTitle");
    instruction->setTextFormat(Qt::PlainText);
    instruction->setWordWrap(true);
    layout->addWidget(instruction);

    model_ = new QFileSystemModel(this);
    // Without QDir::Files no files are listed, and without QDir::Hidden no hidden folders are
    // either; "." and ".." are dropped.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setObjectName("tvFolders");
    tree_->setModel(model_);
    // Column 0 holds the name; every later model column is hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(tree_, 1);

    status_ = new QLabel(this);
    status_->setObjectName("lblStatus");
    status_->setTextFormat(Qt::PlainText);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);

    // "Create" at the left, OK and Cancel at the right.
    auto* row = new QHBoxLayout;
    auto* create = new QPushButton(QString::fromUtf8(text::kPickerCreate), this);
    create->setObjectName("Command1");
    // With auto-default off, Enter goes to OK and not to Create.
    create->setAutoDefault(false);
    create->setVisible(showCreate);
    row->addWidget(create);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QString::fromUtf8(text::kPickerOk), QDialogButtonBox::AcceptRole);
    ok_->setObjectName("cmdOk");
    ok_->setDefault(true);
    buttons->addButton(QString::fromUtf8(text::kPickerCancel), QDialogButtonBox::RejectRole)
        ->setObjectName("cmdCancel");
    row->addWidget(buttons, 1);
    layout->addLayout(row);
    connect(create, &QPushButton::clicked, this, &FolderDialog::Command1_Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The folders load in the background: once the selected folder's parents have arrived, show it.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = model_->filePath(tree_->currentIndex());
        // Matches the loaded folder or any folder above the selection. Adding "/" keeps a loaded
        // "/home/a" from matching "/home/ab"; "/" already ends in a slash and is used as it is.
        if (selected == loaded ||
            selected.startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/')))
            tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FolderDialog::selectionChanged);

    resize(420, 460);
    // Nothing is current yet, so the status starts empty and OK starts disabled.
    selectionChanged();
}

void FolderDialog::select(const std::string& folder) {
    QString path = pathToQString(folder.empty() ? "/" : folder);
    QModelIndex index = model_->index(path);
    // Walks upward until the model knows the path: "/a/b/c" becomes "/a/b", then "/a"; a cut at
    // position 0 gives "/", and the loop stops at length 1.
    while (!index.isValid() && path.size() > 1) {
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        path = cut > 0 ? path.left(cut) : QStringLiteral("/");
        index = model_->index(path);
    }
    tree_->setCurrentIndex(index);
    tree_->expand(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

std::string FolderDialog::selectedPath() const {
    const QModelIndex index = tree_->currentIndex();
    // No current folder gives an empty string, which also keeps OK disabled.
    return index.isValid() ? qStringToPath(model_->filePath(index)) : std::string();
}

void FolderDialog::selectionChanged() {
    const std::string path = selectedPath();
    status_->setText(pathToQString(path));
    ok_->setEnabled(!path.empty());
}

void FolderDialog::Command1_Click() {
    const std::string parent = selectedPath();
    if (parent.empty())
        return;
    // createRan is emitted before the new folder is selected, so the picker records the dialog's
    // geometry as it was at the Create.
    if (const std::optional<std::string> next = CreateFolderClick(ctx_, parent)) {
        emit createRan();
        select(*next);
    }
}

} // namespace orvex
