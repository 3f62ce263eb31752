/*
 * Shows the editor's dialog settings through a QFileDialog and returns the chosen path. The
 * Filter's "Name|pattern" pairs become Qt name filters. The save flag and kFileMustExist pick the
 * accept mode and the file mode. The first selected path comes back in the file system's encoding,
 * or nullopt when the dialog is cancelled or nothing is selected.
 */
#include "inieditor/gui/commondialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace orvex::iniedit {

namespace {

// "INI Files|*.ini|All Files|*.*" as Qt's name filters: "INI Files (*.ini)", "All Files (*.*)".
QStringList nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // A last name without a pattern is dropped, and ';' between patterns becomes a blank, as Qt
    // separates them: "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

} // namespace

std::optional<std::string> QtFileDialogs::show(const CommonDialog1& dialog, bool save) {
    QFileDialog box(parent_, QString::fromStdString(dialog.DialogTitle), QString::fromStdString(dialog.InitDir));
    box.setNameFilters(nameFilters(dialog.Filter));
    box.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt));
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile
                         : ((dialog.Flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!dialog.FileName.empty())
        box.selectFile(QString::fromStdString(dialog.FileName));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(box.selectedFiles().constFirst()).toStdString();
}

} // namespace orvex::iniedit
