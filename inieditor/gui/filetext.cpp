#include "inieditor/gui/filetext.h"

#include "platform/utf8.h"

#include <array>

namespace orvex::iniedit {

namespace {

// The characters of bytes 0x80 to 0x9F in Windows-1252. The five bytes it leaves undefined stand for the
// control characters of their own number, as the system reads them, so that every byte has one character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The longest text a question or a panel shows whole.
constexpr qsizetype kShownChars = 120;

std::optional<char> codePageByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

} // namespace

QString fileText(const std::string& bytes) {
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        text.append(QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t{byte}));
    }
    return text;
}

std::optional<std::string> fileBytes(const QString& text, const std::string& original) {
    if (isUtf8(original))
        return text.toUtf8().toStdString();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const auto byte = codePageByte(c.unicode());
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

QString shownShort(const QString& text) {
    if (text.size() <= kShownChars)
        return text;
    qsizetype head = (kShownChars - 1) / 2;
    qsizetype tail = kShownChars - 1 - head;
    // A character of two UTF-16 units is kept whole or left out whole.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

} // namespace orvex::iniedit
