/*
 * Converts text between UTF-8 and Windows-1252 using iconv. The three public functions each run
 * one conversion loop and differ only in what they do with input that cannot be converted: give
 * up, write "?", or write the byte's own code point. That choice is a callback that returns the
 * text to write and how many input bytes to skip, or nothing to stop the conversion.
 */
#include "ansi.h"

#include "platform/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <functional>

namespace imbrelle {
namespace {

const char* const kAnsi = "WINDOWS-1252";
const char* const kUtf8 = "UTF-8";

// What to put out in place of an input sequence that has no form in the target, and how many
// input bytes it takes; nothing to give up the conversion.
struct Substitute {
    std::string output;
    size_t inputBytes;
};
using OnInvalid = std::function<std::optional<Substitute>(const char* at, size_t left)>;

// Converts in 256-byte rounds and keeps whatever each round produced. A full buffer (E2BIG) starts
// another round. Any other stop hands the remaining input to onInvalid. A result is returned only
// when all input has been consumed. If onInvalid returns nothing, or iconv_open fails, the result
// is nullopt.
std::optional<std::string> convert(const char* from, const char* to, const std::string& input,
                                   const OnInvalid& onInvalid) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output;
    // iconv takes a non-const char** and advances the pointer past consumed input; it does not
    // write through it.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[256];
    std::optional<std::string> result;
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<size_t>(out - buffer));
        if (done != static_cast<size_t>(-1) && inLeft == 0) {
            result = std::move(output);
            break;
        }
        if (errno == E2BIG)
            continue;
        std::optional<Substitute> substitute = onInvalid(in, inLeft);
        if (!substitute)
            break;
        output += substitute->output;
        in += substitute->inputBytes;
        inLeft -= substitute->inputBytes;
    }
    // Runs on every path after a successful iconv_open, including the path where onInvalid gives
    // up.
    iconv_close(cd);
    return result;
}

} // namespace

std::optional<std::string> toAnsi(const std::string& utf8) {
    return convert(kUtf8, kAnsi, utf8, [](const char*, size_t) { return std::optional<Substitute>(); });
}

// Because the callback never gives up, the empty-string fallback is reached only when iconv_open
// fails.
std::string toAnsiReplacing(const std::string& utf8) {
    return convert(kUtf8, kAnsi, utf8,
                   [](const char* at, size_t left) {
                       // A character with no form in the code page, or one byte that begins no UTF-8 character.
                       const size_t length = orvex::utf8SequenceLength(std::string_view(at, left), 0);
                       // When the sequence length comes back as 0, one byte is skipped so the
                       // conversion still moves forward.
                       return std::optional<Substitute>(Substitute{"?", length > 0 ? length : 1});
                   })
        .value_or(std::string());
}

std::string fromAnsi(const std::string& ansi) {
    return convert(kAnsi, kUtf8, ansi,
                   [](const char* at, size_t) {
                       const auto byte = static_cast<unsigned char>(*at);
                       // Encodes the byte as the two-byte UTF-8 form of the code point with the
                       // same value; for example, byte 0x81 gives C2 81.
                       const std::string utf8{static_cast<char>(0xC0 | (byte >> 6)),
                                              static_cast<char>(0x80 | (byte & 0x3F))};
                       return std::optional<Substitute>(Substitute{utf8, 1});
                   })
        .value_or(std::string());
}

} // namespace imbrelle
