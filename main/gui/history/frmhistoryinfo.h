#pragma once
// "History Log": shows daily activity logs as plain text. Each log loaded while the window is open is
// appended after the text already shown.

#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace orvex {

struct Context;

class frmHistoryInfo final : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is where the window opens; the window has no owner.
    frmHistoryInfo(Context& ctx, QWidget* mainWindow);

    // Closes the list window (set by whoever opens the window).
    std::function<void()> closeList;

    void Form_Load();
    // Closes the list window, then appends the lines of `WhatFile` (a name in the log folder), read
    // whole and shown at once. A file that cannot be read adds what could be read, without a message.
    void readtheHistoryfile(const std::string& WhatFile);
    void cmdExit_Click();

    QPlainTextEdit* textBox() const { return txtScrollingHistory_; }

private:
    Context& ctx_;
    QWidget* mainWindow_;
    QPlainTextEdit* txtScrollingHistory_;
};

} // namespace orvex
