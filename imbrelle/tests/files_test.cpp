// Files as users have them: TIFF sources, names that are not UTF-8, large photos, paths that are not
// regular files (to load from or to save to), image data that ends early or is corrupt, and a standard
// error that the component leaves alone.
#include "fixtures.h"
#include "objectsupport.h"

#include "testing/tempdir.h"

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <QImage>
#include <QImageWriter>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace imbrelle {
namespace {

using comlite::S_OK;
using test::Fixtures;
using test::reported;
using test::unloaded;
using namespace std::chrono_literals;

// The description that every refused LoadFile reports, checked through `reported`.
constexpr const char* kLoadError = "Load file error.";

// What the process writes on its standard error while one lives.
class StandardErrorCapture {
public:
    // stderr is flushed before descriptor 2 is redirected, so text buffered earlier goes to the
    // real standard error; saved_ keeps a duplicate of the old descriptor for restore. Redirecting
    // at the descriptor level also catches writes that libraries make without going through
    // stderr.
    StandardErrorCapture() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        // restore does nothing once saved_ is -1, so calling text() and then the destructor
        // restores only once.
        restore();
        std::fclose(file_);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Restores descriptor 2 first, and restore flushes stderr, so buffered output reaches the
    // file; it then reads the whole file from the start. Anything written after this call goes to
    // the real standard error and is not captured.
    std::string text() {
        restore();
        std::string text;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_))
            text += static_cast<char>(c);
        return text;
    }

private:
    void restore() {
        // A negative saved_ means the descriptor is already restored, or dup failed in the
        // constructor.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_;
};

struct LoadCase {
    std::string name;
    std::string file;
    // An empty QSize marks a case that must fail.
    QSize size; // as loaded; none: refused with "Load file error."
};

TEST(LoadFile, LoadsWholeImagesByTheExactBytesOfTheirNameAndRefusesTheRestAtOnceAndQuietly) {
    Fixtures fixtures;
    const QSize photo(120, 90);
    QImage progressiveImage(photo, QImage::Format_RGB32);
    progressiveImage.fill(qRgb(40, 120, 200));
    QImageWriter progressiveWriter(QString::fromStdString(fixtures.path("progressive.jpg")), "JPEG");
    // Progressive scans give the loader a multi-scan JPEG to decode next to the plain one.
    progressiveWriter.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressiveWriter.write(progressiveImage));
    const std::pair<std::string, std::string> formats[] = {
        {"JPEG", fixtures.makeImage("photo.jpg", photo.width(), photo.height())},
        {"progressive JPEG", fixtures.path("progressive.jpg")},
        {"PNG", fixtures.makeImage("photo.png", photo.width(), photo.height(), "PNG")},
        {"BMP", fixtures.makeImage("photo.bmp", photo.width(), photo.height(), "BMP")},
        {"GIF", fixtures.makeGif("photo.gif", photo.width(), photo.height())},
        {"TIFF", fixtures.makeTaggedTiff("photo.tif", photo.width(), photo.height())},
        {"WebP", fixtures.makeImage("photo.webp", photo.width(), photo.height(), "WEBP")},
    };
    const std::string jpeg = formats[0].second;

    const std::string fifo = fixtures.path("pipe.jpg");
    const std::string fifoWithData = fixtures.path("full pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifoWithData.c_str(), 0600), 0);
    // Opening the FIFO read-write and non-blocking gives it an open writer without waiting for a
    // reader; because this descriptor stays open until the test ends, a reader never sees end of
    // file after the JPEG bytes.
    const int writer = ::open(fifoWithData.c_str(), O_RDWR | O_NONBLOCK); // a writer that never closes
    ASSERT_GE(writer, 0);
    const std::vector<uint8_t> jpegBytes = fixtures.readBytes(jpeg);
    ASSERT_EQ(::write(writer, jpegBytes.data(), jpegBytes.size()), static_cast<ssize_t>(jpegBytes.size()));
    const std::string link = fixtures.path("link.jpg");
    ASSERT_EQ(::symlink(jpeg.c_str(), link.c_str()), 0);
    orvex::test::makeDir(fixtures.path("folder.jpg"));

    // The two Latin-1 names differ in one byte (0xE9 against 0xE8) and hold images of different
    // sizes, so opening the other file would show up as a wrong size.
    std::vector<LoadCase> cases{
        {"Latin-1 name", fixtures.writeBytes("caf\xE9.jpg", jpegBytes), photo},
        {"its Latin-1 twin",
         fixtures.writeBytes("caf\xE8.jpg", fixtures.readBytes(fixtures.makeImage("small.jpg", 60, 45))),
         QSize(60, 45)},
        {"120 megapixels", fixtures.makeGreyJpeg("large.jpg", 12'000, 10'000), QSize(12'000, 10'000)},
        {"over 200 megapixels", fixtures.makeGreyJpeg("over.jpg", 20'000, 10'001), {}},
        {"link to a JPEG", link, photo},
        {"FIFO", fifo, {}},
        {"FIFO with data waiting", fifoWithData, {}},
        {"folder", fixtures.path("folder.jpg"), {}},
        {"device", "/dev/zero", {}},
        {"name with a NUL byte", jpeg + std::string(1, '\0') + ".png", {}},
    };
    for (const auto& [format, file] : formats) {
        // Byte size of each file, used to cut copies at half length and one byte short.
        const auto size = static_cast<int64_t>(fixtures.readBytes(file).size());
        cases.push_back({format, file, photo});
        cases.push_back({format + " cut in half", fixtures.truncatedCopy(file, size / 2, ".half"), {}});
        // TIFF and WebP skip the one-byte-short case because, going by this condition, the last
        // byte of those files need not hold the end of the image data.
        if (format != "TIFF" && format != "WebP") // where the end of the file holds the end of the data
            cases.push_back({format + " without its last byte", fixtures.truncatedCopy(file, size - 1, ".short"), {}});
    }

    // Capture starts only after the fixtures are made, so only output from the loads is checked.
    StandardErrorCapture standardError;
    for (const LoadCase& c : cases) {
        ImageMetadata object;
        const auto start = std::chrono::steady_clock::now();
        const comlite::HRESULT hr = object.LoadFile(c.file);
        const auto took = std::chrono::steady_clock::now() - start;
        // A refused load must report kLoadError, leave the object unloaded and return within a
        // second, which the FIFO cases test above all, since a blocking read would wait on them.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(reported(hr, kLoadError)) << c.name;
            EXPECT_TRUE(unloaded(object)) << c.name;
            EXPECT_LT(took, 1s) << c.name;
            continue;
        }
        EXPECT_EQ(hr, S_OK) << c.name;
        int32_t width = 0, height = 0;
        EXPECT_EQ(object.GetWidth(&width), S_OK);
        EXPECT_EQ(object.GetHeight(&height), S_OK);
        EXPECT_EQ(QSize(width, height), c.size) << c.name;
    }
    // Every case, corrupt and truncated ones included, must leave standard error empty.
    EXPECT_EQ(standardError.text(), "");
    ::close(writer);
}

TEST(SaveThumbnail, CarriesTheSourcesTagsButNotItsLayoutNorItsPreview) {
    Fixtures fixtures;
    using Save = comlite::HRESULT (ImageMetadata::*)(int32_t, int32_t, const std::string&);
    // Member-function pointers let the same checks run against both encoders.
    const std::pair<const char*, Save> savers[] = {{".jpg", &ImageMetadata::SaveThumbnailJpeg},
                                                   {".png", &ImageMetadata::SaveThumbnailPNG}};
    // Both a tagged TIFF and a tagged JPEG are sources; each save uses a fresh object with
    // CopyMetadata(1) set before LoadFile.
    for (const std::string& source : {fixtures.makeTaggedTiff("tagged.tif"), fixtures.makeTaggedJpeg("tagged.jpg")}) {
        for (const auto& [extension, save] : savers) {
            ImageMetadata object;
            ASSERT_EQ(object.CopyMetadata(1), S_OK);
            ASSERT_EQ(object.LoadFile(source), S_OK) << source;
            const std::string thumbnail = source + ".thumb" + extension;
            ASSERT_EQ((object.*save)(32, 24, thumbnail), S_OK) << thumbnail;
            const QJsonObject tags = fixtures.readTags(thumbnail);
            EXPECT_EQ(tags["IFD0:Make"].toString(), "Acme") << thumbnail;
            EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 6) << thumbnail;
            EXPECT_EQ(tags["ExifIFD:UserComment"].toString(), "hello") << thumbnail;
            EXPECT_DOUBLE_EQ(tags["GPS:GPSLatitude"].toDouble(), 48.5) << thumbnail;
            // Tags that describe the source's pixel layout or its IFD1 preview must be absent,
            // because in the thumbnail they would describe the wrong image.
            for (const char* layout :
                 {"IFD0:ImageWidth", "IFD0:BitsPerSample", "IFD0:Compression", "IFD0:PhotometricInterpretation",
                  "IFD0:StripOffsets", "IFD0:RowsPerStrip", "IFD0:StripByteCounts", "IFD0:PlanarConfiguration",
                  "IFD1:Compression", "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength"})
                EXPECT_FALSE(tags.contains(layout)) << thumbnail << ": " << layout;
            // A validation warning that mentions IFD1 or "not allowed" counts as a failure.
            for (const std::string& warning : fixtures.validationWarnings(thumbnail)) {
                EXPECT_EQ(warning.find("IFD1"), std::string::npos) << thumbnail << ": " << warning;
                EXPECT_EQ(warning.find("not allowed"), std::string::npos) << thumbnail << ": " << warning;
            }
        }
    }
}

TEST(SaveThumbnail, SavesUnderTheExactBytesOfItsNameAndThroughALink) {
    Fixtures fixtures;
    ImageMetadata object;
    ASSERT_EQ(object.LoadFile(fixtures.makeImage("source.png", 64, 48, "PNG")), S_OK);
    // The listing before the saves lets the set difference afterwards give exactly the new names;
    // set_difference expects both listings sorted.
    const std::vector<std::string> before = orvex::test::folderListing(fixtures.path(""));
    struct Case {
        std::string name;
        int32_t width;
    };
    // The names are raw bytes: Latin-1 é and è, UTF-8 é, and 0x80 0xFF, which is not valid UTF-8.
    // Each has its own width, so rereading shows which save reached which file, and a name changed
    // in conversion would show up as an unexpected entry.
    const Case cases[] = {{"caf\xE9.png", 16}, {"caf\xE8.png", 20}, {"caf\xC3\xA9.png", 24}, {"\x80\xFF.jpg", 28}};
    for (const Case& c : cases) {
        const std::string file = fixtures.path(c.name);
        const comlite::HRESULT hr = c.name.ends_with(".png") ? object.SaveThumbnailPNG(c.width, 12, file)
                                                             : object.SaveThumbnailJpeg(c.width, 12, file);
        ASSERT_EQ(hr, S_OK) << c.name;
    }
    std::vector<std::string> added;
    std::ranges::set_difference(orvex::test::folderListing(fixtures.path("")), before, std::back_inserter(added));
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    // Sorted so it can be compared with the sorted difference.
    std::ranges::sort(names);
    EXPECT_EQ(added, names);
    // Loads a file into a fresh object and returns the width it reports.
    const auto widthOf = [](const std::string& file) {
        ImageMetadata reread;
        int32_t width = 0;
        EXPECT_EQ(reread.LoadFile(file), S_OK) << file;
        EXPECT_EQ(reread.GetWidth(&width), S_OK) << file;
        return width;
    };
    for (const Case& c : cases)
        EXPECT_EQ(widthOf(fixtures.path(c.name)), c.width) << c.name;

    const std::string link = fixtures.path("link.png");
    // The link target is relative, so it resolves inside the test folder to the Latin-1 file.
    ASSERT_EQ(::symlink("caf\xE9.png", link.c_str()), 0);
    ASSERT_EQ(object.SaveThumbnailPNG(12, 12, link), S_OK);
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    // lstat does not follow the link, so a save that replaced the link with a regular file would
    // fail here.
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "a link is written through, not replaced";
    EXPECT_EQ(widthOf(fixtures.path("caf\xE9.png")), 12);
}

// What stands at a path, not following a link: its type, identity and device number.
std::tuple<mode_t, dev_t, ino_t, dev_t> standingAt(const std::string& path) {
    // When nothing stands at the path, a value-initialized tuple is returned, which differs from
    // what any existing entry gives.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return {};
    // st_rdev is included so that a device swapped for another of the same type is still noticed.
    return {status.st_mode & S_IFMT, status.st_dev, status.st_ino, status.st_rdev};
}

// Neither thumbnail is written over a folder, a FIFO or a device, nor through a link to one: the save
// reports its error, unloads the image, and whatever stands there stays, with no file left beside it.
TEST(SaveThumbnail, RefusesATargetThatIsNotARegularFileAndLeavesIt) {
    Fixtures fixtures;
    const std::string source = fixtures.makeImage("source.png", 64, 48, "PNG");
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make; // false where this process may not make it
    };
    // Making a character device needs privilege, so for an ordinary user this returns false and
    // the case is skipped.
    const auto device = [](const std::string& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; };
    const auto fifo = [](const std::string& at) { return ::mkfifo(at.c_str(), 0600) == 0; };
    const Case cases[] = {
        {"folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0700) == 0; }},
        {"FIFO", fifo},
        {"device like /dev/null", device},
        {"link to a FIFO",
         [&](const std::string& at) {
             // The FIFO is made beside the target with a ".pipe" suffix, and the target becomes a
             // link to it.
             return fifo(at + ".pipe") && ::symlink((at + ".pipe").c_str(), at.c_str()) == 0;
         }},
        {"link to a device",
         [&](const std::string& at) {
             return device(at + ".null") && ::symlink((at + ".null").c_str(), at.c_str()) == 0;
         }},
    };
    using Save = comlite::HRESULT (ImageMetadata::*)(int32_t, int32_t, const std::string&);
    const std::pair<const char*, Save> savers[] = {{"PNG", &ImageMetadata::SaveThumbnailPNG},
                                                   {"JPEG", &ImageMetadata::SaveThumbnailJpeg}};
    // Counts the cases this process could make; the final check expects at least the three that
    // need no privilege.
    int made = 0;
    for (const Case& c : cases) {
        const std::string target = fixtures.path(std::string("target ") + c.name);
        if (!c.make(target))
            continue; // a device needs root
        ++made;
        // Recorded once per case, before both savers, so the second save is compared against the
        // original entry and not only against what the first save left.
        const auto before = standingAt(target);
        const int entries = fixtures.entryCount();
        for (const auto& [format, save] : savers) {
            ImageMetadata object;
            ASSERT_EQ(object.LoadFile(source), S_OK);
            EXPECT_TRUE(reported((object.*save)(16, 12, target), "Read/Write error")) << c.name << ", " << format;
            EXPECT_TRUE(unloaded(object)) << c.name << ", " << format;
            EXPECT_EQ(standingAt(target), before) << c.name << ", " << format;
            // An unchanged entry count shows that the refused save left no temporary or partial
            // file beside the target.
            EXPECT_EQ(fixtures.entryCount(), entries) << c.name << ", " << format;
        }
    }
    EXPECT_GE(made, 3) << "the folder, FIFO and link to a FIFO are made by any user";
}

// A copy of PNG data with one chunk changed: the first chunk of type `type` has its CRC flipped, or its
// first data byte flipped with the CRC made to match.
std::vector<uint8_t> brokenPng(std::vector<uint8_t> png, const std::string& type, bool keepCrcRight) {
    // Reads a big-endian 32-bit value at `at`, the byte order PNG uses for chunk lengths and CRCs.
    const auto be32 = [&](size_t at) {
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    // Chunks start after the 8-byte signature; each holds a 4-byte length, a 4-byte type, `length`
    // data bytes and a 4-byte CRC, so 12 bytes is the least and the next chunk starts at crcAt +
    // 4. Example: IHDR with length 13 at 8 puts its CRC at 29 and the next chunk at 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(at);
        const size_t crcAt = at + 8 + length;
        if (std::string(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8) ==
            type) {
            if (!keepCrcRight) {
                // XOR with 0x5A changes the stored CRC and leaves the data as it was.
                png[crcAt] ^= 0x5A;
                return png;
            }
            png[at + 8] ^= 0xFF;
            // The CRC covers the type and data bytes, from at + 4 over length + 4 bytes; it is
            // written back big-endian, so the chunk passes its checksum and only its contents are
            // wrong.
            const uLong crc = ::crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
            for (int i = 0; i < 4; ++i)
                png[crcAt + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            return png;
        }
        at = crcAt + 4;
    }
    // ADD_FAILURE marks the test failed but carries on, returning the unchanged copy.
    ADD_FAILURE() << "no " << type << " chunk";
    return png;
}

// A PNG whose checksum or compressed data is broken is refused as any damaged image is, and the decoder
// writes nothing on standard error (the process's descriptor 2, whoever writes to it).
TEST(LoadFile, RefusesACorruptPngWithoutAWordOnStandardError) {
    Fixtures fixtures;
    const std::vector<uint8_t> png = fixtures.readBytes(fixtures.makeImage("photo.png", 120, 90, "PNG"));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header checksum", brokenPng(png, "IHDR", false)}, {"data checksum", brokenPng(png, "IDAT", false)},
        {"end checksum", brokenPng(png, "IEND", false)},    {"header values", brokenPng(png, "IHDR", true)},
        {"compressed data", brokenPng(png, "IDAT", true)},
    };
    // Capture starts after every broken copy is built, covering only the loads.
    StandardErrorCapture standardError;
    for (const auto& c : cases) {
        ImageMetadata object;
        EXPECT_TRUE(reported(object.LoadFile(fixtures.writeBytes(std::string("broken ") + c.name + ".png", c.bytes)),
                             kLoadError))
            << c.name;
    }
    ImageMetadata object;
    // The intact original must still load, so each refusal comes from the damage and not from the
    // fixture itself.
    EXPECT_EQ(object.LoadFile(fixtures.writeBytes("whole.png", png)), S_OK);
    EXPECT_EQ(standardError.text(), "");
}

// The library's own diagnostics are dropped; the client's go on to standard error as before.
TEST(QuietLibrary, TheClientsOwnMessagesStillReachStandardError) {
    Fixtures fixtures;
    const std::string png = fixtures.makeImage("photo.png", 64, 48, "PNG");
    // A copy cut to its first 100 bytes, which the load must refuse.
    const std::string cutPng = fixtures.truncatedCopy(png, 100);
    const std::string tiff = fixtures.makeTaggedTiff("photo.tif");
    StandardErrorCapture standardError;
    ImageMetadata object;
    EXPECT_TRUE(reported(object.LoadFile(cutPng), kLoadError));
    EXPECT_EQ(object.LoadFile(tiff), S_OK);
    // One message each goes through Qt, exiv2 and libtiff after the component's loads; each must
    // still appear, and exactly three newlines in all show that none of the library's diagnostics
    // from the cut PNG or the TIFF got through.
    qWarning("client: %s", "a Qt warning");
    Exiv2::LogMsg(Exiv2::LogMsg::warn).os() << "client: an exiv2 warning\n";
    TIFFWarning("client", "%s", "a libtiff warning");
    const std::string text = standardError.text();
    EXPECT_NE(text.find("client: a Qt warning"), std::string::npos) << text;
    EXPECT_NE(text.find("client: an exiv2 warning"), std::string::npos) << text;
    EXPECT_NE(text.find("client: Warning, a libtiff warning"), std::string::npos) << text;
    EXPECT_EQ(std::ranges::count(text, '\n'), 3) << text;
}

} // namespace
} // namespace imbrelle
