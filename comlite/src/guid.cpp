/*
 * Formats the bytes as uppercase hex in braces with a dash before bytes 4, 6, 8 and 10, so 16
 * bytes give groups of 8-4-4-4-12 digits.
 */
#include <comlite/guid.h>

namespace comlite {

std::string Guid::toString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0xF];
    }
    text += '}';
    return text;
}

} // namespace comlite
