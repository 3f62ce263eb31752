#include "gui/folders/mk1.h"

#include "gui/folders/folderdialog.h"

namespace orvex {

std::string MK1::SaveBrowse() {
    FolderDialog dialog(ctx_, Title, ShowCreate, ParentForm);
    if (dialogRect_)
        dialog.setGeometry(*dialogRect_);
    QObject::connect(&dialog, &FolderDialog::createRan, [this, &dialog] { dialogRect_ = dialog.geometry(); });
    dialog.select(InitDir); // the dialog takes an empty folder for the root
    const int result = run ? run(dialog) : dialog.exec();
    return result == QDialog::Accepted ? dialog.selectedPath() : std::string();
}

} // namespace orvex
