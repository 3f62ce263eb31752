// The clip reader: the component's own clip, every frame format it plays, RLE8 commands, and files that
// are malformed, truncated, unsupported, oversized or mutated at random.
#include "avi/avireader.h"
#include "avi/aviwriter.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace duplixor;

namespace {

// Colours are opaque ARGB words as QImage::pixel returns them; the 24- and 32-bit frames below
// store each one as blue, green and red bytes.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

// A 3 x 2 clip of two frames: the first red with a blue pixel at the top left, the second green.
AviStream twoFrames(uint16_t bitCount, uint32_t compression, bool topDown = false) {
    // A top-down clip is written with a negative height, yet the reader is expected to report a
    // height of 2 in both cases.
    AviStream s{.width = 3,
                .height = topDown ? -2 : 2,
                .microsPerFrame = 50000,
                .bitCount = bitCount,
                .compression = compression};
    if (bitCount == 8) {
        // Palette entries are 0xRRGGBB, so indices 1, 2 and 3 give the red, green and blue that
        // the checks compare against.
        s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        const std::vector<uint8_t> first = {3, 1, 1, 1, 1, 1}; // top row first
        const std::vector<uint8_t> second(6, 2);
        if (compression == kAviRle8) {
            // Both 8-bit variants are built from the same index rows, so RLE8 and uncompressed
            // must decode to identical pixels.
            s.frames = {encodeRle8(first, 3, 2), encodeRle8(second, 3, 2)};
        } else {
            // Rows of 3 indices padded to 4 bytes, stored bottom row first.
            s.frames = {{1, 1, 1, 0, 3, 1, 1, 0}, {2, 2, 2, 0, 2, 2, 2, 0}};
        }
        return s;
    }
    // Worked stride: 24-bit gives 3 bytes per pixel, so 9 bytes per row rounded up to 12; 32-bit
    // gives 12 bytes, already a multiple of 4.
    const size_t bytesPerPixel = bitCount / 8;
    const size_t stride = (3 * bytesPerPixel + 3) / 4 * 4;
    // The first frame has blue at the top left and red elsewhere; the second is green throughout.
    for (const auto& [topLeft, rest] : {std::pair{kBlue, kRed}, std::pair{kGreen, kGreen}}) {
        std::vector<uint8_t> data(stride * 2, 0);
        for (int y = 0; y < 2; ++y) {
            // A bottom-up clip stores display row y at 1 - y, so the top row is the second row in
            // the data; a top-down clip keeps y.
            const int stored = topDown ? y : 1 - y;
            for (int x = 0; x < 3; ++x) {
                const QRgb c = x == 0 && y == 0 ? topLeft : rest;
                // Only three bytes per pixel are set, so in 32-bit data the fourth byte stays 0,
                // yet the expected colours are opaque.
                uint8_t* p = data.data() + size_t(stored) * stride + size_t(x) * bytesPerPixel;
                p[0] = uint8_t(qBlue(c));
                p[1] = uint8_t(qGreen(c));
                p[2] = uint8_t(qRed(c));
            }
        }
        s.frames.push_back(data);
    }
    return s;
}

// Round-trips a stream through writeAvi, so each test describes its input by fields rather than
// raw bytes.
std::optional<AviClip> read(const AviStream& s) {
    return readAvi(writeAvi(s));
}

// DUPLIX_AVI is the path of the component's own clip; its size, rate, frame count and a few
// sampled pixels pin down how it decodes.
TEST(AviReader, ReadsTheComponentsOwnClip) {
    const auto clip = readAviFile(DUPLIX_AVI);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, 288);
    EXPECT_EQ(clip->height, 48);
    EXPECT_EQ(clip->microsPerFrame, 80000);
    ASSERT_EQ(clip->frames.size(), 16u);
    EXPECT_EQ(clip->frames.front().pixel(0, 0), 0xFFF0F0F0) << "background";
    EXPECT_EQ(clip->frames.front().pixel(38, 17), 0xFFFFFFFF) << "the paper leaves the first folder";
    EXPECT_EQ(clip->frames.back().pixel(38, 17), 0xFFE8B84A) << "and is gone from it at the end";
    EXPECT_EQ(clip->frames.back().pixel(250, 17), 0xFFFFFFFF) << "it reaches the second folder";
}

TEST(AviReader, ReadsTwoFramesInEveryFormat) {
    const struct {
        const char* name;
        AviStream stream;
    } cases[] = {
        {"RLE8", twoFrames(8, kAviRle8)},
        {"8-bit", twoFrames(8, kAviRgb)},
        {"24-bit", twoFrames(24, kAviRgb)},
        {"32-bit", twoFrames(32, kAviRgb)},
        {"24-bit top-down", twoFrames(24, kAviRgb, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = read(c.stream);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->width, 3);
        EXPECT_EQ(clip->height, 2);
        EXPECT_EQ(clip->microsPerFrame, 50000);
        ASSERT_EQ(clip->frames.size(), 2u);
        EXPECT_EQ(clip->frames[0].size(), QSize(3, 2));
        // Pixel (2, 0) checks the order within a row and (0, 1) checks the order of rows, so a
        // reader that flips a bottom-up or top-down frame fails here.
        EXPECT_EQ(clip->frames[0].pixel(0, 0), kBlue);
        EXPECT_EQ(clip->frames[0].pixel(2, 0), kRed);
        EXPECT_EQ(clip->frames[0].pixel(0, 1), kRed);
        EXPECT_EQ(clip->frames[1].pixel(0, 0), kGreen);
    }
}

TEST(AviReader, DecodesEveryRle8Command) {
    // The frames below are raw RLE8 bytes written by hand, so each command can be placed exactly.
    AviStream s{.width = 4, .height = 2, .microsPerFrame = 1000, .palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
    s.frames = {
        // Bottom row: 2 x red, then 3 indices as they are (green, blue, red: one past the edge), padded.
        // Top row: 9 x blue, clipped at the edge. End of frame.
        {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 9, 3, 0, 1},
        // Drawn over the first: move 1 right and 1 up, one green pixel; the rest is kept.
        {0, 2, 1, 1, 1, 2, 0, 1},
        // Data that ends inside a command ends the frame.
        {1, 2, 0},
        // An empty frame repeats the one before.
        {},
    };
    const auto clip = read(s);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frames.size(), 4u);
    // Expected pixels are listed top row first, left to right, as the loop below collects them:
    // the top row is 9 blues clipped to 4, the bottom row is red, red, green, blue.
    const std::vector<QRgb> first = {kBlue, kBlue, kBlue, kBlue, kRed, kRed, kGreen, kBlue};
    // Delta 1 right and 1 up moves from the bottom-left start to x 1 of the top row, where the
    // single green lands; every other pixel is kept from the first frame.
    const std::vector<QRgb> second = {kBlue, kGreen, kBlue, kBlue, kRed, kRed, kGreen, kBlue};
    // The pair 1, 2 paints bottom x 0 green, then the lone 0 ends the frame; the empty fourth
    // frame must equal this one.
    const std::vector<QRgb> third = {kBlue, kGreen, kBlue, kBlue, kGreen, kRed, kGreen, kBlue};
    for (const auto& [index, expected] :
         {std::pair{0, first}, std::pair{1, second}, std::pair{2, third}, std::pair{3, third}}) {
        SCOPED_TRACE(index);
        std::vector<QRgb> pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back(clip->frames[size_t(index)].pixel(x, y));
        EXPECT_EQ(pixels, expected);
    }
}

TEST(AviReader, RefusesGarbageTruncatedAndUnsupportedFiles) {
    const std::vector<uint8_t> good = writeAvi(twoFrames(8, kAviRle8));
    ASSERT_TRUE(readAvi(good));
    // Every proper prefix of a valid file, including the empty one, must be refused.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(readAvi(std::span(good).first(size))) << "cut at " << size;
    std::vector<uint8_t> garbage(4096);
    // A fixed seed makes the 4096 garbage bytes the same on every run.
    std::mt19937 random(7);
    for (uint8_t& b : garbage)
        b = uint8_t(random());
    EXPECT_FALSE(readAvi(garbage));

    const struct {
        const char* name;
        void (*change)(AviStream&);
    } unsupported[] = {
        {"16-bit", [](AviStream& s) { s.bitCount = 16; }},
        {"another compression", [](AviStream& s) { s.compression = 2; }},
        {"RLE8 of 24-bit", [](AviStream& s) { s.bitCount = 24; }},
        {"top-down RLE8", [](AviStream& s) { s.height = -2; }},
        {"no width", [](AviStream& s) { s.width = 0; }},
        {"too wide", [](AviStream& s) { s.width = 5000; }},
        {"the lowest height", [](AviStream& s) { s.height = INT_MIN; }},
        {"too many colours", [](AviStream& s) { s.palette.resize(257); }},
        {"no rate", [](AviStream& s) { s.microsPerFrame = 0; }},
        {"no frames", [](AviStream& s) { s.frames.clear(); }},
    };
    // Each change is applied to a fresh valid RLE8 clip, so the refusal can only come from that
    // one field.
    for (const auto& c : unsupported) {
        AviStream s = twoFrames(8, kAviRle8);
        c.change(s);
        EXPECT_FALSE(read(s)) << c.name;
    }
    AviStream shortFrame = twoFrames(24, kAviRgb);
    // Dropping the last byte leaves the second frame one byte short of two 12-byte rows.
    shortFrame.frames[1].pop_back();
    EXPECT_FALSE(read(shortFrame)) << "an uncompressed frame shorter than its rows";
}

TEST(AviReader, RefusesClipsThatWouldTakeTooMuchMemory) {
    // Tiny RLE8 frames that would each decode to 4096 x 4096 pixels.
    AviStream s{.width = 4096, .height = 4096, .microsPerFrame = 1000, .palette = {0}};
    s.frames.assign(2, std::vector<uint8_t>{0, 1});
    EXPECT_FALSE(read(s));
    s.frames.resize(1);
    EXPECT_TRUE(read(s)) << "one such frame is within bounds";
    // Very many tiny frames.
    AviStream many{.width = 1, .height = 1, .microsPerFrame = 1000, .palette = {0}};
    // 5000 one-pixel frames hold very little pixel data in total, so they are refused because of
    // how many frames there are.
    many.frames.assign(5000, std::vector<uint8_t>{1, 0});
    EXPECT_FALSE(read(many));
}

TEST(AviReader, ReadsFilesOnlyWhenTheyAreRegularAndReadable) {
    const orvex::test::TempDir tmp;
    const std::filesystem::path folder = tmp.path();
    const std::vector<uint8_t> good = writeAvi(twoFrames(32, kAviRgb));
    const std::filesystem::path file = folder / "clip.avi";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    EXPECT_TRUE(readAviFile(file.string()));
    EXPECT_FALSE(readAviFile((folder / "missing.avi").string()));
    // A directory exists but is not a regular file, so it is refused just like a missing path.
    EXPECT_FALSE(readAviFile(folder.string()));
}

// Mutated clips of every format: whatever the reader makes of them, it stays within the data and
// returns whole frames of the size it reports.
TEST(AviReader, SurvivesMutatedFiles) {
    std::vector<std::vector<uint8_t>> seeds;
    // The seeds cover RLE8, 8-bit, top-down 24-bit and 32-bit, and round modulo 4 cycles through
    // them.
    for (const AviStream& s :
         {twoFrames(8, kAviRle8), twoFrames(8, kAviRgb), twoFrames(24, kAviRgb, true), twoFrames(32, kAviRgb)})
        seeds.push_back(writeAvi(s));
    // A fixed seed makes a failing round reproducible.
    std::mt19937 random(2026);
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes = seeds[size_t(round) % seeds.size()];
        // Each round applies one to four edits; insertions and deletions shift every later byte,
        // which moves chunk boundaries rather than just values.
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] = uint8_t(random());
                break;
            case 1:
                bytes[at] ^= uint8_t(1u << (random() % 8));
                break;
            case 2:
                bytes.insert(bytes.begin() + ptrdiff_t(at), uint8_t(random()));
                break;
            default:
                bytes.erase(bytes.begin() + ptrdiff_t(at));
            }
        }
        const auto clip = readAvi(bytes);
        // A refusal is an acceptable outcome; only a clip the reader does return is checked for
        // whole frames.
        if (!clip)
            continue;
        ASSERT_FALSE(clip->frames.empty());
        for (const QImage& frame : clip->frames)
            ASSERT_EQ(frame.size(), QSize(clip->width, clip->height));
    }
}

} // namespace
