// How item values reach clients and how clients' values become items.
#pragma once

#include "propertyitems.h"

#include <cstdint>
#include <string>
#include <vector>

namespace comlite {
class Variant;
}

namespace imbrelle {

// An item's value as GetMetadata gives it.
struct MetadataValue {
    enum class Kind {
        None,       // nothing is written
        Text,       // `text`
        Short,      // one 16-bit integer, numbers[0]
        Long,       // one 32-bit integer, numbers[0]
        ByteArray,  // `numbers`, each an 8-bit unsigned integer
        ShortArray, // `numbers`, each a 16-bit integer
        LongArray,  // `numbers`, each a 32-bit integer
    };
    Kind kind = Kind::None;
    std::string text;
    std::vector<int32_t> numbers;
};

MetadataValue metadataValue(const PropertyItem& item);
// The item's number of values by its type (a rational counts two), or -1.
int32_t metadataLength(const PropertyItem& item);

// A value a client passes to SetMetadata.
struct MetadataArgument {
    enum class Kind {
        Text,    // `text`; as a number it counts 0
        Scalar,  // numbers[0]: a 16-bit integer sign-extended, a 32-bit integer, a byte; 0 for any other value
        Array,   // `numbers`, each element read by its own type as a scalar is
        Refused, // an array that cannot be taken: its elements are not numbers
    };
    Kind kind = Kind::Scalar;
    std::string text;
    std::vector<int32_t> numbers{0};
};

// A scalar value as a number: a 16-bit integer sign-extended, a 32-bit integer, a byte; 0 for any other value.
int32_t scalarNumber(const comlite::Variant& value);

// What SetMetadata makes of its arguments.
struct BuiltItem {
    enum class Outcome { Set, NothingSet, Refused };
    Outcome outcome = Outcome::NothingSet;
    PropertyItem item;
};

BuiltItem buildItem(int32_t id, const MetadataArgument& argument, int32_t type, int32_t length);

} // namespace imbrelle
