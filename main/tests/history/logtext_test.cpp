// The text the log window shows for the bytes of a log file, whatever the blocks the file is read in.
#include "gui/history/logtext.h"

#include <gtest/gtest.h>

using namespace orvex;

namespace {

// The display text of `bytes` fed in blocks of `block` bytes (all at once when 0).
QString display(const std::string& bytes, size_t block = 0) {
    LogDisplayText text;
    QString out;
    const size_t step = block ? block : std::max<size_t>(bytes.size(), 1);
    for (size_t at = 0; at < bytes.size(); at += step)
        text.feed(QByteArrayView(bytes.data() + at, static_cast<qsizetype>(std::min(step, bytes.size() - at))), out);
    text.finish(out);
    return out;
}

TEST(LogDisplayText, LinesControlsAndEncodings) {
    constexpr qsizetype kLine = LogDisplayText::kDisplayLineLength;
    struct Case {
        const char* what;
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"empty file", "", ""},
        {"CR LF and LF end lines", "one\r\ntwo\nthree\r\n", "one\ntwo\nthree\n"},
        {"a last line without its end", "one\r\nlast", "one\nlast\n"},
        {"empty lines stay", "\r\n\n\r\nx\n", "\n\n\nx\n"},
        {"a lone CR is shown as the log writes it, not a line end", "a\rb\r\r\n", "a\\x0Db\\x0D\n"},
        {"a CR at the very end", "a\r", "a\\x0D\n"},
        {"NUL and other control characters as the log writes them", std::string("a\0b\x01\x1b\x7f\tc", 8),
         "a\\x00b\\x01\\x1B\\x7F\\x09c\n"},
        {"UTF-8", "r\xC3\xA9sum\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x94\x92\n", QString::fromUtf8("résumé ✓ 🔒\n")},
        {"bytes that are not UTF-8, as the log writes them", "r\xE9sum\xE9\n", "r\\xE9sum\\xE9\n"},
        {"a sequence cut by the end of the file", "ab\xE2\x9C", "ab\\xE2\\x9C\n"},
        {"a line of exactly the display length", std::string(kLine, 'x') + "\n", QString(kLine, u'x') + "\n"},
        {"a longer line is broken for display", std::string(2 * kLine + 5, 'y'),
         QString(kLine, u'y') + "\n" + QString(kLine, u'y') + "\n" + QString(5, u'y') + "\n"},
        {"a break never splits a surrogate pair", std::string(kLine - 1, 'z') + "\xF0\x9F\x94\x92" + "z",
         QString(kLine - 1, u'z') + QString::fromUtf8("🔒") + "\nz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display(c.bytes), c.shown);
        // The same text whatever the blocks: byte by byte, and in blocks that cut sequences and CR LF.
        for (const size_t block : {1u, 2u, 3u, 7u})
            EXPECT_EQ(display(c.bytes, block), c.shown) << "blocks of " << block;
    }
}

} // namespace
