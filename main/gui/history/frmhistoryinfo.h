#pragma once
// "History Log": shows daily activity logs as plain text. Each log loaded while the window is open is
// appended after the text already shown. A log is read on a thread of its own and shown piece by piece
// as it is read (see LogLoader), so a log of any size never holds the window thread up.

#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace orvex {

struct Context;
class LogLoader;

class frmHistoryInfo final : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is where the window opens; the window has no owner.
    frmHistoryInfo(Context& ctx, QWidget* mainWindow);
    ~frmHistoryInfo() override;

    // Closes the list window (set by whoever opens the window).
    std::function<void()> closeList;

    void Form_Load();
    // Closes the list window, then starts appending the lines of `WhatFile` (a name in the log folder)
    // after what the window shows and what it is still loading. A file that cannot be read adds what
    // could be read, without a message.
    void readtheHistoryfile(const std::string& WhatFile);
    void cmdExit_Click();

    QPlainTextEdit* textBox() const { return txtScrollingHistory_; }
    // True while a log is still being read or shown.
    bool isLoading() const;

signals:
    // Every log asked for has been read and shown.
    void loaded();

private:
    Context& ctx_;
    QWidget* mainWindow_;
    QPlainTextEdit* txtScrollingHistory_;
    LogLoader* loader_;
};

} // namespace orvex
