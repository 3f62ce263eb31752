// The metadata property items of an image: the model the component reads, edits and writes.
#pragma once

#include "imagebytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imbrelle {

// Item types, as the component's clients know them.
enum ItemType : uint16_t {
    kTypeByte = 1,
    kTypeText = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTypeUndefined = 7,
    kTypeSignedLong = 9,
    kTypeSignedRational = 10,
};

// One tag: its id, its type (1 to 10) and its value bytes, little-endian.
struct PropertyItem {
    uint32_t id = 0;
    uint16_t type = 0;
    std::vector<uint8_t> value;

    friend bool operator==(const PropertyItem&, const PropertyItem&) = default;
};

using PropertyItems = std::vector<PropertyItem>;

// Items with ids from here up are never copied to thumbnails nor removed by RemoveAll.
inline constexpr uint32_t kFirstKeptId = 0xA302;

// The first item with `id`, or null.
const PropertyItem* findItem(const PropertyItems& items, uint32_t id);
// Replaces the items with the new item's id by it, or appends it.
void setItem(PropertyItems& items, PropertyItem item);
void removeItem(PropertyItems& items, uint32_t id);
// Removes every item with an id below kFirstKeptId.
void removeCopiedItems(PropertyItems& items);

// The items a thumbnail file carries: those with ids below kFirstKeptId, less the ones that describe how
// the source file lays out its pixels (sizes, sample encoding, strips, tiles, JPEG data) and the tags of
// its embedded thumbnail, which mean nothing without that thumbnail's data.
PropertyItems thumbnailItems(const PropertyItems& items);

// The items of an encoded image, in the order the image stores them. Damaged or missing
// metadata gives no items; this never throws.
PropertyItems readItems(ImageBytes& encoded);

// Writes `items` into the encoded image (JPEG or PNG) in place of any metadata it has, then
// reads them back. False when an item could not be written exactly as given.
bool writeItems(std::vector<uint8_t>& encoded, const PropertyItems& items);

} // namespace imbrelle
