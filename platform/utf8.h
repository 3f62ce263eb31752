#pragma once
// UTF-8 validity, by the rules of the encoding: no overlong form, no surrogate (U+D800..U+DFFF), nothing
// above U+10FFFF, no sequence cut short. The standard library only.

#include <cstddef>
#include <string_view>

namespace orvex {

// The length of the valid UTF-8 sequence that starts at `text[at]` (1 to 4), or 0 when no valid sequence
// starts there.
size_t utf8SequenceLength(std::string_view text, size_t at);

// True when the whole of `text` is valid UTF-8.
bool isUtf8(std::string_view text);

} // namespace orvex
