#pragma once
// The text the log window shows for the bytes of a log file, made block by block so that a file of any
// size is turned into text in pieces.
//
// The bytes are read as UTF-8 (a byte that is not UTF-8 shows as U+FFFD). CR LF and LF end a line; the
// last line ends too when the file does not end it. Control characters show as their control pictures
// (a NUL as U+2400 "␀", a lone CR as U+240D), and a line longer than kDisplayLineLength characters is
// shown as several display lines of that length. Only what is shown changes, never the file.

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
    void put(QChar c, QString& out);
    void endLine(QString& out);

    QByteArray cut_; // the start of a UTF-8 sequence the last block did not complete
    qsizetype column_ = 0;
    bool pendingCr_ = false;
};

} // namespace orvex
