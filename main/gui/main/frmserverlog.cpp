/*
 * Builds the hidden "Server Log" window: a read-only, non-wrapping text box that a RunLogBinding
 * fills and keeps current, plus a client list that stays hidden. resizeEvent keeps the box filling
 * the window inside a fixed margin.
 */
#include "gui/main/frmserverlog.h"

#include "gui/main/logview.h"
#include "gui/main/mainwindowtexts.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace orvex {

frmServerLog::frmServerLog(RunLog& log, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmServerLog");
    setWindowTitle(text::kServerLogCaption);
    // Sizes are given in twips and converted to pixels. The box sits 120 twips in from each edge.
    resize(twipsToPixels(8265), twipsToPixels(4470));
    txtDebug_ = new QPlainTextEdit(this);
    txtDebug_->setObjectName("txtDebug");
    txtDebug_->setReadOnly(true);
    txtDebug_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDebug_->setGeometry(twipsToPixels(120), twipsToPixels(120), twipsToPixels(8055), twipsToPixels(4215));
    cmbClients_ = new QComboBox(this);
    cmbClients_->setObjectName("cmbClients");
    cmbClients_->hide();
    // The binding is parented to the box, so Qt deletes it with the box, and its destructor then
    // unsubscribes from the log.
    new RunLogBinding(log, txtDebug_);
}

void frmServerLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keep the box filling the window, with its margins.
    const int margin = twipsToPixels(120);
    // Clamped at zero, so a window narrower than two margins gives an empty box, never a negative
    // size. For example, a 100-pixel width with an 8-pixel margin gives 84.
    txtDebug_->setGeometry(margin, margin, std::max(0, width() - 2 * margin), std::max(0, height() - 2 * margin));
}

} // namespace orvex
