// Listing, reading, naming, writing and removing metadata items.
#include "fixtures.h"
#include "metadatavalues.h"
#include "objectsupport.h"
#include "stringtable.h"

namespace imbrelle {
namespace {

using comlite::S_OK;
using comlite::SafeArray;
using comlite::Variant;
using test::Fixtures;
using test::reported;
using test::unloaded;

// Builds a VT_VARIANT array in which every slot holds a Variant of type Element, so the component
// sees uint8_t, int16_t or int32_t per slot. Numbers outside Element's range wrap in the
// static_cast.
template <typename Element> Variant variantArray(std::initializer_list<int32_t> numbers) {
    SafeArray array(comlite::VT_VARIANT);
    for (const int32_t number : numbers)
        array.append(Variant(static_cast<Element>(number)));
    return Variant(std::move(array));
}

// Each char becomes one uint8_t slot, embedded NULs included. That is why the caller builds the
// string with an explicit length of 13. The cast keeps bytes above 127 as 128 to 255 rather than
// negative values.
Variant bytes(const std::string& text) {
    SafeArray array(comlite::VT_VARIANT);
    for (const char c : text)
        array.append(Variant(static_cast<uint8_t>(c)));
    return Variant(std::move(array));
}

// One tag's expected answers from GetMetadataType, GetMetadataLength and GetMetadata together.
struct ReadCase {
    int32_t id;
    int32_t type;
    int32_t length;
    Variant value; // VT_EMPTY: nothing written
};

TEST(GetMetadata, GivesEachItemTypeAsItsVariant) {
    Fixtures fixtures;
    ImageMetadata object;
    ASSERT_EQ(object.LoadFile(fixtures.makeTaggedJpeg("tagged.jpg")), S_OK);
    // Length counts elements, with each rational counting as two numbers. One XResolution rational
    // gives 2, and the three GPS latitude rationals give 6. Text counts its terminating NUL, so
    // "Acme" gives 5. An absent tag still answers S_OK, but with type −1, length −1 and the text
    // "null".
    const ReadCase cases[] = {
        {0x0000, 1, 4, variantArray<uint8_t>({2, 2, 0, 0})},         // GPS version
        {0x010F, 2, 5, Variant("Acme")},                             // Make
        {0x0112, 3, 1, Variant(int16_t{6})},                         // Orientation
        {0x8831, 4, 1, Variant(int32_t{400})},                       // standard output sensitivity
        {0x011A, 5, 2, variantArray<int32_t>({72, 1})},              // XResolution
        {0x0002, 5, 6, variantArray<int32_t>({48, 1, 30, 1, 0, 1})}, // GPS latitude
        {0x9286, 7, 13, bytes(std::string("ASCII\0\0\0hello", 13))}, // UserComment
        {0x9A00, 9, 1, Variant()},                                   // signed 32-bit: nothing written
        {0x9201, 10, -1, variantArray<int32_t>({56573, 7102})},      // ShutterSpeedValue
        {0x5023, 3, 1, Variant(int16_t{6})},                         // the preview's compression
        {0x013B, -1, -1, Variant("null")},                           // Artist: not in the image
    };
    // The outputs are fresh on each pass. Every call must return S_OK even for the absent Artist
    // tag, so absence shows only in the values.
    for (const ReadCase& c : cases) {
        int32_t type = 0, length = 0;
        Variant value;
        EXPECT_EQ(object.GetMetadataType(c.id, &type), S_OK);
        EXPECT_EQ(object.GetMetadataLength(c.id, &length), S_OK);
        EXPECT_EQ(object.GetMetadata(c.id, &value), S_OK);
        EXPECT_EQ(type, c.type) << std::hex << c.id;
        EXPECT_EQ(length, c.length) << std::hex << c.id;
        EXPECT_EQ(value, c.value) << std::hex << c.id;
    }
}

// Calls metadataValue directly on hand-built PropertyItems, with no file involved, to reach byte
// counts that a well-formed file would not contain.
TEST(GetMetadata, ReadsMalformedItemsWithinTheirLength) {
    struct Case {
        uint16_t type;
        std::vector<uint8_t> value;
        MetadataValue::Kind kind;
        std::vector<int32_t> numbers;
        std::string text;
    };
    // Text stops at the first NUL, and single bytes above 127 come out as UTF-8. For numbers, only
    // whole values are read. One byte as a short, or two bytes as a long, gives None. Five bytes
    // as shorts give a single Short holding only the first value, while six give a three-element
    // ShortArray. Six rational bytes keep one whole 32-bit number, and four 0xFF bytes read as the
    // signed long −1.
    const std::vector<Case> cases{
        {kTypeText, {'a', 'b', 'c'}, MetadataValue::Kind::Text, {}, "abc"}, // no NUL
        {kTypeText, {}, MetadataValue::Kind::Text, {}, ""},
        {kTypeText, {'x', 0, 'y'}, MetadataValue::Kind::Text, {}, "x"},
        {kTypeText, {0xE9, 0x80}, MetadataValue::Kind::Text, {}, "\xC3\xA9\xE2\x82\xAC"}, // é €
        {kTypeShort, {7}, MetadataValue::Kind::None, {}, ""},                             // half a value
        {kTypeShort, {1, 0, 2, 0, 3}, MetadataValue::Kind::Short, {1}, ""},               // two and a half
        {kTypeShort, {0xFF, 0xFF, 0, 0, 0, 0}, MetadataValue::Kind::ShortArray, {-1, 0, 0}, ""},
        {kTypeLong, {5, 0}, MetadataValue::Kind::None, {}, ""},
        {kTypeLong, {0xFF, 0xFF, 0xFF, 0xFF}, MetadataValue::Kind::Long, {-1}, ""},
        {kTypeRational, {1, 0, 0, 0, 3, 0}, MetadataValue::Kind::LongArray, {1}, ""},
    };
    for (const Case& c : cases) {
        // The message prints type and byte count because several rows share a type.
        const MetadataValue value = metadataValue(PropertyItem{1, c.type, c.value});
        EXPECT_EQ(value.kind, c.kind) << c.type << "/" << c.value.size();
        EXPECT_EQ(value.numbers, c.numbers) << c.type << "/" << c.value.size();
        EXPECT_EQ(value.text, c.text);
    }
}

TEST(GetMetadataName, NamesTheTagsInAscendingOrder) {
    // There are 214 names, and tag ids must rise strictly from each string id to the next.
    // Starting at kIdsFirstTagName + 1 and comparing each with its predecessor gives 213
    // comparisons, so no tag id can appear twice.
    ASSERT_EQ(tagNameCount(), 214);
    for (int stringId = kIdsFirstTagName + 1; stringId < kIdsFirstTagName + tagNameCount(); ++stringId)
        EXPECT_LT(tagIdOfName(stringId - 1), tagIdOfName(stringId));

    Fixtures fixtures;
    ImageMetadata object;
    // Names are asked before any file is loaded, because GetMetadataName needs no image. Each name
    // must match both the method's answer and the string table looked up by tag id.
    const std::pair<int32_t, std::string> names[] = {{0x0112, "Orientation"},    {0x0000, "GpsVer"},
                                                     {0xA302, "ExifCfaPattern"}, {0x5010, "JPEGQuality"},
                                                     {0x0320, "ImageTitle"},     {0x829A, "ExifExposureTime"}};
    for (const auto& [id, expected] : names) {
        std::string name;
        EXPECT_EQ(object.GetMetadataName(id, &name), S_OK);
        EXPECT_EQ(name, expected);
        EXPECT_EQ(loadString(*tagNameStringId(static_cast<uint32_t>(id))), expected);
    }
    ASSERT_EQ(object.LoadFile(fixtures.makeTaggedJpeg("tagged.jpg")), S_OK);
    std::string name = "kept";
    // After loading, an id with no name is refused with "No metadata", and the output string keeps
    // its previous content.
    EXPECT_TRUE(reported(object.GetMetadataName(0xA303, &name), "No metadata"));
    EXPECT_EQ(name, "kept");
    // A failed GetMetadataName leaves the object without its loaded image. The reading methods
    // then report the start-up error.
    EXPECT_TRUE(unloaded(object));
}

// What each method reports in each state of the object.
TEST(MetadataGates, EachMethodInEachState) {
    Fixtures fixtures;
    const std::string tagged = fixtures.makeTaggedJpeg("tagged.jpg");
    const std::string plain = fixtures.makeImage("plain.png", 8, 8, "PNG");
    enum State { Fresh, WithItems, WithoutItems, Destroyed };
    // The Destroyed state is reached by loading the tagged file and calling Destroy. The table
    // shows it answering exactly like a fresh object.
    const auto prepare = [&](ImageMetadata& object, State state) {
        if (state != Fresh) {
            ASSERT_EQ(object.LoadFile(state == WithoutItems ? plain : tagged), S_OK);
        }
        if (state == Destroyed)
            object.Destroy();
    };
    using Call = std::function<comlite::HRESULT(ImageMetadata&)>;
    // These outputs are shared by every row's lambda through reference capture. Only the HRESULTs
    // are checked, never these values.
    int32_t value = 0;
    Variant variant;
    std::string text;
    struct Row {
        const char* method;
        Call call;
        // Indexed directly by the State value, so the four entries must stay in the enum's order.
        const char* expected[4]; // Fresh, WithItems, WithoutItems, Destroyed: "" S_OK, else the description
    };
    // GetMetadataList, GetMetadataName and CopyMetadata succeed in every state. Without an image,
    // the readers report the start-up error and the writers report "No metadata". On an image
    // without items, SetMetadata and RemoveAll succeed, but GetMetadata and RemoveMetadata fail
    // because the item is missing.
    const Row rows[] = {
        {"GetMetadataCount",
         [&](ImageMetadata& o) { return o.GetMetadataCount(&value); },
         {"GDI+ error initialization", "", "", "GDI+ error initialization"}},
        {"GetMetadata",
         [&](ImageMetadata& o) { return o.GetMetadata(0x0112, &variant); },
         {"GDI+ error initialization", "", "No metadata", "GDI+ error initialization"}},
        {"GetMetadataType",
         [&](ImageMetadata& o) { return o.GetMetadataType(0x0112, &value); },
         {"GDI+ error initialization", "", "No metadata", "GDI+ error initialization"}},
        {"GetMetadataLength",
         [&](ImageMetadata& o) { return o.GetMetadataLength(0x0112, &value); },
         {"GDI+ error initialization", "", "No metadata", "GDI+ error initialization"}},
        {"GetMetadataList", [&](ImageMetadata& o) { return o.GetMetadataList(&variant); }, {"", "", "", ""}},
        {"GetMetadataName", [&](ImageMetadata& o) { return o.GetMetadataName(0x010F, &text); }, {"", "", "", ""}},
        {"SetMetadata",
         [&](ImageMetadata& o) { return o.SetMetadata(0x010E, Variant("x"), 2, 0); },
         {"No metadata", "", "", "No metadata"}},
        {"RemoveMetadata",
         [&](ImageMetadata& o) { return o.RemoveMetadata(0x010F); },
         {"No metadata", "", "No metadata", "No metadata"}},
        {"RemoveAll", [&](ImageMetadata& o) { return o.RemoveAll(); }, {"No metadata", "", "", "No metadata"}},
        {"CopyMetadata", [&](ImageMetadata& o) { return o.CopyMetadata(1); }, {"", "", "", ""}},
    };
    for (const Row& row : rows) {
        for (const State state : {Fresh, WithItems, WithoutItems, Destroyed}) {
            // A new object for every cell, since a failing call can drop the loaded image and
            // would otherwise change the next cell's state.
            ImageMetadata object;
            prepare(object, state);
            const std::string expected = row.expected[state];
            const comlite::HRESULT hr = row.call(object);
            if (expected.empty())
                EXPECT_EQ(hr, S_OK) << row.method << " in state " << state;
            else
                EXPECT_TRUE(reported(hr, expected)) << row.method << " in state " << state;
        }
    }
}

// type and length are the arguments given to SetMetadata. The read fields are what a fresh object
// reports after loading the saved thumbnail.
struct SetCase {
    const char* name;
    int32_t id;
    Variant metadata;
    int32_t type;
    int32_t length;
    enum { Set, NothingSet, Refused } outcome;
    int32_t readType; // what the saved thumbnail gives back
    int32_t readLength;
    Variant readValue;
};

// Sets one item on a plain image, saves a PNG thumbnail and reads the thumbnail back.
TEST(SetMetadata, EachRowOfTheTableRoundTripsThroughAThumbnail) {
    Fixtures fixtures;
    const std::string plain = fixtures.makeImage("plain.png", 16, 12, "PNG");
    // Typed arrays (VT_R8, VT_I4, VT_I2, VT_UI1), unlike the VT_VARIANT arrays from variantArray,
    // check that the array's own element type is accepted. 40000 lies beyond the int16 range.
    SafeArray doubles(comlite::VT_R8);
    doubles.append(Variant(1.0));
    doubles.append(Variant(2.0));
    SafeArray longs(comlite::VT_I4);
    longs.append(Variant(int32_t{40000}));
    longs.append(Variant(int32_t{2}));
    SafeArray shorts(comlite::VT_I2);
    shorts.append(Variant(int16_t{-1}));
    SafeArray rawBytes(comlite::VT_UI1);
    rawBytes.append(Variant(uint8_t{65}));
    rawBytes.append(Variant(uint8_t{66}));
    rawBytes.append(Variant(uint8_t{200}));
    // The length argument is ignored for text: 0 and 99 both work, and the read length is the byte
    // count plus the NUL ("abc" gives 4). A character outside the code page becomes '?'. A type-9
    // request is stored as type 4. Two shorts read back as the first alone, while three read back
    // as an array. Rationals need exactly length 2 and two elements. Type 6, or a number passed as
    // text, sets nothing.
    const SetCase cases[] = {
        {"text", 0x010E, Variant("abc"), 2, 0, SetCase::Set, 2, 4, Variant("abc")},
        {"empty text", 0x010E, Variant(""), 2, 99, SetCase::Set, 2, 1, Variant("")},
        {"text outside the code page", 0x010E, Variant("a\xC5\x82"), 2, 0, SetCase::Set, 2, 3, Variant("a?")},
        {"number as text", 0x010E, Variant(int32_t{5}), 2, 0, SetCase::NothingSet, 0, 0, {}},
        {"bytes", 0x0000, variantArray<uint8_t>({2, 2, 0, 0}), 1, 4, SetCase::Set, 1, 4,
         variantArray<uint8_t>({2, 2, 0, 0})},
        {"typed bytes", 0x9286, Variant(rawBytes), 7, 3, SetCase::Set, 7, 3, variantArray<uint8_t>({65, 66, 200})},
        {"bytes, wrong count", 0x0000, variantArray<uint8_t>({2, 2, 0}), 1, 4, SetCase::Refused, 0, 0, {}},
        {"bytes, a single value", 0x0000, Variant(int16_t{0x1234}), 1, 4, SetCase::Refused, 0, 0, {}},
        {"one byte", 0x0000, Variant(int16_t{0x1234}), 1, 1, SetCase::Set, 1, 1, variantArray<uint8_t>({0x34})},
        {"one byte from an array", 0x0000, variantArray<uint8_t>({1}), 1, 1, SetCase::NothingSet, 0, 0, {}},
        {"short", 0x0112, Variant(int16_t{6}), 3, 0, SetCase::Set, 3, 1, Variant(int16_t{6})},
        {"short from a double", 0x0112, Variant(2.5), 3, 0, SetCase::Set, 3, 1, Variant()},
        {"two shorts", 0x0118, variantArray<int16_t>({1, 2}), 3, 2, SetCase::Set, 3, 2, Variant(int16_t{1})},
        {"three shorts", 0x0118, variantArray<int32_t>({1, 2, 3}), 3, 3, SetCase::Set, 3, 3,
         variantArray<int16_t>({1, 2, 3})},
        {"shorts, no length", 0x0118, variantArray<int16_t>({1, 2}), 3, 0, SetCase::Refused, 0, 0, {}},
        {"shorts of doubles", 0x0118, Variant(doubles), 3, 2, SetCase::Refused, 0, 0, {}},
        {"long from a short", 0xA002, Variant(int16_t{-1}), 4, 0, SetCase::Set, 4, 1, Variant(int32_t{-1})},
        {"long asked as signed", 0xA002, Variant(uint8_t{200}), 9, 0, SetCase::Set, 4, 1, Variant(int32_t{200})},
        {"long over 16 bits in a variant", 0xA002, variantArray<int32_t>({70000}), 4, 1, SetCase::Set, 4, 1,
         Variant(int32_t{70000})},
        {"longs over 16 bits", 0xA002, Variant(longs), 4, 2, SetCase::Set, 4, 2, Variant(int32_t{40000})},
        {"long of a short array", 0xA002, Variant(shorts), 4, 1, SetCase::Set, 4, 1, Variant(int32_t{-1})},
        {"longs, no length", 0xA002, Variant(longs), 4, 0, SetCase::Refused, 0, 0, {}},
        {"rational", 0x011A, variantArray<int32_t>({1, 3}), 5, 2, SetCase::Set, 5, 2, variantArray<int32_t>({1, 3})},
        {"rational, long length", 0x011A, variantArray<int32_t>({1, 3}), 5, 3, SetCase::Refused, 0, 0, {}},
        {"rational, one element", 0x011A, variantArray<int32_t>({1}), 5, 2, SetCase::Refused, 0, 0, {}},
        {"rational from a number", 0x011A, Variant(int32_t{1}), 5, 3, SetCase::NothingSet, 0, 0, {}},
        {"another type", 0x010E, Variant("abc"), 6, 0, SetCase::NothingSet, 0, 0, {}},
    };
    for (const SetCase& c : cases) {
        ImageMetadata object;
        ASSERT_EQ(object.LoadFile(plain), S_OK);
        const comlite::HRESULT hr = object.SetMetadata(c.id, c.metadata, c.type, c.length);
        // A refused set reports E_FAIL with an empty description and leaves the object without its
        // image.
        if (c.outcome == SetCase::Refused) {
            EXPECT_TRUE(reported(hr, "")) << c.name;
            EXPECT_TRUE(unloaded(object)) << c.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.name;
        // Every case overwrites the same thumbnail path at the plain image's own 16 × 12 size.
        // Each case starts from a new object, so earlier sets cannot carry over.
        const std::string thumbnail = fixtures.path("thumb.png");
        ASSERT_EQ(object.SaveThumbnailPNG(16, 12, thumbnail), S_OK) << c.name;
        ImageMetadata reread;
        ASSERT_EQ(reread.LoadFile(thumbnail), S_OK) << c.name;
        int32_t count = -1, type = 0, length = 0;
        EXPECT_EQ(reread.GetMetadataCount(&count), S_OK);
        // NothingSet still returns S_OK, but the thumbnail has no items at all, because the plain
        // PNG contributes none of its own.
        if (c.outcome == SetCase::NothingSet) {
            EXPECT_EQ(count, 0) << c.name;
            continue;
        }
        Variant value;
        EXPECT_EQ(reread.GetMetadataType(c.id, &type), S_OK);
        EXPECT_EQ(reread.GetMetadataLength(c.id, &length), S_OK);
        EXPECT_EQ(reread.GetMetadata(c.id, &value), S_OK);
        EXPECT_EQ(type, c.readType) << c.name;
        EXPECT_EQ(length, c.readLength) << c.name;
        EXPECT_EQ(value, c.readValue) << c.name;
    }
}

TEST(SetMetadata, ChangesTheWorkingImageWhileReadingAnswersFromTheImageAsLoaded) {
    Fixtures fixtures;
    ImageMetadata object;
    // CopyMetadata(1) comes before LoadFile so the file's items are carried into the working image
    // that thumbnails are built from.
    ASSERT_EQ(object.CopyMetadata(1), S_OK);
    ASSERT_EQ(object.LoadFile(fixtures.makeTaggedJpeg("tagged.jpg")), S_OK);
    ASSERT_EQ(object.SetMetadata(0x010E, Variant("abc"), 2, 0), S_OK);
    ASSERT_EQ(object.SetMetadata(0x010F, Variant("Other"), 2, 0), S_OK);
    ASSERT_EQ(object.RemoveMetadata(0x0110), S_OK);
    // The reads answer from the image as loaded. ImageDescription was not in the file and still
    // reads "null" after being set, and Make still reads "Acme".
    Variant description, make;
    EXPECT_EQ(object.GetMetadata(0x010E, &description), S_OK);
    EXPECT_EQ(object.GetMetadata(0x010F, &make), S_OK);
    EXPECT_EQ(description, Variant("null"));
    EXPECT_EQ(make, Variant("Acme"));

    const std::string thumbnail = fixtures.path("thumb.png");
    ASSERT_EQ(object.SaveThumbnailPNG(32, 24, thumbnail), S_OK);
    // The thumbnail carries the two sets and the removal, plus the Orientation of 6 left untouched
    // from the source.
    const QJsonObject tags = fixtures.readTags(thumbnail);
    EXPECT_EQ(tags["IFD0:ImageDescription"].toString(), "abc");
    EXPECT_EQ(tags["IFD0:Make"].toString(), "Other");
    EXPECT_FALSE(tags.contains("IFD0:Model"));
    EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 6);

    // RemoveAll clears the working image's items, so the next thumbnail has no Make.
    ASSERT_EQ(object.RemoveAll(), S_OK);
    ASSERT_EQ(object.SaveThumbnailPNG(32, 24, thumbnail), S_OK);
    EXPECT_FALSE(fixtures.readTags(thumbnail).contains("IFD0:Make"));
}

TEST(CopyMetadata, DecidesWhetherTheNextFileLoadKeepsTheWorkingImagesItems) {
    Fixtures fixtures;
    const std::string tagged = fixtures.makeTaggedJpeg("tagged.jpg");
    // Only positive flags keep the items, so 1 and 2 carry Make into the thumbnail while 0 and −1
    // do not. Reading Make works for every flag because reads use the image as loaded.
    for (const int32_t flag : {0, 1, -1, 2}) {
        ImageMetadata object;
        ASSERT_EQ(object.CopyMetadata(flag), S_OK);
        ASSERT_EQ(object.LoadFile(tagged), S_OK);
        Variant make;
        EXPECT_EQ(object.GetMetadata(0x010F, &make), S_OK);
        EXPECT_EQ(make, Variant("Acme"));
        const std::string thumbnail = fixtures.path("thumb.png");
        ASSERT_EQ(object.SaveThumbnailPNG(16, 12, thumbnail), S_OK);
        EXPECT_EQ(fixtures.readTags(thumbnail).contains("IFD0:Make"), flag > 0) << flag;
    }
}

} // namespace
} // namespace imbrelle
