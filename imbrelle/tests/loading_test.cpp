// Loading images from files and URLs, Destroy, the sizes and the error information.
#include "component.h"
#include "fixtures.h"
#include "loopbackserver.h"
#include "objectsupport.h"

#include <QFile>

namespace imbrelle {
namespace {

using comlite::E_FAIL;
using comlite::S_FALSE;
using comlite::S_OK;
using comlite::Variant;
using test::Fixtures;
using test::LoopbackServer;
using test::reported;
using test::unloaded;

// kLoadError is what reported() is expected to find after a failed load, and kInitError after a
// getter is called with no image loaded.
constexpr const char* kLoadError = "Load file error.";
constexpr const char* kInitError = "GDI+ error initialization";

// Converts the array Variant from GetMetadataList into plain ids, reading each element as an
// int32.
std::vector<int32_t> idsOf(const Variant& list) {
    std::vector<int32_t> ids;
    for (const Variant& id : list.asArray().elements())
        ids.push_back(id.asInt32());
    return ids;
}

TEST(ImageMetadataLoad, AFreshObjectHoldsNothing) {
    ImageMetadata object;
    // Seeded with -7 so that the later check of 0 shows GetWidthThumb really wrote the value.
    int32_t value = -7;
    EXPECT_TRUE(reported(object.GetWidth(&value), kInitError));
    EXPECT_TRUE(reported(object.GetHeight(&value), kInitError));
    EXPECT_TRUE(reported(object.GetMetadataCount(&value), kInitError));
    Variant list;
    // Unlike the size and count getters, the list and the thumbnail width answer S_OK on an empty
    // object.
    EXPECT_EQ(object.GetMetadataList(&list), S_OK);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(object.GetWidthThumb(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(object.Destroy(), S_OK);
    // A second Destroy on an object that is already empty still succeeds.
    EXPECT_EQ(object.Destroy(), S_OK);
}

TEST(ImageMetadataLoad, LoadsImagesOfEachFormatWithTheirItems) {
    Fixtures fixtures;
    struct Case {
        std::string file;
        int32_t width;
        int32_t height;
        bool hasItems;
    };
    // Only the exiftool-tagged JPEG has items; Qt writes the PNG and BMP without any.
    const Case cases[] = {
        {fixtures.makeTaggedJpeg("tagged.jpg", 64, 48), 64, 48, true},
        {fixtures.makeImage("plain.png", 30, 20, "PNG"), 30, 20, false},
        {fixtures.makeImage("plain.bmp", 17, 9, "BMP"), 17, 9, false},
    };
    for (const Case& c : cases) {
        ImageMetadata object;
        ASSERT_EQ(object.LoadFile(c.file), S_OK) << c.file;
        int32_t width = 0, height = 0, thumbWidth = 0, thumbHeight = 0, count = -1;
        EXPECT_EQ(object.GetWidth(&width), S_OK);
        EXPECT_EQ(object.GetHeight(&height), S_OK);
        EXPECT_EQ(object.GetWidthThumb(&thumbWidth), S_OK);
        EXPECT_EQ(object.GetHeightThumb(&thumbHeight), S_OK);
        EXPECT_EQ(object.GetMetadataCount(&count), S_OK);
        // The thumbnail sizes are expected to equal the full image size, even for the JPEG that
        // carries a 16 × 12 preview.
        EXPECT_EQ(std::tie(width, height, thumbWidth, thumbHeight), std::tie(c.width, c.height, c.width, c.height));
        Variant list;
        EXPECT_EQ(object.GetMetadataList(&list), S_OK);
        // The list must be an array of VARIANTs, zero-based, and its length must match
        // GetMetadataCount.
        ASSERT_EQ(list.vt(), comlite::VT_ARRAY | comlite::VT_VARIANT) << c.file;
        EXPECT_EQ(list.asArray().lowerBound(), 0);
        EXPECT_EQ(static_cast<int32_t>(list.asArray().size()), count);
        EXPECT_EQ(count > 0, c.hasItems) << c.file;
        EXPECT_EQ(object.Destroy(), S_OK);
        // After Destroy, the same object must report itself unloaded and return an empty list
        // again.
        EXPECT_TRUE(unloaded(object));
        EXPECT_EQ(object.GetMetadataList(&list), S_OK);
        EXPECT_TRUE(list.isEmpty());
    }
}

TEST(ImageMetadataLoad, ListsTheItemsInTheFilesOrder) {
    Fixtures fixtures;
    ImageMetadata object;
    ASSERT_EQ(object.LoadFile(fixtures.makeTaggedJpeg("tagged.jpg")), S_OK);
    Variant list;
    ASSERT_EQ(object.GetMetadataList(&list), S_OK);
    const std::vector<int32_t> ids = idsOf(list);
    const std::vector<int32_t> firstIds(ids.begin(), ids.begin() + 3);
    // The ids are expected in the order they are stored in IFD0.
    EXPECT_EQ(firstIds, (std::vector<int32_t>{0x010F, 0x0110, 0x0112})); // Make, Model, Orientation
    // 0x8769 and 0x8825 are the Exif and GPS directory pointers, 0x9286 is UserComment, 0x0000 and
    // 0x0002 are GPSVersionID and GPSLatitude, and 0x9A00 is the config-defined signed tag.
    for (const int32_t id : {0x8769, 0x9286, 0x8825, 0x0000, 0x0002, 0x9A00})
        EXPECT_NE(std::ranges::find(ids, id), ids.end()) << std::hex << id;
    // Comparing iterators from the same vector compares positions, so UserComment must be listed
    // before GPSLatitude.
    EXPECT_LT(std::ranges::find(ids, 0x9286), std::ranges::find(ids, 0x0002)) << "Exif before GPS, as stored";
}

TEST(ImageMetadataLoad, ReportsFilesThatDoNotDecodeAndUnloads) {
    Fixtures fixtures;
    const std::string jpeg = fixtures.makeTaggedJpeg("tagged.jpg");
    const std::string png = fixtures.makeImage("plain.png", 30, 20, "PNG");
    QFile text(QString::fromStdString(fixtures.path("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    // A missing file, text under a .jpg name, a JPEG cut to 300 bytes, a PNG cut to 40, and
    // path("") (the folder itself followed by a slash).
    const std::string bad[] = {fixtures.path("missing.jpg"), fixtures.path("notes.jpg"),
                               fixtures.truncatedCopy(jpeg, 300), fixtures.truncatedCopy(png, 40), fixtures.path("")};
    for (const std::string& file : bad) {
        ImageMetadata object;
        // A good load comes first, so the check shows that a failed load also drops the image
        // loaded before it.
        ASSERT_EQ(object.LoadFile(jpeg), S_OK);
        EXPECT_TRUE(reported(object.LoadFile(file), kLoadError)) << file;
        EXPECT_TRUE(unloaded(object)) << file;
    }
}

TEST(ImageMetadataLoad, RefusesAnImageOverThePixelCap) {
    Fixtures fixtures;
    // A BMP header for 20000 × 20000 pixels, without the pixels.
    QByteArray header("BM");
    const auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header.append(static_cast<char>(v >> (8 * i)));
    };
    const auto le16 = [&](uint16_t v) {
        header.append(static_cast<char>(v));
        header.append(static_cast<char>(v >> 8));
    };
    // A 14-byte file header (total size 54 + 64, reserved, pixel offset 54), then a 40-byte info
    // header starting with its size, width, height, 1 plane and 24 bits per pixel.
    le32(54 + 64);
    le32(0);
    le32(54);
    le32(40);
    le32(20000);
    le32(20000);
    le16(1);
    le16(24);
    le32(0);
    le32(0);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    // Only 64 bytes of pixel data follow, far fewer than the header claims.
    header.append(64, '\0');
    QFile file(QString::fromStdString(fixtures.path("huge.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    file.close();
    ImageMetadata object;
    EXPECT_TRUE(reported(object.LoadFile(fixtures.path("huge.bmp")), kLoadError));
}

TEST(ImageMetadataLoad, DamagedMetadataLoadsWithoutItems) {
    Fixtures fixtures;
    const std::string file = fixtures.makeTaggedJpeg("tagged.jpg");
    std::vector<uint8_t> bytes = fixtures.readBytes(file);
    // std::end("Exif") - 1 leaves out the literal's terminating zero, so only the four letters are
    // matched.
    const auto exif = std::search(bytes.begin(), bytes.end(), std::begin("Exif"), std::end("Exif") - 1);
    ASSERT_NE(exif, bytes.end());
    // Offset 6 skips "Exif" and its two zero bytes, landing on the TIFF header.
    std::fill(exif + 6, exif + 14, uint8_t{0xEE}); // the TIFF header: byte order and first IFD offset
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    out.close();
    ImageMetadata object;
    // The load still succeeds; the pixels decode, and only the items are lost.
    ASSERT_EQ(object.LoadFile(file), S_OK);
    int32_t count = -1, width = 0;
    EXPECT_EQ(object.GetMetadataCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(object.GetWidth(&width), S_OK);
    EXPECT_EQ(width, 64);
}

TEST(ImageMetadataLoad, LoadsFromUrlsAndReportsWhatCannotBeLoaded) {
    Fixtures fixtures;
    const std::string tagged = fixtures.makeTaggedJpeg("tagged.jpg");
    const std::vector<uint8_t> bytes = fixtures.readBytes(tagged);
    LoopbackServer server;
    // Each Response holds the status, body, redirect location and a hang flag.
    server.route("/photo.jpg", {200, std::string(bytes.begin(), bytes.end()), {}, false});
    server.route("/moved", {301, {}, "/photo.jpg", false});
    server.route("/text", {200, "plain words", {}, false});

    ImageMetadata fromFile;
    ASSERT_EQ(fromFile.LoadFile(tagged), S_OK);
    Variant fileList;
    fromFile.GetMetadataList(&fileList);
    // "/moved" answers 301 pointing at /photo.jpg, so the load must follow the redirect and end
    // with the same list as the file load.
    for (const std::string path : {"/photo.jpg", "/moved"}) {
        ImageMetadata object;
        ASSERT_EQ(object.LoadHTTP(server.url(path)), S_OK) << path;
        Variant list;
        EXPECT_EQ(object.GetMetadataList(&list), S_OK);
        EXPECT_EQ(list, fileList) << path;
        int32_t width = 0;
        EXPECT_EQ(object.GetWidth(&width), S_OK);
        EXPECT_EQ(width, 64);
        const std::string thumbnail = fixtures.path("thumb.png");
        ASSERT_EQ(object.SaveThumbnailPNG(16, 12, thumbnail), S_OK);
        // The thumbnail saved from a URL-loaded image must still carry IFD0 Make, read back
        // through exiftool.
        EXPECT_EQ(fixtures.readTags(thumbnail)["IFD0:Make"].toString(), "Acme") << "a URL load keeps every item";
    }
    // "/missing" has no route, so the server answers 404 "not here"; "/text" answers 200 with a
    // body that is not an image.
    for (const std::string path : {"/missing", "/text"}) {
        ImageMetadata object;
        ASSERT_EQ(object.LoadFile(tagged), S_OK);
        EXPECT_TRUE(reported(object.LoadHTTP(server.url(path)), kLoadError)) << path;
        EXPECT_TRUE(unloaded(object)) << path;
    }
    // The server records each request's User-Agent header in arrival order.
    EXPECT_EQ(server.agents().front(), "Mozilla");
}

TEST(ImageMetadataLoad, AUrlOutsideTheAnsiCodePageChangesNothing) {
    Fixtures fixtures;
    ImageMetadata object;
    ASSERT_EQ(object.LoadFile(fixtures.makeTaggedJpeg("tagged.jpg")), S_OK);
    // S_FALSE with no error info, and the image loaded before is kept.
    EXPECT_EQ(object.LoadHTTP("http://127.0.0.1:1/łódź.jpg"), S_FALSE);
    EXPECT_FALSE(comlite::GetErrorInfo());
    int32_t width = 0;
    EXPECT_EQ(object.GetWidth(&width), S_OK);
    EXPECT_EQ(width, 64);
}

TEST(ImageMetadataObject, AnswersByDispatchIdAndSupportsErrorInfoForItsInterface) {
    Fixtures fixtures;
    ImageMetadataObject object;
    EXPECT_EQ(object.InterfaceSupportsErrorInfo(IID_IImageMetadata), S_OK);
    EXPECT_EQ(object.InterfaceSupportsErrorInfo(comlite::IID_IDispatch), S_FALSE);

    std::vector<Variant> load{Variant(fixtures.makeTaggedJpeg("tagged.jpg"))};
    Variant result;
    // Dispatch id 1 is LoadFile; below, 12 is GetWidth and 9 is GetMetadataName, matching the
    // order checked in the next test.
    ASSERT_EQ(object.Invoke(1, comlite::InvokeKind::Method, load, result), S_OK);
    ASSERT_EQ(object.Invoke(12, comlite::InvokeKind::Method, result), S_OK);
    EXPECT_EQ(result, Variant(int32_t{64}));
    std::vector<Variant> name{Variant(int32_t{0x0112})};
    ASSERT_EQ(object.Invoke(9, comlite::InvokeKind::Method, name, result), S_OK);
    EXPECT_EQ(result, Variant("Orientation"));

    std::vector<Variant> unnamed{Variant(int32_t{0xA303})};
    // An id the object gives no name fails with E_FAIL and sets error info.
    EXPECT_EQ(object.Invoke(9, comlite::InvokeKind::Method, unnamed, result), E_FAIL);
    const std::optional<comlite::ErrorInfo> info = comlite::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "No metadata");
    // There are 21 members, so id 22 is unknown; LoadFile called with no argument fails on the
    // parameter count.
    EXPECT_EQ(object.Invoke(22, comlite::InvokeKind::Method, result), comlite::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object.Invoke(1, comlite::InvokeKind::Method, result), comlite::DISP_E_BADPARAMCOUNT);
}

TEST(ImageMetadataObject, TheTypeLibraryDescribesTheInterfaceInOrder) {
    const comlite::TypeLibrary& library = typeLibrary();
    EXPECT_EQ(library.libid, LIBID_IMBRELLELib);
    EXPECT_EQ(library.helpString, "Imbrelle 1.0 Type Library");
    ASSERT_EQ(library.classes.size(), 1u);
    EXPECT_EQ(library.classes[0].progId, "Imbrelle.ImageMetadata.1");
    EXPECT_EQ(library.classes[0].versionIndependentProgId, "Imbrelle.ImageMetadata");
    EXPECT_EQ(library.classes[0].description, "ImageMetadata Class");
    const comlite::InterfaceInfo* anInterface = library.findInterface(IID_IImageMetadata);
    ASSERT_TRUE(anInterface);
    std::vector<std::string> names;
    for (const comlite::MemberInfo& member : anInterface->members) {
        // Each member's dispatch id must equal its 1-based position in the interface.
        EXPECT_EQ(member.dispid, static_cast<comlite::DISPID>(names.size() + 1));
        names.push_back(member.name);
    }
    // The ids the public header publishes are the type library's.
    using Id = ImageMetadataDispid;
    const std::pair<const char*, comlite::DISPID> published[] = {
        {"LoadFile", Id::LoadFile},
        {"Destroy", Id::Destroy},
        {"GetMetadataList", Id::GetMetadataList},
        {"GetMetadata", Id::GetMetadata},
        {"GetMetadataType", Id::GetMetadataType},
        {"GetMetadataLength", Id::GetMetadataLength},
        {"GetMetadataCount", Id::GetMetadataCount},
        {"LoadHTTP", Id::LoadHTTP},
        {"GetMetadataName", Id::GetMetadataName},
        {"SaveThumbnailPNG", Id::SaveThumbnailPNG},
        {"SaveThumbnailJpeg", Id::SaveThumbnailJpeg},
        {"GetWidth", Id::GetWidth},
        {"GetHeight", Id::GetHeight},
        {"SetMetadata", Id::SetMetadata},
        {"RemoveMetadata", Id::RemoveMetadata},
        {"RemoveAll", Id::RemoveAll},
        {"ResizeToFit", Id::ResizeToFit},
        {"CopyMetadata", Id::CopyMetadata},
        {"GetWidthThumb", Id::GetWidthThumb},
        {"GetHeightThumb", Id::GetHeightThumb},
        {"SetJpegQuality", Id::SetJpegQuality},
    };
    // The published table must cover every member, no more and no fewer.
    ASSERT_EQ(std::size(published), names.size());
    for (const auto& [name, dispid] : published) {
        const comlite::MemberInfo* member = anInterface->member(name, comlite::InvokeKind::Method);
        ASSERT_TRUE(member) << name;
        EXPECT_EQ(member->dispid, dispid) << name;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"LoadFile",        "Destroy",           "GetMetadataList",   "GetMetadata",
                                        "GetMetadataType", "GetMetadataLength", "GetMetadataCount",  "LoadHTTP",
                                        "GetMetadataName", "SaveThumbnailPNG",  "SaveThumbnailJpeg", "GetWidth",
                                        "GetHeight",       "SetMetadata",       "RemoveMetadata",    "RemoveAll",
                                        "ResizeToFit",     "CopyMetadata",      "GetWidthThumb",     "GetHeightThumb",
                                        "SetJpegQuality"}));
}

} // namespace
} // namespace imbrelle
