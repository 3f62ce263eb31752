#pragma once
// "Server Log": a hidden window that holds a second copy of the run log.

#include <QWidget>

class QComboBox;
class QPlainTextEdit;

namespace orvex {

class RunLog;

class frmServerLog : public QWidget {
    Q_OBJECT
public:
    explicit frmServerLog(RunLog& log, QWidget* parent = nullptr);
    QPlainTextEdit* txtDebug() const { return txtDebug_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* txtDebug_;
    QComboBox* cmbClients_;
};

} // namespace orvex
