// Makes "Duplix.avi", the progress window's animation: a sheet of paper flying from one folder to another.
//
//   make-duplix-avi OUTPUT

#include "avi/aviwriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace {

constexpr int kWidth = 288;
constexpr int kHeight = 48;
constexpr int kFrames = 16;
constexpr uint32_t kMicrosPerFrame = 80000;

// The enum values are indices into kPalette, in the same order.
enum Colour : uint8_t { Background, Folder, FolderEdge, Paper, PaperEdge, Writing };
const std::vector<uint32_t> kPalette = {0xF0F0F0, 0xE8B84A, 0xA87A22, 0xFFFFFF, 0x707070, 0x4A78C8};

class Canvas {
public:
    Canvas() : pixels_(size_t(kWidth) * kHeight, Background) {}

    // Clips the rectangle to the canvas, so shapes partly off an edge are cut rather than wrapped
    // onto other rows.
    void fill(int x, int y, int w, int h, uint8_t colour) {
        for (int row = std::max(y, 0); row < std::min(y + h, kHeight); ++row)
            for (int col = std::max(x, 0); col < std::min(x + w, kWidth); ++col)
                pixels_[size_t(row) * kWidth + size_t(col)] = colour;
    }
    // A filled box with a one-pixel edge.
    void box(int x, int y, int w, int h, uint8_t inside, uint8_t edge) {
        fill(x, y, w, h, edge);
        // Filling the inside one pixel in from each side leaves the edge colour as a one-pixel
        // border.
        fill(x + 1, y + 1, w - 2, h - 2, inside);
    }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

// A tab 26 pixels wide on top of a 60 by 28 body. The body is drawn second, so it covers the tab's
// lower rows from y 18.
void folder(Canvas& c, int x) {
    c.box(x, 14, 26, 6, Folder, FolderEdge);
    c.box(x, 18, 60, 28, Folder, FolderEdge);
}

// The sheet is 20 by 26 and centred on the given point, with four lines of writing, the last one
// shorter.
void paper(Canvas& c, int centreX, int centreY) {
    const int x = centreX - 10;
    const int y = centreY - 13;
    c.box(x, y, 20, 26, Paper, PaperEdge);
    for (int line = 0; line < 4; ++line)
        c.fill(x + 4, y + 6 + line * 4, line == 3 ? 8 : 12, 1, Writing);
}

std::vector<uint8_t> frame(int index) {
    Canvas c;
    folder(c, 16);
    folder(c, kWidth - 76);
    // t runs from 0 at the first frame to 1 at the last, so the sheet moves from the left folder
    // to the right one.
    const double t = double(index) / (kFrames - 1);
    const int fromX = 46;
    const int toX = kWidth - 46;
    // The sine lifts the sheet by up to 14 pixels: its centre y is 28 at both ends and near 14 in
    // the middle frames.
    paper(c, fromX + int(std::lround(t * (toX - fromX))), 28 - int(std::lround(std::sin(t * std::numbers::pi) * 14)));
    return duplixor::encodeRle8(c.pixels(), kWidth, kHeight);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-duplix-avi OUTPUT\n");
        return 2;
    }
    // compression and bitCount keep their defaults, RLE8 at 8 bits, which match the RLE8 data that
    // frame produces.
    duplixor::AviStream clip{
        .width = kWidth, .height = kHeight, .microsPerFrame = kMicrosPerFrame, .palette = kPalette};
    for (int i = 0; i < kFrames; ++i)
        clip.frames.push_back(frame(i));
    const std::vector<uint8_t> bytes = duplixor::writeAvi(clip);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the check means write errors that only appear on flush also count as failure.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make-duplix-avi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
