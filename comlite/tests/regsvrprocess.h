#pragma once
// Runs the regsvr tool as a child process that uses the test's own registry store.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace comlite::test {

// Runs `regsvr` once for each argument list, all at the same time, with the registry store under
// `configRoot`: for each run its exit code (-1 when it did not start, or did not exit within `timeoutMs`
// and was killed) and what it printed.
inline std::vector<std::pair<int, std::string>> runRegsvrTogether(const QString& regsvr,
                                                                  const std::filesystem::path& configRoot,
                                                                  const std::vector<QStringList>& runs,
                                                                  int timeoutMs = -1) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configRoot.string()));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(env);
        processes.back()->start(regsvr, args);
    }
    std::vector<std::pair<int, std::string>> results;
    for (const auto& process : processes) {
        const bool exited = process->waitForFinished(timeoutMs) && process->exitStatus() == QProcess::NormalExit;
        if (!exited)
            process->kill();
        results.emplace_back(exited ? process->exitCode() : -1,
                             (process->readAllStandardOutput() + process->readAllStandardError()).toStdString());
    }
    return results;
}

// Runs `regsvr` with `args` and the registry store under `configRoot`: its exit code (-1 when it did not
// start, or did not exit within `timeoutMs` and was killed) and what it printed.
inline std::pair<int, std::string> runRegsvr(const QString& regsvr, const std::filesystem::path& configRoot,
                                             const QStringList& args, int timeoutMs = -1) {
    return runRegsvrTogether(regsvr, configRoot, {args}, timeoutMs).front();
}

} // namespace comlite::test
