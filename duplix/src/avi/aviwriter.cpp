/*
 * Builds an AVI in memory in the layout the reader expects: a RIFF of type AVI holding an hdrl
 * list that describes one video stream, then a movi list with one chunk per frame. Writer appends
 * little-endian values and fills in chunk sizes afterwards, so nested chunks must be ended
 * innermost first. encodeRle8 turns a frame of palette indices into RLE8 data for such a stream.
 */
#include "avi/aviwriter.h"

#include <cstdlib>
#include <string_view>

namespace duplixor {

namespace {

class Writer {
public:
    void u16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void tag(std::string_view fourcc) { bytes.insert(bytes.end(), fourcc.begin(), fourcc.end()); }
    void data(std::span<const uint8_t> d) { bytes.insert(bytes.end(), d.begin(), d.end()); }

    // Starts a chunk (or a LIST or RIFF with its type); end() fills in its size and pads it.
    size_t begin(std::string_view id, std::string_view type = {}) {
        tag(id);
        const size_t at = bytes.size();
        u32(0);
        tag(type);
        return at;
    }
    // The size counts from just after the size field to the current end. A chunk begun at 0 with 5
    // data bytes gets size 5 plus a pad byte, and the pad is not counted.
    void end(size_t at) {
        const auto size = uint32_t(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(size >> (8 * i));
        if (size & 1)
            bytes.push_back(0);
    }

    std::vector<uint8_t> bytes;
};

void writeHeaders(Writer& w, const AviStream& s) {
    const size_t hdrl = w.begin("LIST", "hdrl");
    const size_t avih = w.begin("avih");
    // Of these, the reader takes only the first value, the frame duration.
    for (uint32_t v : {s.microsPerFrame, 0u, 0u, 0u, uint32_t(s.frames.size()), 0u, 1u, 0u, uint32_t(s.width),
                       uint32_t(std::abs(int64_t{s.height})), 0u, 0u, 0u, 0u})
        w.u32(v);
    w.end(avih);
    const size_t strl = w.begin("LIST", "strl");
    const size_t strh = w.begin("strh");
    w.tag("vids");
    w.tag(s.compression == kAviRle8 ? "mrle" : "DIB ");
    // Scale microsPerFrame over rate 1000000 yields the duration the reader derives: 80000 over
    // 1000000 is 12.5 frames a second.
    for (uint32_t v : {0u, 0u, 0u, s.microsPerFrame, 1000000u, 0u, uint32_t(s.frames.size()), 0u, 0u, 0u, 0u, 0u})
        w.u32(v);
    w.end(strh);
    const size_t strf = w.begin("strf");
    w.u32(40);
    w.u32(uint32_t(s.width));
    // The height keeps its sign, so a negative value tells the reader the rows are top-down.
    w.u32(uint32_t(s.height));
    w.u16(1);
    w.u16(s.bitCount);
    w.u32(s.compression);
    for (uint32_t v : {0u, 0u, 0u, uint32_t(s.palette.size()), 0u})
        w.u32(v);
    for (uint32_t rgb : s.palette)
        w.u32(rgb & 0xFFFFFF); // blue, green, red, 0
    w.end(strf);
    w.end(strl);
    w.end(hdrl);
}

} // namespace

std::vector<uint8_t> writeAvi(const AviStream& stream) {
    Writer w;
    const size_t riff = w.begin("RIFF", "AVI ");
    writeHeaders(w, stream);
    const size_t movi = w.begin("LIST", "movi");
    for (const auto& frame : stream.frames) {
        // Frames are tagged for stream 00, the tag the reader gives the stream at index 0.
        const size_t chunk = w.begin(stream.compression == kAviRle8 ? "00dc" : "00db");
        w.data(frame);
        w.end(chunk);
    }
    w.end(movi);
    w.end(riff);
    return std::move(w.bytes);
}

std::vector<uint8_t> encodeRle8(std::span<const uint8_t> indices, int width, int height) {
    std::vector<uint8_t> out;
    // Runs are at most 255 long and never cross a row. Each row ends with 0,0, and the top row
    // ends with 0,1. The row 5,5,7 becomes 2,5 then 1,7 then 0,0.
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        const uint8_t* row = indices.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            out.push_back(uint8_t(run));
            out.push_back(row[x]);
            x += run;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0); // end of the frame after the top row, else end of the line
    }
    return out;
}

} // namespace duplixor
