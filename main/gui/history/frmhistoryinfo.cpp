/*
 * Builds the "History Log" window and feeds it through a LogLoader. readtheHistoryfile closes the
 * list window through closeList, then queues the file's full path in the log folder. The loader's
 * show callback appends each piece at the end of the text box, and its loaded signal is passed on
 * as the window's own. Files queued one after another appear in the order they were asked for.
 */
#include "gui/history/frmhistoryinfo.h"

#include "core/base/context.h"
#include "core/config/daylog.h"
#include "gui/history/historytexts.h"
#include "gui/history/logloader.h"
#include "gui/widgets/windowfit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace orvex {

// The window has no parent and is kept above other windows. With WA_DeleteOnClose, closing it
// destroys it, so whoever holds it must watch it with a guarded pointer such as QPointer.
frmHistoryInfo::frmHistoryInfo(Context& ctx, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx), mainWindow_(mainWindow) {
    setObjectName(QString::fromLatin1(text::kHistoryInfoWindowName));
    setWindowTitle(QString::fromUtf8(text::kHistoryInfoCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(12315), twipsToPixels(6390));
    txtScrollingHistory_ = placeTwips(new QPlainTextEdit(this), "txtScrollingHistory", 0, 0, 12135, 5295);
    txtScrollingHistory_->setReadOnly(true);
    // Read-only, yet the keys move through a long log as in any text box (Ctrl+End to its end).
    txtScrollingHistory_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtScrollingHistory_->setUndoRedoEnabled(false);
    auto* cmdExit =
        placeTwips(new QPushButton(QString::fromUtf8(text::kHistoryExit), this), "cmdExit", 5430, 5520, 1455, 495);
    connect(cmdExit, &QPushButton::clicked, this, &frmHistoryInfo::cmdExit_Click);
    fitCaptions(this);

    // The loader is a child of this window, so the callback runs on the window thread. A separate
    // cursor placed at the document's end appends each piece without going through the text box's
    // own cursor.
    loader_ = new LogLoader(
        [this](const QString& piece) {
            QTextCursor end(txtScrollingHistory_->document());
            end.movePosition(QTextCursor::End);
            end.insertText(piece);
        },
        this);
    connect(loader_, &LogLoader::loaded, this, &frmHistoryInfo::loaded);
}

frmHistoryInfo::~frmHistoryInfo() {
    delete loader_; // stops its reading before the text box goes
}

void frmHistoryInfo::Form_Load() {
    if (mainWindow_)
        placeOnScreen(this, mainWindow_->pos());
}

// When closeList is unset, the file is only queued. The path is the log folder, a slash, then the
// name as given.
void frmHistoryInfo::readtheHistoryfile(const std::string& WhatFile) {
    if (closeList)
        closeList();
    loader_->add(dailyLogsFolder(ctx_) + "/" + WhatFile);
}

bool frmHistoryInfo::isLoading() const {
    return loader_->isLoading();
}

void frmHistoryInfo::cmdExit_Click() {
    close();
}

} // namespace orvex
