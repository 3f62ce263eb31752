/*
 * Converts between property items, a type code with little-endian value bytes, and the values
 * clients get from and pass to the metadata calls. metadataValue and metadataLength read an item
 * by its type code. buildItem turns a client's argument, type and length into a new item, or
 * reports that nothing was set or that the argument was refused. Every number is carried as an
 * int32_t and written back at the width of its type.
 */
#include "metadatavalues.h"

#include "ansi.h"

#include <comlite/variant.h>

#include <algorithm>

namespace imbrelle {
namespace {

// The i-th little-endian value of `width` bytes, or 0 past the end of the value.
uint32_t unsignedAt(const std::vector<uint8_t>& value, size_t index, size_t width) {
    uint32_t result = 0;
    const size_t start = index * width;
    // A value past the end counts 0: with 5 bytes, width 2 and index 2, start is 4, and 4 + 2
    // exceeds 5.
    if (start + width > value.size())
        return 0;
    for (size_t byte = 0; byte < width; ++byte)
        result |= uint32_t{value[start + byte]} << (8 * byte);
    return result;
}

std::vector<int32_t> valuesOf(const std::vector<uint8_t>& value, size_t width, bool asSigned16) {
    // Bytes that do not fill a whole width are dropped: 7 bytes at width 2 give 3 numbers.
    std::vector<int32_t> numbers(value.size() / width);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const uint32_t raw = unsignedAt(value, i, width);
        // Only 16-bit values are sign-extended (0xFFFF gives -1); a byte keeps 0 to 255, and a
        // 32-bit value keeps its bits.
        numbers[i] = asSigned16 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
    }
    return numbers;
}

MetadataValue textValue(const std::vector<uint8_t>& value) {
    // The text ends at the first zero byte, or at the end of the value when it has none.
    const auto end = std::find(value.begin(), value.end(), uint8_t{0});
    return {MetadataValue::Kind::Text, fromAnsi(std::string(value.begin(), end)), {}};
}

MetadataValue shortValue(const std::vector<uint8_t>& value) {
    // Three or more shorts come back as an array; one or two give only the first, and a zero first
    // short gives nothing.
    if (value.size() >= 6)
        return {MetadataValue::Kind::ShortArray, {}, valuesOf(value, 2, true)};
    const auto first = static_cast<int16_t>(unsignedAt(value, 0, 2));
    if (first == 0)
        return {};
    return {MetadataValue::Kind::Short, {}, {first}};
}

MetadataValue longValue(const std::vector<uint8_t>& value) {
    const auto first = static_cast<int32_t>(unsignedAt(value, 0, 4));
    if (first == 0)
        return {};
    return {MetadataValue::Kind::Long, {}, {first}};
}

void appendLittleEndian(std::vector<uint8_t>& bytes, int32_t number, size_t width) {
    // Only the low `width` bytes are kept: -2 at width 2 becomes 0xFE, 0xFF, and 300 at width 1
    // becomes 0x2C.
    const auto raw = static_cast<uint32_t>(number);
    for (size_t byte = 0; byte < width; ++byte)
        bytes.push_back(static_cast<uint8_t>(raw >> (8 * byte)));
}

PropertyItem numbersItem(int32_t id, uint16_t type, const std::vector<int32_t>& numbers, size_t width) {
    PropertyItem item{static_cast<uint32_t>(id), type, {}};
    for (const int32_t number : numbers)
        appendLittleEndian(item.value, number, width);
    return item;
}

// Refused arrays count as arrays so that no scalar path takes them; takesElements still rejects
// them.
bool isArray(const MetadataArgument& argument) {
    return argument.kind == MetadataArgument::Kind::Array || argument.kind == MetadataArgument::Kind::Refused;
}

int32_t scalarOf(const MetadataArgument& argument) {
    // Text, arrays and a scalar without numbers all count 0.
    return argument.kind == MetadataArgument::Kind::Scalar && !argument.numbers.empty() ? argument.numbers.front() : 0;
}

// Whether the array's elements can be taken as `count` numbers (any count when `count` is 0).
bool takesElements(const MetadataArgument& argument, size_t count = 0) {
    return argument.kind == MetadataArgument::Kind::Array && (count == 0 || argument.numbers.size() == count);
}

BuiltItem set(PropertyItem item) {
    return {BuiltItem::Outcome::Set, std::move(item)};
}

const BuiltItem kNothingSet{BuiltItem::Outcome::NothingSet, {}};
const BuiltItem kRefused{BuiltItem::Outcome::Refused, {}};

BuiltItem buildBytes(int32_t id, const MetadataArgument& argument, uint16_t type, int32_t length) {
    // A length of one or less takes a scalar as a single byte and sets nothing for an array. A
    // longer length needs an array of exactly that many elements, so length 4 with 3 elements is
    // refused.
    if (length <= 1) {
        if (isArray(argument))
            return kNothingSet;
        return set(numbersItem(id, type, {scalarOf(argument)}, 1));
    }
    if (!takesElements(argument, static_cast<size_t>(length)))
        return kRefused;
    return set(numbersItem(id, type, argument.numbers, 1));
}

BuiltItem buildText(int32_t id, const MetadataArgument& argument) {
    if (argument.kind != MetadataArgument::Kind::Text)
        return kNothingSet;
    // The text is converted to the ANSI code page and given a terminating zero byte.
    const std::string ansi = toAnsiReplacing(argument.text);
    PropertyItem item{static_cast<uint32_t>(id), kTypeText, std::vector<uint8_t>(ansi.begin(), ansi.end())};
    item.value.push_back(0);
    return set(std::move(item));
}

BuiltItem buildIntegers(int32_t id, const MetadataArgument& argument, uint16_t type, int32_t length, size_t width) {
    // A scalar becomes one value whatever the length; an array needs a length of at least 1 and
    // may have any number of elements.
    if (!isArray(argument))
        return set(numbersItem(id, type, {scalarOf(argument)}, width));
    if (length < 1 || !takesElements(argument))
        return kRefused;
    return set(numbersItem(id, type, argument.numbers, width));
}

BuiltItem buildRational(int32_t id, const MetadataArgument& argument, int32_t length) {
    if (!isArray(argument))
        return kNothingSet;
    // Only the first two elements are written, as numerator and denominator of 4 bytes each: {72,
    // 1} gives 8 bytes.
    if (length > 2 || !takesElements(argument) || argument.numbers.size() < 2)
        return kRefused;
    return set(numbersItem(id, kTypeRational, {argument.numbers[0], argument.numbers[1]}, 4));
}

} // namespace

int32_t scalarNumber(const comlite::Variant& value) {
    switch (value.vt()) {
    case comlite::VT_I2:
        return value.asInt16();
    case comlite::VT_I4:
        return value.asInt32();
    case comlite::VT_UI1:
        return value.asByte();
    default:
        return 0;
    }
}

MetadataValue metadataValue(const PropertyItem& item) {
    switch (item.type) {
    case kTypeByte:
    case kTypeUndefined:
        return {MetadataValue::Kind::ByteArray, {}, valuesOf(item.value, 1, false)};
    case kTypeText:
        return textValue(item.value);
    case kTypeShort:
        return shortValue(item.value);
    case kTypeLong:
        return longValue(item.value);
    case kTypeRational:
    case kTypeSignedRational:
        // A rational comes back as its 32-bit numerator and denominator in turn, each taken bit
        // for bit.
        return {MetadataValue::Kind::LongArray, {}, valuesOf(item.value, 4, false)};
    default:
        return {};
    }
}

int32_t metadataLength(const PropertyItem& item) {
    const auto bytes = static_cast<int32_t>(item.value.size());
    switch (item.type) {
    case kTypeByte:
    case kTypeText:
    case kTypeUndefined:
        return bytes;
    case kTypeShort:
        return bytes / 2;
    case kTypeLong:
    case kTypeRational:
    case kTypeSignedLong:
        return bytes / 4;
    default:
        return -1;
    }
}

// Signed longs are built as kTypeLong items, and any type not listed sets nothing.
BuiltItem buildItem(int32_t id, const MetadataArgument& argument, int32_t type, int32_t length) {
    switch (type) {
    case kTypeByte:
    case kTypeUndefined:
        return buildBytes(id, argument, static_cast<uint16_t>(type), length);
    case kTypeText:
        return buildText(id, argument);
    case kTypeShort:
        return buildIntegers(id, argument, kTypeShort, length, 2);
    case kTypeLong:
    case kTypeSignedLong:
        return buildIntegers(id, argument, kTypeLong, length, 4);
    case kTypeRational:
        return buildRational(id, argument, length);
    default:
        return kNothingSet;
    }
}

} // namespace imbrelle
