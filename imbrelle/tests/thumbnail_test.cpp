// Thumbnail sizes and thumbnail files.
#include "fixtures.h"
#include "imagesource.h"
#include "thumbnail.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace imbrelle {
namespace {

using test::Fixtures;

// One row of the fit table: the image's size, the box it must fit in, and the size resizeToFit
// must return.
struct FitCase {
    Size image;
    Size box;
    Size expected;
};

// Each expected size keeps the image's proportions and touches the box on one side; the other side
// is truncated, not rounded. An image smaller than the box is enlarged. For 4000x3000 in 160x50,
// fitting the width gives 160x120, which is too tall, so the height 50 decides and the width is
// 4000*50/3000 = 66.67, truncated to 66.
TEST(ResizeToFit, KeepsProportionsAndTruncates) {
    const FitCase cases[] = {
        {{1600, 1200}, {160, 160}, {160, 120}}, {{1200, 1600}, {160, 160}, {120, 160}},
        {{100, 50}, {200, 200}, {200, 100}}, // enlarged until it touches the box
        {{50, 100}, {200, 150}, {75, 150}},     {{800, 600}, {100, 100}, {100, 75}},
        {{1000, 333}, {100, 100}, {100, 33}},                                    // 33.3 truncated
        {{333, 1000}, {100, 100}, {33, 100}},   {{3, 2}, {100, 100}, {100, 66}}, // 66.6 truncated, not rounded
        {{640, 480}, {640, 480}, {640, 480}},                                    // fits exactly
        {{4000, 3000}, {160, 50}, {66, 50}}, // height decides after the width's ratio
    };
    for (const FitCase& c : cases) {
        const Size fitted = resizeToFit(c.image, c.box);
        // The image size is streamed into the failure message so that a failing row names itself.
        EXPECT_EQ(fitted.width, c.expected.width) << c.image.width << "x" << c.image.height;
        EXPECT_EQ(fitted.height, c.expected.height) << c.image.width << "x" << c.image.height;
    }
}

TEST(SaveThumbnail, ScalesSmoothlyToExactlyTheSizeAsked) {
    Fixtures fixtures;
    // One-pixel columns, black on even x and white on odd x, so any ten neighbouring columns
    // average to mid-gray.
    QImage stripes(100, 60, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const std::string file = fixtures.path("thumb.png");
    // No property items and a size of 10x7, which is not the 100x60 image's proportion (that would
    // be 10x6); the saved size shows that the size asked is used as given rather than fitted.
    ASSERT_EQ(saveThumbnail(stripes, {}, {10, 7}, ThumbnailFormat::Png, 75, file), SaveOutcome::Saved);
    const QImage saved(QString::fromStdString(file));
    ASSERT_EQ(saved.size(), QSize(10, 7));
    // Ten source columns fall into each thumbnail column. Blending them gives about 128, while
    // taking a single source pixel would give 0 or 255, far outside the tolerance of 20.
    EXPECT_NEAR(qGray(saved.pixel(5, 3)), 128, 20) << "stripes blend rather than pick one pixel";
}

TEST(SaveThumbnail, CarriesTheItemsBelowTheKeptIdsInJpegAndPngButNoEmbeddedThumbnailTags) {
    Fixtures fixtures;
    std::optional<LoadedImage> source = loadImageFile(fixtures.makeTaggedJpeg("tagged.jpg"));
    ASSERT_TRUE(source);
    // Added after loading, so it is among the items handed to saveThumbnail, and its absence from
    // both files is checked below.
    source->items.push_back({0xA302, kTypeUndefined, {1, 2, 3, 4}}); // CFA pattern: never copied
    // The same source is written once per format, and each file is held to the same expectations.
    for (const auto& [name, format] :
         {std::pair{"thumb.jpg", ThumbnailFormat::Jpeg}, {"thumb.png", ThumbnailFormat::Png}}) {
        const std::string file = fixtures.path(name);
        ASSERT_EQ(saveThumbnail(source->image, source->items, {32, 24}, format, 75, file), SaveOutcome::Saved) << name;
        // Read back as group:tag keys; a tag that was not written is absent from the object.
        const QJsonObject tags = fixtures.readTags(file);
        EXPECT_EQ(tags["IFD0:Make"].toString(), "Acme") << name;
        EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 6) << name;
        EXPECT_EQ(tags["IFD0:OrvexSigned"].toInt(), -5) << name;
        EXPECT_EQ(tags["ExifIFD:UserComment"].toString(), "hello") << name;
        EXPECT_EQ(tags["ExifIFD:StandardOutputSensitivity"].toInt(), 400) << name;
        EXPECT_DOUBLE_EQ(tags["GPS:GPSLatitude"].toDouble(), 48.5) << name;
        EXPECT_FALSE(tags.contains("IFD1:Compression")) << name << ": the source's preview is not carried";
        EXPECT_FALSE(tags.contains("ExifIFD:CFAPattern")) << name;
        const QImage saved(QString::fromStdString(file));
        EXPECT_EQ(saved.size(), QSize(32, 24)) << name;
    }
}

// An XMP packet with the title "x", padded to `size` bytes.
std::vector<uint8_t> xmpPacket(size_t size) {
    const std::string head = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                             "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                             "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>x</rdf:li></rdf:Alt></dc:title>"
                             "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const std::string tail = "<?xpacket end='w'?>";
    // Blanks fill the space between head and tail, so the packet is exactly `size` bytes; `size`
    // must be at least the head and tail together, since the subtraction is unsigned.
    const std::string packet = head + std::string(size - head.size() - tail.size(), ' ') + tail;
    return {packet.begin(), packet.end()};
}

struct MetadataCase {
    std::string name;
    uint32_t id;
    uint16_t type;
    std::vector<uint8_t> value;
    std::optional<QString> pngTitle; // the XMP title each file holds; none: no title in it
    std::optional<QString> jpegTitle;
    std::optional<QString> keyword; // the IPTC keyword both files hold
};

// The XMP packet and IPTC records a TIFF holds in tags are written where a JPEG or a PNG file keeps them; a
// packet larger than a JPEG segment holds is left out of a JPEG, and records that are none are refused.
TEST(SaveThumbnail, WritesXmpAndIptcItemsWhereEachFormatKeepsThem) {
    Fixtures fixtures;
    const QImage image(64, 48, QImage::Format_RGB32);
    // An ordinary text item written with every case, so each file also shows that the other items
    // still arrive.
    const PropertyItem make{0x010F, kTypeText, {'A', 'c', 'm', 'e', 0}};
    // The IPTC record 2:25 (Keywords) "k", as the file holds it and as 32-bit numbers of a big-endian TIFF.
    const std::vector<uint8_t> keywords{0x1C, 0x02, 0x19, 0x00, 0x01, 'k', 0x00, 0x00};
    // Each four-byte group of `keywords` reversed: 1C 02 19 00 becomes 00 19 02 1C, and 01 'k' 00
    // 00 becomes 00 00 'k' 01. Both cases must yield the same keyword.
    const std::vector<uint8_t> swappedKeywords{0x00, 0x19, 0x02, 0x1C, 0x00, 0x00, 'k', 0x01};
    // A JPEG segment's length is a 16-bit number, so the 2048-byte packet fits in one and the
    // 70,000-byte packet does not; that case expects a title in the PNG only.
    const std::vector<MetadataCase> cases = {
        {"XMP", 0x02BC, kTypeByte, xmpPacket(2048), "x", "x", std::nullopt},
        {"XMP too large for a JPEG segment", 0x02BC, kTypeByte, xmpPacket(70'000), "x", std::nullopt, std::nullopt},
        {"IPTC as bytes", 0x83BB, kTypeUndefined, keywords, std::nullopt, std::nullopt, "k"},
        {"IPTC as numbers of a big-endian file", 0x83BB, kTypeLong, swappedKeywords, std::nullopt, std::nullopt, "k"},
    };
    int index = 0;
    for (const auto& c : cases) {
        for (const ThumbnailFormat format : {ThumbnailFormat::Jpeg, ThumbnailFormat::Png}) {
            const bool jpeg = format == ThumbnailFormat::Jpeg;
            const std::string file = fixtures.path("thumb" + std::to_string(index++) + (jpeg ? ".jpg" : ".png"));
            SCOPED_TRACE(c.name + (jpeg ? ", JPEG" : ", PNG"));
            ASSERT_EQ(saveThumbnail(image, {make, {c.id, c.type, c.value}}, {32, 24}, format, 75, file),
                      SaveOutcome::Saved);
            const QJsonObject tags = fixtures.readTags(file);
            EXPECT_EQ(tags["IFD0:Make"].toString(), "Acme");
            const std::optional<QString> title = jpeg ? c.jpegTitle : c.pngTitle;
            // Checked apart from the value, since toString on a missing key also gives an empty
            // text.
            EXPECT_EQ(tags.contains("XMP-dc:Title"), title.has_value());
            EXPECT_EQ(tags["XMP-dc:Title"].toString(), title.value_or(""));
            EXPECT_EQ(tags["IPTC:Keywords"].toString(), c.keyword.value_or(""));
        }
    }

    const std::string target = fixtures.makeImage("existing.jpg", 8, 8);
    const std::vector<uint8_t> before = fixtures.readBytes(target);
    // The bytes 1, 2, 3, 4 do not start with the 0x1C marker that the IPTC record above begins
    // with, so they are no record.
    const PropertyItems noRecords{make, {0x83BB, kTypeUndefined, {1, 2, 3, 4}}};
    EXPECT_EQ(saveThumbnail(image, noRecords, {32, 24}, ThumbnailFormat::Jpeg, 75, target),
              SaveOutcome::ItemsNotWritten);
    // A refused save must leave the existing target byte for byte as it was.
    EXPECT_EQ(fixtures.readBytes(target), before);
}

TEST(SaveThumbnail, FailuresLeaveNoFileAndAnExistingTargetWhole) {
    Fixtures fixtures;
    const QImage image(64, 48, QImage::Format_RGB32);
    const std::string target = fixtures.makeImage("existing.png", 8, 8, "PNG");
    const std::vector<uint8_t> before = fixtures.readBytes(target);
    // Compared at the end, so that no failed save may leave any entry behind in the folder.
    const int entries = fixtures.entryCount();

    EXPECT_EQ(saveThumbnail(image, {}, {32, 24}, ThumbnailFormat::Png, 75, fixtures.path("missing/thumb.png")),
              SaveOutcome::NotSaved);
    // A zero or negative side, and sides of 1 << 20 (2^40 pixels in all), are refused as NotMade;
    // the check at the end shows the existing target is left untouched.
    EXPECT_EQ(saveThumbnail(image, {}, {0, 24}, ThumbnailFormat::Png, 75, target), SaveOutcome::NotMade);
    EXPECT_EQ(saveThumbnail(image, {}, {32, -1}, ThumbnailFormat::Jpeg, 75, target), SaveOutcome::NotMade);
    EXPECT_EQ(saveThumbnail(image, {}, {1 << 20, 1 << 20}, ThumbnailFormat::Png, 75, target), SaveOutcome::NotMade);
    const PropertyItems unwritable{{0x9A01, 12, {0, 0, 0, 0, 0, 0, 0, 0}}}; // of a type no tag of a file has
    EXPECT_EQ(saveThumbnail(image, unwritable, {32, 24}, ThumbnailFormat::Jpeg, 75, target),
              SaveOutcome::ItemsNotWritten);

    EXPECT_EQ(fixtures.readBytes(target), before);
    EXPECT_EQ(fixtures.entryCount(), entries);
}

} // namespace
} // namespace imbrelle
