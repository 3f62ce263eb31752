#pragma once
// Runs the regsvr tool as a child process that uses the test's own registry store.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <utility>

namespace comlite::test {

// Runs `regsvr` with `args` and the registry store under `configRoot`: its exit code (-1 when it did not
// start or did not exit) and what it printed.
inline std::pair<int, std::string> runRegsvr(const QString& regsvr, const std::filesystem::path& configRoot,
                                             const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configRoot.string()));
    process.setProcessEnvironment(env);
    process.start(regsvr, args);
    const bool exited = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    return {exited ? process.exitCode() : -1,
            (process.readAllStandardOutput() + process.readAllStandardError()).toStdString()};
}

} // namespace comlite::test
