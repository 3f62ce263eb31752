/*
 * Starts a program detached through QProcess, refusing relative paths, with the program's own
 * folder as working directory and the null device as standard input.
 */
#include "platform/launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace orvex {

bool QtProcessLauncher::startDetached(const std::string& absolutePath) {
    const QString program = QString::fromStdString(absolutePath);
    if (!QFileInfo(program).isAbsolute())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace orvex
