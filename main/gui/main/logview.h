#pragma once
// Binds a text box to the run log: it shows every line, and new lines are appended as they come,
// without rebuilding the box's text.

#include <QObject>

class QPlainTextEdit;

namespace orvex {

class RunLog;

class RunLogBinding : public QObject {
    Q_OBJECT
public:
    RunLogBinding(RunLog& log, QPlainTextEdit* box);
    ~RunLogBinding() override;

private:
    RunLog& log_;
    QPlainTextEdit* box_;
    int subscription_;
};

} // namespace orvex
