#include "gui/history/frmhistoryinfo.h"

#include "core/base/context.h"
#include "core/base/texts.h"
#include "core/config/daylog.h"
#include "gui/widgets/windowfit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace orvex {

namespace {

// The text of a log file as lines ending in a line break.
QString readLog(const std::string& path) {
    std::string bytes;
    appendLogFile(path, bytes);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

frmHistoryInfo::frmHistoryInfo(Context& ctx, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx), mainWindow_(mainWindow) {
    setObjectName(QString::fromLatin1(text::kHistoryInfoWindowName));
    setWindowTitle(QString::fromUtf8(text::kHistoryInfoCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(12315), twipsToPixels(6390));
    txtScrollingHistory_ = placeTwips(new QPlainTextEdit(this), "txtScrollingHistory", 0, 0, 12135, 5295);
    txtScrollingHistory_->setReadOnly(true);
    txtScrollingHistory_->setUndoRedoEnabled(false);
    auto* cmdExit = placeTwips(new QPushButton(QString::fromUtf8(text::kHistoryExit), this), "cmdExit", 5430, 5520, 1455, 495);
    connect(cmdExit, &QPushButton::clicked, this, &frmHistoryInfo::cmdExit_Click);
    fitCaptions(this);
}

void frmHistoryInfo::Form_Load() {
    if (mainWindow_)
        placeOnScreen(this, mainWindow_->pos());
}

void frmHistoryInfo::readtheHistoryfile(const std::string& WhatFile) {
    if (closeList)
        closeList();
    const QString text = readLog(dailyLogsFolder(ctx_) + "/" + WhatFile);
    if (text.isEmpty())
        return;
    if (txtScrollingHistory_->document()->isEmpty()) {
        txtScrollingHistory_->setPlainText(text);
        return;
    }
    QTextCursor end(txtScrollingHistory_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void frmHistoryInfo::cmdExit_Click() {
    close();
}

} // namespace orvex
