/*
 * Starts a program directly through QProcess with the current environment plus overrides, writes
 * its standard input and waits for it to end. It returns the exit code and both outputs. A failure
 * to start, or a timeout, leaves the default result: exit code -1 and empty output.
 */
#include "testing/command.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace orvex::test {

CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::string& input, int timeoutMs) {
    CommandResult result;
    if (argv.empty())
        return result;
    QProcess process;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    // An entry in env replaces any inherited variable of the same name.
    for (const auto& [k, v] : env)
        penv.insert(QString::fromStdString(k), QString::fromStdString(v));
    process.setProcessEnvironment(penv);
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    process.start(QString::fromStdString(argv[0]), args);
    // The program is given at most ten seconds to start.
    if (!process.waitForStarted(10000))
        return result;
    if (!input.empty())
        process.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the write channel sends end-of-file, so a program that reads its input to the end
    // can finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and reaped, and its output is discarded.
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash gives -1, the same as a failure to run.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace orvex::test
