/*
 * Decodes one UTF-8 sequence at a time, checking the lead byte, each continuation byte and the
 * decoded value; isUtf8 steps through the text sequence by sequence and fails at the first
 * position where none is valid.
 */
#include "platform/utf8.h"

namespace orvex {

// `at` must be below text.size(), since text[at] is read unchecked.
size_t utf8SequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    unsigned smallest; // below it the character has a shorter form
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    // 0x7F >> length keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so 0xE2
    // contributes 2.
    unsigned code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Example: C0 AF decodes to 0x2F, below the smallest of 0x80, so it is rejected as overlong.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace orvex
