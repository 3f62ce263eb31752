#include "propertyitems.h"

#include "quiet.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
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
    {0x5020, 0x0100}, {0x5021, 0x0101}, {0x5022, 0x0102}, {0x5023, 0x0103}, {0x5024, 0x0106}, {0x5025, 0x010E},
    {0x5026, 0x010F}, {0x5027, 0x0110}, {0x5028, 0x0111}, {0x5029, 0x0112}, {0x502A, 0x0115}, {0x502B, 0x0116},
    {0x502C, 0x0117}, {0x502D, 0x011A}, {0x502E, 0x011B}, {0x502F, 0x011C}, {0x5030, 0x0128}, {0x5031, 0x012D},
    {0x5032, 0x0131}, {0x5033, 0x0132}, {0x5034, 0x013B}, {0x5035, 0x013E}, {0x5036, 0x013F}, {0x5037, 0x0211},
    {0x5038, 0x0212}, {0x5039, 0x0213}, {0x503A, 0x0214}, {0x503B, 0x8298},
};

constexpr uint32_t kPointerIds[] = {0x8769, 0x8825, 0xA005};

// A TIFF keeps its XMP packet and its IPTC records in tags of its first directory; a JPEG or PNG file keeps
// them in places of their own (an APP1 or APP13 segment, a text chunk), where these items are written.
constexpr uint32_t kXmpPacketId = 0x02BC;
constexpr uint32_t kIptcId = 0x83BB;

// The largest XMP packet one JPEG segment holds: 65,535 bytes less the length field and the namespace
// that names the segment, "http://ns.adobe.com/xap/1.0/" with its terminating zero.
constexpr size_t kMaxJpegXmpPacket = 65'535 - 2 - 29;

// The items that describe how the source file stores its pixels. A thumbnail is encoded anew, so none of
// them holds for it, and PNG and JPEG files have no place for most of them.
constexpr uint32_t kSourceLayoutIds[] = {
    0x0100, 0x0101, 0x0102, 0x0103, 0x0106, // image size, BitsPerSample, Compression, PhotometricInterp
    0x010A, 0x0111, 0x0115, 0x0116, 0x0117, // FillOrder, StripOffsets, SamplesPerPixel, RowsPerStrip, StripBytesCount
    0x011C, 0x0120, 0x0121, 0x013D, 0x0140, // PlanarConfig, FreeOffset, FreeByteCounts, Predictor, ColorMap
    0x0142, 0x0143, 0x0144, 0x0145, 0x014A, // TileWidth, TileLength, TileOffset, TileByteCounts, SubIFDs
    0x0152, 0x0153, 0x015B, 0x0200, 0x0201, // ExtraSamples, SampleFormat, JPEGTables, JPEGProc, JPEGInterFormat
    0x0202, 0x0203, 0x0205, 0x0206, 0x0207, // JPEGInterLength, JPEGRestartInterval, JPEGLosslessPredictors,
    0x0208, 0x0209, 0x0212,                 // JPEGPointTransforms, the JPEG tables, YCbCrSubsampling
};

const char* const kGpsGroup = "GPSInfo";
const char* const kThumbnailGroup = "Thumbnail";
const char* const kExifGroup = "Photo";
const char* const kImageGroup = "Image";

bool isPointer(uint32_t id) {
    return std::ranges::find(kPointerIds, id) != std::end(kPointerIds);
}

bool isThumbnailTag(uint32_t id) {
    return std::ranges::find(kThumbnailTags, id, &ThumbnailTag::itemId) != std::end(kThumbnailTags);
}

bool knownInExifIfd(uint16_t tag) {
    for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(kExifGroup); info->tag_ != 0xFFFF; ++info) {
        if (info->tag_ == tag)
            return true;
    }
    return false;
}

// The item id of a tag read from `group`, or nothing when the model leaves that tag out.
std::optional<uint32_t> itemIdOf(const std::string& group, uint16_t tag) {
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
std::optional<Exiv2::ExifKey> fileKeyOf(uint32_t id) {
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

std::optional<uint16_t> itemTypeOf(Exiv2::TypeId type) {
    if (type == Exiv2::tiffIfd)
        return kTypeLong;
    if (type >= Exiv2::unsignedByte && type <= Exiv2::signedRational)
        return static_cast<uint16_t>(type);
    return std::nullopt;
}

PropertyItems itemsOf(Exiv2::Image& image) {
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
void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// exiv2's view of an image's bytes: read-only, with a position of its own. Reading through it, exiv2 never
// opens the file a second time nor takes its name for a URL.
class BytesIo : public Exiv2::BasicIo {
public:
    explicit BytesIo(ImageBytes& bytes) : bytes_(bytes) {}

    int open() override {
        position_ = 0;
        eof_ = false;
        return 0;
    }
    int close() override { return munmap(); }
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

    Exiv2::DataBuf read(long count) override {
        if (count < 0 || static_cast<size_t>(count) > size())
            throw Exiv2::Error(Exiv2::kerInvalidMalloc);
        Exiv2::DataBuf buffer(count);
        buffer.size_ = read(buffer.pData_, count);
        return buffer;
    }
    long read(Exiv2::byte* buffer, long count) override {
        if (count <= 0)
            return 0;
        const int64_t got = bytes_.readAt(position_, buffer, count);
        if (got < 0) {
            error_ = true;
            return 0;
        }
        position_ += got;
        eof_ = got < count;
        return static_cast<long>(got);
    }
    int getb() override {
        Exiv2::byte byte = 0;
        return read(&byte, 1) == 1 ? byte : EOF;
    }
    int seek(long offset, Position from) override {
        const int64_t base = from == beg ? 0 : from == cur ? position_ : bytes_.size();
        const int64_t target = base + offset;
        if (target < 0 || target > bytes_.size()) {
            eof_ = target > bytes_.size();
            return 1;
        }
        position_ = target;
        eof_ = false;
        return 0;
    }
    Exiv2::byte* mmap(bool isWriteable) override {
        const uint8_t* all = isWriteable ? nullptr : bytes_.map();
        if (!all)
            throw Exiv2::Error(Exiv2::kerCallFailed, path(), "mmap", "");
        return const_cast<Exiv2::byte*>(all); // mapped read-only; exiv2 only reads through it
    }
    int munmap() override {
        bytes_.unmap();
        return 0;
    }
    long tell() const override { return static_cast<long>(position_); }
    size_t size() const override { return static_cast<size_t>(bytes_.size()); }
    bool isopen() const override { return true; }
    int error() const override { return error_ ? 1 : 0; }
    bool eof() const override { return eof_; }
    std::string path() const override { return "image"; }

private:
    ImageBytes& bytes_;
    int64_t position_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

// exiv2 0.27 takes the io of an image it opens as the std::auto_ptr it declares for it, which is named here and
// nowhere else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Exiv2::BasicIo::AutoPtr ioOver(ImageBytes& encoded) {
    return Exiv2::BasicIo::AutoPtr(new BytesIo(encoded));
}
#pragma GCC diagnostic pop

bool addItem(Exiv2::ExifData& exif, const PropertyItem& item) {
    const std::optional<Exiv2::ExifKey> key = fileKeyOf(item.id);
    if (!key || item.type < Exiv2::unsignedByte || item.type > Exiv2::signedRational)
        return false;
    const auto value = Exiv2::Value::create(static_cast<Exiv2::TypeId>(item.type));
    const auto size = static_cast<long>(item.value.size());
    if (value->read(item.value.data(), size, Exiv2::littleEndian) != 0)
        return false;
    exif.add(*key, value.get());
    return true;
}

bool sameValues(const PropertyItems& written, const PropertyItems& reread) {
    return std::ranges::all_of(written, [&](const PropertyItem& item) {
        return isPointer(item.id) || std::ranges::find(reread, item) != reread.end();
    });
}

// The IPTC records of an item: the IPTC-NAA stream as the file holds it. A TIFF may declare the tag as
// 32-bit numbers, which then come in this machine's byte order; a stream starts with a record marker, so
// where it does not, the numbers are turned back into the file's bytes.
std::optional<Exiv2::IptcData> iptcOf(const PropertyItem& item) {
    constexpr uint8_t kMarker = 0x1C;
    std::vector<uint8_t> stream = item.value;
    const bool longs = item.type == kTypeLong || item.type == kTypeSignedLong;
    if (!stream.empty() && stream.front() != kMarker && longs && stream.size() % 4 == 0) {
        for (size_t at = 0; at < stream.size(); at += 4)
            std::reverse(stream.begin() + static_cast<ptrdiff_t>(at), stream.begin() + static_cast<ptrdiff_t>(at) + 4);
    }
    Exiv2::IptcData iptc;
    if (stream.empty() || stream.front() != kMarker ||
        Exiv2::IptcParser::decode(iptc, stream.data(), static_cast<uint32_t>(stream.size())) != 0)
        return std::nullopt;
    return iptc;
}

std::vector<uint8_t> encodedIptc(const Exiv2::IptcData& iptc) {
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(iptc);
    return {encoded.pData_, encoded.pData_ + encoded.size_};
}

// What one write puts into an image: its Exif tags, and the XMP packet and IPTC records where items hold them.
struct Metadata {
    Exiv2::ExifData exif;
    PropertyItems exifItems;
    std::optional<std::string> xmpPacket;
    std::optional<Exiv2::IptcData> iptc;
};

// The metadata of `items` as an image of `imageType` holds it; nothing when an item cannot be written.
std::optional<Metadata> metadataOf(const PropertyItems& items, int imageType) {
    Metadata metadata;
    for (const PropertyItem& item : items) {
        if (isPointer(item.id))
            continue;
        if (item.id == kXmpPacketId) {
            std::string packet(item.value.begin(), item.value.end());
            if (imageType != Exiv2::ImageType::jpeg || packet.size() <= kMaxJpegXmpPacket)
                metadata.xmpPacket = std::move(packet);
            continue; // a packet no JPEG segment holds is left out
        }
        if (item.id == kIptcId) {
            metadata.iptc = iptcOf(item);
            if (!metadata.iptc)
                return std::nullopt;
            continue;
        }
        if (!addItem(metadata.exif, item))
            return std::nullopt;
        metadata.exifItems.push_back(item);
    }
    return metadata;
}

// Whether the image, read again, holds all that was written into it.
bool holds(Exiv2::Image& image, const Metadata& written) {
    if (!sameValues(written.exifItems, itemsOf(image))) // itemsOf reads the image's metadata
        return false;
    image.writeXmpFromPacket(true); // the packet as read, which xmpPacket() would otherwise render anew
    if (written.xmpPacket && image.xmpPacket() != *written.xmpPacket)
        return false;
    return !written.iptc || encodedIptc(image.iptcData()) == encodedIptc(*written.iptc);
}

} // namespace

const PropertyItem* findItem(const PropertyItems& items, uint32_t id) {
    const auto found = std::ranges::find(items, id, &PropertyItem::id);
    return found == items.end() ? nullptr : &*found;
}

void setItem(PropertyItems& items, PropertyItem item) {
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

void removeItem(PropertyItems& items, uint32_t id) {
    std::erase_if(items, [id](const PropertyItem& item) { return item.id == id; });
}

void removeCopiedItems(PropertyItems& items) {
    std::erase_if(items, [](const PropertyItem& item) { return item.id < kFirstKeptId; });
}

PropertyItems thumbnailItems(const PropertyItems& items) {
    PropertyItems kept;
    std::ranges::copy_if(items, std::back_inserter(kept), [](const PropertyItem& item) {
        return item.id < kFirstKeptId && std::ranges::find(kSourceLayoutIds, item.id) == std::end(kSourceLayoutIds) &&
               !isThumbnailTag(item.id);
    });
    return kept;
}

PropertyItems readItems(ImageBytes& encoded) {
    initialiseExiv2();
    const QuietScope quiet;
    try {
        const auto image = Exiv2::ImageFactory::open(ioOver(encoded));
        return image.get() ? itemsOf(*image) : PropertyItems{};
    } catch (const std::exception&) { // exiv2's errors among them
        return {};
    }
}

bool writeItems(std::vector<uint8_t>& encoded, const PropertyItems& items) {
    if (items.empty())
        return true;
    initialiseExiv2();
    const QuietScope quiet;
    try {
        const auto image = Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
        const std::optional<Metadata> metadata = metadataOf(items, image->imageType());
        if (!metadata)
            return false;
        image->setExifData(metadata->exif);
        if (metadata->xmpPacket) {
            image->setXmpPacket(*metadata->xmpPacket);
            image->writeXmpFromPacket(true); // the packet as the source holds it, not exiv2's rendering of it
        }
        if (metadata->iptc)
            image->setIptcData(*metadata->iptc);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        std::vector<uint8_t> written(io.size());
        if (io.read(written.data(), static_cast<long>(written.size())) != static_cast<long>(written.size()))
            return false;
        const auto reread = Exiv2::ImageFactory::open(written.data(), static_cast<long>(written.size()));
        if (!holds(*reread, *metadata))
            return false;
        encoded = std::move(written);
        return true;
    } catch (const std::exception&) { // exiv2's errors among them
        return false;
    }
}

} // namespace imbrelle
