/*
 * Parses an AVI held in memory into decoded frames. readAviFile reads the whole file and hands it
 * to readAvi. readAvi walks the top-level RIFF chunks with Chunks, gives the first hdrl list to
 * readHeaders and the first movi list to readFrames. readHeaders fills a Format from the first
 * video stream. readFrames decodes each chunk of that stream through decodeRle8 or decodeRgb into
 * QImages, using one indices buffer shared by all frames, so RLE8 frames draw over the previous
 * frame's pixels.
 */
#include "avi/avireader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>

namespace duplixor {

namespace {

// One frame of 4096 by 4096 at 4 bytes a pixel takes exactly the whole 64 MiB decoded budget.
constexpr int kMaxDimension = 4096;
// What the frames of one clip may take in memory, decoded.
constexpr uint64_t kMaxDecodedBytes = 64u << 20;
constexpr uint64_t kMaxFrames = 4096;
// Files larger than this are refused before any byte is read.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// The only compression values readBitmapInfo accepts: uncompressed and RLE8.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;

// Packs four characters little-endian, the order chunk ids have in the file, so fourcc("RIFF")
// equals le32 of the bytes R, I, F, F.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

using Bytes = std::span<const uint8_t>;

// The span is indexed without checks, so callers first make sure the bytes at `at` exist.
uint16_t le16(Bytes b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t le32(Bytes b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct Chunk {
    uint32_t id = 0;
    Bytes data;
    // For a LIST: its list type, and the chunks it holds.
    uint32_t listType() const { return data.size() >= 4 ? le32(data, 0) : 0; }
    Bytes listBody() const { return data.size() >= 4 ? data.subspan(4) : Bytes(); }
};

// Walks the chunks of one level. A chunk that claims more bytes than there are stops the walk as malformed.
class Chunks {
public:
    explicit Chunks(Bytes level) : rest_(level) {}

    // Each chunk is a 4-byte id, a 4-byte size and that many bytes. With fewer than 8 bytes left
    // the walk ends, and it is malformed only if some stray bytes remain.
    bool next(Chunk& chunk) {
        if (rest_.size() < 8) {
            malformed_ = !rest_.empty();
            return false;
        }
        const uint32_t size = le32(rest_, 4);
        // Compared against rest_.size() - 8 rather than adding 8 to size, so a size near 4 GiB
        // cannot wrap around.
        if (size > rest_.size() - 8) {
            malformed_ = true;
            return false;
        }
        // The chunk's data is a view into the caller's buffer. A size of 5 advances 8 + 5 + 1 = 14
        // bytes, or up to the end if only 13 remain.
        chunk = Chunk{le32(rest_, 0), rest_.subspan(8, size)};
        // Chunks are padded to an even size; the last one may lack its pad byte.
        rest_ = rest_.subspan(std::min<size_t>(rest_.size(), 8 + size + (size & 1)));
        return true;
    }
    bool malformed() const { return malformed_; }

private:
    Bytes rest_;
    bool malformed_ = false;
};

// The video stream's format.
struct Format {
    int width = 0;
    int height = 0;
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    std::array<QRgb, 256> palette{};
    int64_t microsPerFrame = 0;
    uint16_t streamTag = 0; // the two digits that begin its chunk ids
};

// Reads a bitmap info header: width at 4, height at 8, bit count at 14, compression at 16 and
// colours used at 32. The palette starts after headerSize bytes, not at a fixed 40.
bool readBitmapInfo(Bytes strf, Format& format) {
    if (strf.size() < 40)
        return false;
    const uint32_t headerSize = le32(strf, 0);
    const auto width = static_cast<int32_t>(le32(strf, 4));
    const auto height = static_cast<int32_t>(le32(strf, 8));
    format.bitCount = le16(strf, 14);
    format.compression = le32(strf, 16);
    const uint32_t colorsUsed = le32(strf, 32);
    // Zero height is refused. A negative height marks top-down rows, and its magnitude must also
    // stay within kMaxDimension.
    if (headerSize < 40 || headerSize > strf.size() || width < 1 || width > kMaxDimension || height == 0 ||
        height < -kMaxDimension || height > kMaxDimension)
        return false;
    format.width = width;
    format.height = height < 0 ? -height : height;
    format.topDown = height < 0;
    const bool rgb =
        format.compression == kBiRgb && (format.bitCount == 8 || format.bitCount == 24 || format.bitCount == 32);
    // RLE8 is accepted only bottom-up, since decodeRle8 always fills rows from the bottom.
    const bool rle8 = format.compression == kBiRle8 && format.bitCount == 8 && !format.topDown;
    if (!rgb && !rle8)
        return false;
    if (format.bitCount != 8)
        return true;
    // Zero colours used means 256. Entries are four bytes each, blue first, so 16 colours after a
    // 40-byte header need 104 bytes. Palette entries past `colors` stay zero.
    const uint32_t colors = colorsUsed == 0 ? 256 : colorsUsed;
    if (colors > 256 || headerSize + uint64_t{colors} * 4 > strf.size())
        return false;
    for (uint32_t i = 0; i < colors; ++i) {
        const size_t at = headerSize + i * 4;
        format.palette[i] = qRgb(strf[at + 2], strf[at + 1], strf[at]);
    }
    return true;
}

// The first video stream of the header list, and the frame rate.
bool readHeaders(Bytes hdrl, Format& format) {
    // A positive duration from avih replaces the one derived from the stream header.
    int64_t mainMicros = 0;
    int streamIndex = 0;
    bool found = false;
    Chunks chunks(hdrl);
    for (Chunk c; chunks.next(c);) {
        if (c.id == fourcc("avih") && c.data.size() >= 56) {
            mainMicros = le32(c.data, 0);
        } else if (c.id == fourcc("LIST") && c.listType() == fourcc("strl")) {
            Bytes strh, strf;
            Chunks stream(c.listBody());
            for (Chunk s; stream.next(s);) {
                if (s.id == fourcc("strh"))
                    strh = s.data;
                else if (s.id == fourcc("strf"))
                    strf = s.data;
            }
            // Only the first video stream is used. A strl list that is malformed or has a short
            // strh is skipped, but it still counts toward streamIndex.
            if (!found && !stream.malformed() && strh.size() >= 28 && le32(strh, 0) == fourcc("vids")) {
                // Chunk ids carry the stream index as two decimal digits, so a stream past 99
                // cannot be named.
                if (streamIndex > 99 || !readBitmapInfo(strf, format))
                    return false;
                const uint32_t scale = le32(strh, 20);
                const uint32_t rate = le32(strh, 24);
                // Frames last scale/rate seconds: scale 1 and rate 25 give 40000 microseconds.
                format.microsPerFrame = rate == 0 ? 0 : int64_t{scale} * 1000000 / rate;
                // Index 3 gives the characters '0' and '3', which isFrameChunk compares with the
                // low two bytes of ids such as 03dc.
                format.streamTag = uint16_t('0' + streamIndex / 10) | uint16_t('0' + streamIndex % 10) << 8;
                found = true;
            }
            ++streamIndex;
        }
    }
    if (mainMicros > 0)
        format.microsPerFrame = mainMicros;
    // Fails without a video stream, on a malformed header list, or when neither header gives a
    // positive duration.
    return found && !chunks.malformed() && format.microsPerFrame > 0;
}

// Decodes RLE8 data onto the indices of the previous frame (bottom row first). Drawing outside the frame
// is clipped; data that ends early ends the frame.
void decodeRle8(Bytes data, const Format& format, std::vector<uint8_t>& indices) {
    // Codes are byte pairs. A nonzero count repeats the next byte. A zero count followed by 0, 1
    // or 2 ends the line, ends the frame or moves the position. A larger second byte starts that
    // many literal indices.
    const int w = format.width;
    const int h = format.height;
    // Row y, from x on: the next `count` indices (clipped at the right edge); x moves past them.
    auto put = [&](int& x, int y, const uint8_t* source, int count, bool repeat) {
        const int end = std::min(x + count, w);
        // y counts rows from the bottom while indices stores rows top first: with h 48, y 0 is row
        // 47.
        uint8_t* row = indices.data() + size_t(h - 1 - y) * size_t(w);
        for (int i = 0; x < end; ++x, ++i)
            row[x] = repeat ? source[0] : source[i];
        x = end;
    };
    int x = 0;
    int y = 0;
    size_t at = 0;
    while (at + 2 <= data.size() && y < h) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // &data[at - 1] points at `value`, the byte the run repeats.
            put(x, y, &data[at - 1], count, true);
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of frame
            return;
        } else if (value == 2) { // move right and up
            if (at + 2 > data.size())
                return;
            // The move right is clipped at w, and a move up past h ends the loop.
            x = std::min(x + data[at], w);
            y += data[at + 1];
            at += 2;
        } else { // `value` indices as they are, padded to an even count
            const size_t run = value;
            if (at + run > data.size())
                return;
            put(x, y, &data[at], value, false);
            // Literal runs are padded to an even length: 3 indices take 4 bytes.
            at += run + (run & 1);
        }
    }
}

// When QImage cannot allocate, the null image is returned, and addFrame treats it as a failure.
QImage fromIndices(const std::vector<uint8_t>& indices, const Format& format) {
    QImage image(format.width, format.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < format.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* src = indices.data() + size_t(y) * size_t(format.width);
        for (int x = 0; x < format.width; ++x)
            row[x] = format.palette[src[x]];
    }
    return image;
}

// An uncompressed frame: rows padded to four bytes, bottom row first unless the height was negative.
QImage decodeRgb(Bytes data, const Format& format, std::vector<uint8_t>& indices) {
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes, of
    // which 30 are used.
    const size_t stride = (size_t(format.width) * format.bitCount + 31) / 32 * 4;
    if (data.size() < stride * size_t(format.height))
        return {};
    auto sourceRow = [&](int y) { return data.data() + stride * size_t(format.topDown ? y : format.height - 1 - y); };
    if (format.bitCount == 8) {
        // 8-bit rows are copied into indices top row first, so fromIndices can map them through
        // the palette.
        for (int y = 0; y < format.height; ++y)
            std::copy_n(sourceRow(y), format.width, indices.begin() + ptrdiff_t(y) * format.width);
        return fromIndices(indices, format);
    }
    QImage image(format.width, format.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Pixels are stored blue, green, red, and at 32 bits the fourth byte is skipped.
    const int bytesPerPixel = format.bitCount / 8;
    for (int y = 0; y < format.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* src = sourceRow(y);
        for (int x = 0; x < format.width; ++x, src += bytesPerPixel)
            row[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

bool isFrameChunk(uint32_t id, const Format& format) {
    // In an id, the low two bytes are the stream digits and the high two are db or dc.
    return (id & 0xFFFF) == format.streamTag && ((id >> 16) == ('d' | 'b' << 8) || (id >> 16) == ('d' | 'c' << 8));
}

// Decodes the frames of the movie list (and of the record lists inside it) into the clip.
bool readFrames(Bytes movi, const Format& format, AviClip& clip) {
    // indices starts all zero and is kept across frames, so pixels that an RLE8 frame skips keep
    // the previous frame's indices.
    std::vector<uint8_t> indices(size_t(format.width) * size_t(format.height), 0);
    const uint64_t frameBytes = uint64_t(format.width) * uint64_t(format.height) * 4;
    auto addFrame = [&](Bytes data) {
        // The limits are checked before decoding. For example, 100 by 100 frames count 40000 bytes
        // each, so at most 1677 fit in 64 MiB.
        if (clip.frames.size() + 1 > kMaxFrames || (clip.frames.size() + 1) * frameBytes > kMaxDecodedBytes)
            return false;
        if (data.empty()) { // an empty frame repeats the one before
            // An empty chunk that comes before any decoded frame adds nothing and still counts as
            // success.
            if (!clip.frames.empty())
                clip.frames.push_back(clip.frames.back());
            return true;
        }
        if (format.compression == kBiRle8) {
            decodeRle8(data, format, indices);
            clip.frames.push_back(fromIndices(indices, format));
        } else {
            clip.frames.push_back(decodeRgb(data, format, indices));
        }
        return !clip.frames.back().isNull();
    };
    Chunks chunks(movi);
    for (Chunk c; chunks.next(c);) {
        // Frames may sit directly in movi or one level down inside rec lists. Other chunks are
        // passed over.
        if (c.id == fourcc("LIST") && c.listType() == fourcc("rec ")) {
            Chunks record(c.listBody());
            for (Chunk r; record.next(r);) {
                if (isFrameChunk(r.id, format) && !addFrame(r.data))
                    return false;
            }
            if (record.malformed())
                return false;
        } else if (isFrameChunk(c.id, format) && !addFrame(c.data)) {
            return false;
        }
    }
    // A missing movi gives an empty span and no chunks, so it fails here too, because no frames
    // were decoded.
    return !chunks.malformed() && !clip.frames.empty();
}

} // namespace

// The RIFF size counts from the form type on, so the chunks start at offset 12 and span riffSize -
// 4 bytes. Bytes past that are ignored.
std::optional<AviClip> readAvi(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || le32(bytes, 0) != fourcc("RIFF") || le32(bytes, 8) != fourcc("AVI "))
        return std::nullopt;
    const uint32_t riffSize = le32(bytes, 4);
    if (riffSize < 4 || riffSize > bytes.size() - 8)
        return std::nullopt;
    Format format;
    bool haveHeaders = false;
    Bytes movi;
    Chunks chunks(bytes.subspan(12, riffSize - 4));
    for (Chunk c; chunks.next(c);) {
        if (c.id != fourcc("LIST"))
            continue;
        if (c.listType() == fourcc("hdrl") && !haveHeaders) {
            if (!readHeaders(c.listBody(), format))
                return std::nullopt;
            haveHeaders = true;
        } else if (c.listType() == fourcc("movi") && movi.empty()) {
            movi = c.listBody();
        }
    }
    AviClip clip;
    if (chunks.malformed() || !haveHeaders || !readFrames(movi, format, clip))
        return std::nullopt;
    clip.width = format.width;
    clip.height = format.height;
    clip.microsPerFrame = format.microsPerFrame;
    return clip;
}

// A filesystem error, a file that is not regular, a size over kMaxFileBytes or a short read each
// give nullopt.
std::optional<AviClip> readAviFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return std::nullopt;
    return readAvi(bytes);
}

} // namespace duplixor
