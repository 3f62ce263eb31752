#pragma once
// The text the log window shows for the bytes of a log file, made block by block so that a file of any
// size is turned into text in pieces.
//
// CR LF and LF end a line; the last line ends too when the file does not end it. Within a line, control
// characters and bytes that are not UTF-8 show as the program writes them into its logs (escapeLogText):
// "\xNN", so a NUL shows as \x00 and a lone CR as \x0D. A line longer than kDisplayLineLength characters
// is shown as several display lines of that length. Only what is shown changes, never the file.

#include <QByteArrayView>
#include <QString>

namespace orvex {

class LogDisplayText {
public:
    // The longest display line: far longer than any line the program writes, short enough that laying it
    // out is never noticed.
    static constexpr qsizetype kDisplayLineLength = 1000;

    // Appends to `out` the text of the next bytes of the file. A UTF-8 sequence cut at the end of `bytes`
    // waits for the next call.
    void feed(QByteArrayView bytes, QString& out);
    // Appends what the end of the file completes: a cut sequence, a pending CR, the last line's end.
    void finish(QString& out);

private:
    // Appends the text of bytes within one line.
    void putText(QByteArrayView bytes, QString& out);
    void endLine(QString& out);

    QByteArray cut_; // a UTF-8 sequence the last block did not complete, or a CR at its end
    qsizetype column_ = 0;
};

} // namespace orvex
