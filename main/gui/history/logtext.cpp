#include "gui/history/logtext.h"

namespace orvex {

namespace {

constexpr char16_t kControlPictures = 0x2400; // U+2400..U+241F: the pictures of NUL..US
constexpr char16_t kDeletePicture = 0x2421;

// How many bytes at the end of `bytes` begin a UTF-8 sequence that needs more bytes than the block holds.
qsizetype incompleteTail(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead byte lies further back
        const qsizetype need = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

void LogDisplayText::feed(QByteArrayView bytes, QString& out) {
    QByteArray joined;
    if (!cut_.isEmpty()) {
        joined = cut_ + bytes.toByteArray(); // the sequence the last block cut, completed
        bytes = joined;
    }
    const qsizetype tail = incompleteTail(bytes);
    const QString text = QString::fromUtf8(bytes.first(bytes.size() - tail));
    cut_ = bytes.last(tail).toByteArray();

    out.reserve(out.size() + text.size() + text.size() / kDisplayLineLength + 1);
    for (const QChar c : text) {
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == u'\n') {
                endLine(out);
                continue;
            }
            put(u'\r', out);
        }
        if (c == u'\r')
            pendingCr_ = true;
        else if (c == u'\n')
            endLine(out);
        else
            put(c, out);
    }
}

void LogDisplayText::finish(QString& out) {
    if (!cut_.isEmpty()) {
        const QString rest = QString::fromUtf8(cut_);
        cut_.clear();
        for (const QChar c : rest)
            put(c, out);
    }
    if (pendingCr_) {
        pendingCr_ = false;
        put(u'\r', out);
    }
    if (column_ > 0)
        endLine(out);
}

void LogDisplayText::put(QChar c, QString& out) {
    // A display line ends at its length, but never between the two halves of a surrogate pair.
    if (column_ >= kDisplayLineLength && !c.isLowSurrogate())
        endLine(out);
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t')
        c = QChar(char16_t(kControlPictures + u));
    else if (u == 0x7F)
        c = QChar(kDeletePicture);
    out += c;
    ++column_;
}

void LogDisplayText::endLine(QString& out) {
    out += u'\n';
    column_ = 0;
}

} // namespace orvex
