// The copy list and the reading of RemoveFile's argument.

#include "filelist.h"

#include "library.h"
#include "texts.h"

#include <comlite/variant.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace duplixor::detail {

// Negative indexes are tested first, so the size_t cast only ever sees a value from zero up. When
// the index is out of range, this records component error 1 with the invalid-index text under
// `procedure` and returns an empty string in place of a path.
std::string listEntry(const PathList& list, int index, std::string_view procedure) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        recordError(componentError(1), texts::kIndexInvalid, procedure);
        return {};
    }
    return list[static_cast<size_t>(index)];
}

// A list longer than kMaxFiles counts as 0 rather than being cast into an int16_t it cannot fit.
int16_t countOf(const PathList& list) {
    return list.size() > kMaxFiles ? 0 : static_cast<int16_t>(list.size());
}

bool removeAt(PathList& sources, PathList& targets, int index) {
    // Lists of unequal length are refused as a whole, so the two lists never fall out of step with
    // each other.
    if (index < 0 || static_cast<size_t>(index) >= sources.size() || sources.size() != targets.size())
        return false;
    sources.erase(sources.begin() + index);
    targets.erase(targets.begin() + index);
    return true;
}

void recordRemoveFailure(const std::string& ref) {
    recordError(componentError(7), texts::kRemoveFailedStart + ref + texts::kRemoveFailedEnd, texts::kRemoveFileProc);
}

// For example, " 12.5 " trims to "12.5" and reads as 12.5. Only spaces and tabs count as blanks.
std::optional<double> numberIn(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // Only decimal forms: strtod would also take hexadecimal numbers, infinities and NaNs.
    for (const char c : text) {
        // This filter passes strings such as "1-2" or "e". strtod then stops short on them, and
        // the end check below rejects them.
        const bool decimal = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
        if (!decimal)
            return std::nullopt;
    }
    // A string_view need not end in a null character, and strtod needs one.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno only on failure, so a leftover ERANGE would otherwise reject a good
    // number. A result too large, such as "1e999", is rejected.
    errno = 0;
    const double number = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE)
        return std::nullopt;
    return number;
}

int16_t toInteger(double number) {
    const double rounded = std::nearbyint(number); // the default rounding mode rounds halves to even
    // For example, 2.5 rounds to 2 and 3.5 to 4, while 32767.5 rounds to 32768 and overflows.
    // Writing the test as a negation also sends a NaN to Overflow.
    if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max()))
        throw RuntimeException{kErrOverflow};
    return static_cast<int16_t>(rounded);
}

FileRef fileRefOf(const comlite::Variant& value) {
    FileRef ref;
    switch (value.vt()) {
    case comlite::VT_I2:
        ref.index = value.asInt16();
        break;
    case comlite::VT_I4:
        // Any int32 converts to a double exactly, so only the range check can fail: 40000
        // overflows.
        ref.index = toInteger(value.asInt32());
        break;
    case comlite::VT_R8:
        ref.index = toInteger(value.asDouble());
        break;
    case comlite::VT_UI1:
        ref.index = value.asByte();
        break;
    case comlite::VT_BOOL:
        // True gives -1 and false gives 0.
        ref.index = value.asBool() ? -1 : 0;
        break;
    case comlite::VT_BSTR:
        // The text is kept even when it reads as a number, so "3" gives both index 3 and text "3".
        ref.text = value.asString();
        if (const auto number = numberIn(ref.text))
            ref.index = toInteger(*number);
        break;
    // An empty argument leaves both the index and the text unset.
    case comlite::VT_EMPTY:
        break; // the empty name
    default:
        throw RuntimeException{kErrTypeMismatch};
    }
    return ref;
}

} // namespace duplixor::detail
