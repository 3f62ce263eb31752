/*
 * Fills a text box with the run log's existing lines, then subscribes so each new line is appended
 * and scrolled into view. The binding is owned by the box and unsubscribes when it is destroyed.
 */
#include "gui/main/logview.h"

#include "core/base/runlog.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace orvex {

namespace {

void appendLine(QPlainTextEdit* box, const std::string& line) {
    box->appendPlainText(QString::fromStdString(line));
    // Scrolling to the maximum after each line keeps the newest line visible.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

} // namespace

RunLogBinding::RunLogBinding(RunLog& log, QPlainTextEdit* box) : QObject(box), log_(log), box_(box) {
    for (const auto& line : log.lines())
        appendLine(box, line);
    // The stored lines are replayed first, and only then are live lines appended.
    subscription_ = log.subscribe([this](const std::string& line) { appendLine(box_, line); });
}

RunLogBinding::~RunLogBinding() {
    // Without this, the log would keep calling into a box that has been deleted.
    log_.unsubscribe(subscription_);
}

} // namespace orvex
