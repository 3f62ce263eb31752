#pragma once
// The copy list: two parallel lists of source and target paths, counted and indexed by 16-bit Integers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comlite {
class Variant;
}

namespace duplixor::detail {

// The most pairs a list holds: its count must fit an Integer.
inline constexpr size_t kMaxFiles = 32767;

using PathList = std::vector<std::string>;

// The entry at `index`; out of range it records error 1 in `procedure` and gives "".
std::string listEntry(const PathList& list, int index, std::string_view procedure);
int16_t countOf(const PathList& list);

// Removes the pair at `index` from both lists; false when `index` is out of range.
bool removeAt(PathList& sources, PathList& targets, int index);
// Records error 7: `ref` could not be found in the list.
void recordRemoveFailure(const std::string& ref);

// What RemoveFile's argument names: an index when it is a number or a text that reads as one, else a
// source path.
struct FileRef {
    std::optional<int> index;
    std::string text;
};
// Throws RuntimeException for a number outside the Integer range (Overflow) or an argument that is
// neither a number nor a text (Type mismatch).
FileRef fileRefOf(const comlite::Variant& value);

// The number a text reads as: decimal, with optional blanks around, sign, fraction and exponent.
std::optional<double> numberIn(std::string_view text);
// A number rounded to an Integer, halves to even; throws RuntimeException (Overflow) outside its range.
int16_t toInteger(double number);

} // namespace duplixor::detail
