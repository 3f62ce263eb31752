// Texts in the Windows-1252 code page, the one the component's clients expect for tag texts and URLs.
#pragma once

#include <optional>
#include <string>

namespace imbrelle {

// The UTF-8 text in Windows-1252, or nothing when a character has no form there.
std::optional<std::string> toAnsi(const std::string& utf8);
// Likewise, with "?" for each character that has no form there (and for bytes that are not UTF-8).
std::string toAnsiReplacing(const std::string& utf8);
// Windows-1252 bytes as UTF-8; the five unassigned bytes become the control characters of their value.
std::string fromAnsi(const std::string& ansi);

} // namespace imbrelle
