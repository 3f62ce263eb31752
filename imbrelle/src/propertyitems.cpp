#include "propertyitems.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

namespace imbrelle {
namespace {

// Where an item lives in an image file. Reading takes the items of the groups below in the
// order exiv2 gives them; writing puts each item back into the group its id names:
//
//   item id                              exiv2 group   tag in the file
//   below 0x00FE                         GPSInfo       the id
//   a thumbnail id of kThumbnailTags     Thumbnail     the IFD1 tag paired with it
//   a tag exiv2 knows in the Exif IFD    Photo         the id
//   any other id up to 0xFFFF            Image         the id
//
// Maker notes, interoperability tags and IFD1 tags without a thumbnail id are left out.
// The sub-IFD pointers (ExifIFD, GpsIFD, ExifInterop) are read as items like any other, but
// their values are file offsets: exiv2 writes them itself, so they are never written or compared.
struct ThumbnailTag {
    uint16_t itemId;
    uint16_t fileTag;
};

constexpr ThumbnailTag kThumbnailTags[] = {
    {0x5020, 0x0100}, {0x5021, 0x0101}, {0x5022, 0x0102}, {0x5023, 0x0103}, {0x5024, 0x0106},
    {0x5025, 0x010E}, {0x5026, 0x010F}, {0x5027, 0x0110}, {0x5028, 0x0111}, {0x5029, 0x0112},
    {0x502A, 0x0115}, {0x502B, 0x0116}, {0x502C, 0x0117}, {0x502D, 0x011A}, {0x502E, 0x011B},
    {0x502F, 0x011C}, {0x5030, 0x0128}, {0x5031, 0x012D}, {0x5032, 0x0131}, {0x5033, 0x0132},
    {0x5034, 0x013B}, {0x5035, 0x013E}, {0x5036, 0x013F}, {0x5037, 0x0211}, {0x5038, 0x0212},
    {0x5039, 0x0213}, {0x503A, 0x0214}, {0x503B, 0x8298},
};

constexpr uint32_t kPointerIds[] = {0x8769, 0x8825, 0xA005};

const char* const kGpsGroup = "GPSInfo";
const char* const kThumbnailGroup = "Thumbnail";
const char* const kExifGroup = "Photo";
const char* const kImageGroup = "Image";

bool isPointer(uint32_t id)
{
    return std::ranges::find(kPointerIds, id) != std::end(kPointerIds);
}

bool knownInExifIfd(uint16_t tag)
{
    for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(kExifGroup); info->tag_ != 0xFFFF; ++info) {
        if (info->tag_ == tag)
            return true;
    }
    return false;
}

// The item id of a tag read from `group`, or nothing when the model leaves that tag out.
std::optional<uint32_t> itemIdOf(const std::string& group, uint16_t tag)
{
    if (group == kImageGroup || group == kExifGroup || group == kGpsGroup)
        return tag;
    if (group == kThumbnailGroup) {
        for (const ThumbnailTag& pair : kThumbnailTags) {
            if (pair.fileTag == tag)
                return pair.itemId;
        }
    }
    return std::nullopt;
}

// The exiv2 key an item is written under, or nothing when no tag of the file can hold it.
std::optional<Exiv2::ExifKey> fileKeyOf(uint32_t id)
{
    if (id > 0xFFFF)
        return std::nullopt;
    const auto tag = static_cast<uint16_t>(id);
    if (tag < 0x00FE)
        return Exiv2::ExifKey(tag, kGpsGroup);
    for (const ThumbnailTag& pair : kThumbnailTags) {
        if (pair.itemId == tag)
            return Exiv2::ExifKey(pair.fileTag, kThumbnailGroup);
    }
    return Exiv2::ExifKey(tag, knownInExifIfd(tag) ? kExifGroup : kImageGroup);
}

std::optional<uint16_t> itemTypeOf(Exiv2::TypeId type)
{
    if (type == Exiv2::tiffIfd)
        return kTypeLong;
    if (type >= Exiv2::unsignedByte && type <= Exiv2::signedRational)
        return static_cast<uint16_t>(type);
    return std::nullopt;
}

PropertyItems itemsOf(Exiv2::Image& image)
{
    image.readMetadata();
    PropertyItems items;
    for (const Exiv2::Exifdatum& datum : image.exifData()) {
        const std::optional<uint32_t> id = itemIdOf(datum.groupName(), datum.tag());
        const std::optional<uint16_t> type = itemTypeOf(datum.typeId());
        if (!id || !type)
            continue;
        PropertyItem item{*id, *type, std::vector<uint8_t>(datum.size())};
        if (!item.value.empty())
            datum.copy(item.value.data(), Exiv2::littleEndian);
        items.push_back(std::move(item));
    }
    return items;
}

// exiv2 parses XMP packets while it reads an image; its XMP toolkit is set up once, before any thread uses it.
void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

template <typename Open>
PropertyItems readItemsWith(Open open)
{
    initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr image = open();
        return image.get() ? itemsOf(*image) : PropertyItems{};
    } catch (const std::exception&) {  // exiv2's errors among them
        return {};
    }
}

bool addItem(Exiv2::ExifData& exif, const PropertyItem& item)
{
    const std::optional<Exiv2::ExifKey> key = fileKeyOf(item.id);
    if (!key || item.type < Exiv2::unsignedByte || item.type > Exiv2::signedRational)
        return false;
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(static_cast<Exiv2::TypeId>(item.type));
    const auto size = static_cast<long>(item.value.size());
    if (value->read(item.value.data(), size, Exiv2::littleEndian) != 0)
        return false;
    exif.add(*key, value.get());
    return true;
}

bool sameValues(const PropertyItems& written, const PropertyItems& reread)
{
    return std::ranges::all_of(written, [&](const PropertyItem& item) {
        return isPointer(item.id) || std::ranges::find(reread, item) != reread.end();
    });
}

}  // namespace

const PropertyItem* findItem(const PropertyItems& items, uint32_t id)
{
    const auto found = std::ranges::find(items, id, &PropertyItem::id);
    return found == items.end() ? nullptr : &*found;
}

void setItem(PropertyItems& items, PropertyItem item)
{
    const auto first = std::ranges::find(items, item.id, &PropertyItem::id);
    if (first == items.end()) {
        items.push_back(std::move(item));
        return;
    }
    const uint32_t id = item.id;
    *first = std::move(item);
    items.erase(std::remove_if(first + 1, items.end(), [id](const PropertyItem& other) { return other.id == id; }),
                items.end());
}

void removeItem(PropertyItems& items, uint32_t id)
{
    std::erase_if(items, [id](const PropertyItem& item) { return item.id == id; });
}

void removeCopiedItems(PropertyItems& items)
{
    std::erase_if(items, [](const PropertyItem& item) { return item.id < kFirstKeptId; });
}

PropertyItems readItems(const std::string& path)
{
    return readItemsWith([&] { return Exiv2::ImageFactory::open(path); });
}

PropertyItems readItems(const std::vector<uint8_t>& encoded)
{
    return readItemsWith([&] {
        return Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
    });
}

bool writeItems(std::vector<uint8_t>& encoded, const PropertyItems& items)
{
    if (items.empty())
        return true;
    initialiseExiv2();
    try {
        Exiv2::ExifData exif;
        for (const PropertyItem& item : items) {
            if (!isPointer(item.id) && !addItem(exif, item))
                return false;
        }
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        std::vector<uint8_t> written(io.size());
        if (io.read(written.data(), static_cast<long>(written.size())) != static_cast<long>(written.size()))
            return false;
        if (!sameValues(items, readItems(written)))
            return false;
        encoded = std::move(written);
        return true;
    } catch (const std::exception&) {  // exiv2's errors among them
        return false;
    }
}

}  // namespace imbrelle
