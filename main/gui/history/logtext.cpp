#include "gui/history/logtext.h"

#include "core/base/runlog.h"

#include <string>

namespace orvex {

namespace {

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
        joined = cut_ + bytes.toByteArray(); // what the last block left over, completed
        bytes = joined;
    }
    // Kept for the next block: a cut UTF-8 sequence, or a CR that its LF may follow there.
    qsizetype keep = incompleteTail(bytes);
    if (keep == 0 && !bytes.isEmpty() && bytes.back() == '\r')
        keep = 1;
    cut_ = bytes.last(keep).toByteArray();
    bytes.chop(keep);

    out.reserve(out.size() + bytes.size() + bytes.size() / kDisplayLineLength + 1);
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            putText(bytes.sliced(start), out);
            break;
        }
        const qsizetype end = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        putText(bytes.sliced(start, end - start), out);
        endLine(out);
        start = lf + 1;
    }
}

void LogDisplayText::finish(QString& out) {
    putText(cut_, out);
    cut_.clear();
    if (column_ > 0)
        endLine(out);
}

void LogDisplayText::putText(QByteArrayView bytes, QString& out) {
    if (bytes.isEmpty())
        return;
    const QString text =
        QString::fromStdString(escapeLogText(std::string(bytes.data(), static_cast<size_t>(bytes.size()))));
    for (const QChar c : text) {
        // A display line ends at its length, but never between the two halves of a surrogate pair.
        if (column_ >= kDisplayLineLength && !c.isLowSurrogate())
            endLine(out);
        out += c;
        ++column_;
    }
}

void LogDisplayText::endLine(QString& out) {
    out += u'\n';
    column_ = 0;
}

} // namespace orvex
