// Thumbnail sizes, JPEG quality and the failures of the save methods.
#include "fixtures.h"
#include "objectsupport.h"

#include <QImage>

namespace imbrelle {
namespace {

using comlite::S_OK;
using test::Fixtures;
using test::reported;
using test::unloaded;

TEST(ThumbnailSize, FollowsLoadsAndResizeToFit) {
    Fixtures fixtures;
    ImageMetadata object;
    // Starting at -1 shows that the getters wrote 0 when nothing is loaded.
    int32_t width = -1, height = -1;
    EXPECT_EQ(object.ResizeToFit(100, 100), S_OK); // nothing loaded: the size stays
    object.GetWidthThumb(&width);
    object.GetHeightThumb(&height);
    EXPECT_EQ(std::pair(width, height), std::pair(0, 0));

    ASSERT_EQ(object.LoadFile(fixtures.makeImage("wide.png", 64, 48, "PNG")), S_OK);
    // 64x48 fitted into 16x16 scales by 16/64 = 0.25, giving 16x12.
    EXPECT_EQ(object.ResizeToFit(16, 16), S_OK);
    object.GetWidthThumb(&width);
    object.GetHeightThumb(&height);
    EXPECT_EQ(std::pair(width, height), std::pair(16, 12));
    // Destroy leaves the thumbnail size as the last ResizeToFit set it.
    object.Destroy();
    object.GetWidthThumb(&width);
    object.GetHeightThumb(&height);
    EXPECT_EQ(std::pair(width, height), std::pair(16, 12));
}

TEST(SaveThumbnailJpeg, UsesTheQualitySetAnd75OutsideOneToAHundred) {
    Fixtures fixtures;
    const std::string source = fixtures.makeImage("source.png", 320, 240, "PNG");
    // Pairs of the quality set and the quality the saved file must show: 40, 1 and 100 are kept,
    // while 0, 101 and -3 fall back to 75.
    const std::pair<int32_t, int> cases[] = {{40, 40}, {100, 100}, {1, 1}, {0, 75}, {101, 75}, {-3, 75}};
    for (const auto& [set, expected] : cases) {
        // A new object each time, so that a quality set by an earlier case cannot carry over.
        ImageMetadata object;
        ASSERT_EQ(object.LoadFile(source), S_OK);
        EXPECT_EQ(object.SetJpegQuality(set), S_OK);
        const std::string file = fixtures.path("thumb.jpg");
        ASSERT_EQ(object.SaveThumbnailJpeg(160, 120, file), S_OK);
        EXPECT_EQ(fixtures.readTags(file)["File:JPEGQualityEstimate"].toInt(), expected) << set;
        EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(160, 120));
    }
}

TEST(SaveThumbnail, FailuresReportUnloadAndLeaveNoFile) {
    Fixtures fixtures;
    const std::string source = fixtures.makeImage("source.png", 64, 48, "PNG");
    const std::string target = fixtures.path("thumb");
    const std::string missingFolder = fixtures.path("missing/thumb");
    using Save = comlite::HRESULT (ImageMetadata::*)(int32_t, int32_t, const std::string&);
    struct Case {
        const char* name;
        Save save;
        int32_t w;
        int32_t h;
        std::string file;
        // The text the failure must be reported with, as test::reported checks it; it is empty for
        // the two zero-size JPEG cases.
        const char* description;
    };
    const Case cases[] = {
        {"JPEG of height 0", &ImageMetadata::SaveThumbnailJpeg, 32, 0, target, ""},
        {"JPEG of width 0", &ImageMetadata::SaveThumbnailJpeg, 0, 24, target, ""},
        {"JPEG of negative width", &ImageMetadata::SaveThumbnailJpeg, -4, 24, target, "GDI+ error initialization"},
        {"PNG of height 0", &ImageMetadata::SaveThumbnailPNG, 32, 0, target, "GDI+ error initialization"},
        {"PNG too large", &ImageMetadata::SaveThumbnailPNG, 100000, 100000, target, "GDI+ error initialization"},
        {"JPEG in a missing folder", &ImageMetadata::SaveThumbnailJpeg, 32, 24, missingFolder, "Read/Write error"},
        {"PNG in a missing folder", &ImageMetadata::SaveThumbnailPNG, 32, 24, missingFolder, "Read/Write error"},
    };
    const int entries = fixtures.entryCount();
    for (const Case& c : cases) {
        ImageMetadata object;
        ASSERT_EQ(object.LoadFile(source), S_OK);
        // Each failure must be reported, must unload the object and must leave the folder's entry
        // count as it was before any case ran.
        EXPECT_TRUE(reported((object.*c.save)(c.w, c.h, c.file), c.description)) << c.name;
        EXPECT_TRUE(unloaded(object)) << c.name;
        EXPECT_EQ(fixtures.entryCount(), entries) << c.name;
    }
    // An object that never loaded a file reports both saves as failed, and nothing is written.
    ImageMetadata fresh;
    EXPECT_TRUE(reported(fresh.SaveThumbnailPNG(32, 24, target), "GDI+ error initialization"));
    EXPECT_TRUE(reported(fresh.SaveThumbnailJpeg(32, 24, target), "GDI+ error initialization"));
    EXPECT_EQ(fixtures.entryCount(), entries);
}

} // namespace
} // namespace imbrelle
