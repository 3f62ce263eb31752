#pragma once
// The text of an INI file as the window shows and takes it. A name or value that is valid UTF-8 is UTF-8
// text; any other is the file's single-byte text, read as the system's 8-bit code page (Windows-1252) reads
// it, every byte one character. An edited text goes back in the encoding of the text it was edited from, so
// every character the user did not change keeps its byte.

#include <QString>
#include <optional>
#include <string>

namespace orvex::iniedit {

QString fileText(const std::string& bytes);

// The bytes of `text`, edited from `original`: UTF-8 when `original` is valid UTF-8, else the code page's
// bytes; nullopt when the code page has no byte for a character of `text`.
std::optional<std::string> fileBytes(const QString& text, const std::string& original);

// A long text shortened in the middle for a question or a panel; the file's text is never shortened.
QString shownShort(const QString& text);

} // namespace orvex::iniedit
