// Thumbnail benchmark helper (bench/thumbnail_bench.sh runs it).
//   thumbnail_bench generate DIR COUNT   writes COUNT 12-megapixel JPEGs into DIR (kept when present)
//   thumbnail_bench run OUTDIR FILE...   makes a 160 × 160-box JPEG thumbnail of each file with the
//                                        image-metadata component, as a client does
#include <imbrelle/ImageMetadata.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBox = 160;

// A photograph-like image: smooth gradients, waves and some noise, different for each seed.
QImage photo(int seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int wave = static_cast<int>(40 * std::sin((x + seed * 37) / 90.0) * std::cos(y / 70.0));
            const int noise = static_cast<int>(random.bounded(24));
            line[x] =
                qRgb(std::clamp(x * 255 / kWidth + wave + noise, 0, 255),
                     std::clamp(y * 255 / kHeight - wave + noise, 0, 255), std::clamp(128 + wave + noise, 0, 255));
        }
    }
    return image;
}

int generate(const char* folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString file = QDir(folder).filePath(QString("photo%1.jpg").arg(i, 3, 10, QChar('0')));
        if (!QFile::exists(file) && !photo(i).save(file, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

int run(const char* outFolder, int count, char** files) {
    for (int i = 0; i < count; ++i) {
        imbrelle::ImageMetadata object;
        int32_t w = 0, h = 0;
        const std::string target = std::string(outFolder) + "/" + QFileInfo(files[i]).fileName().toStdString();
        if (object.LoadFile(files[i]) != comlite::S_OK || object.ResizeToFit(kBox, kBox) != comlite::S_OK ||
            object.GetWidthThumb(&w) != comlite::S_OK || object.GetHeightThumb(&h) != comlite::S_OK ||
            object.SaveThumbnailJpeg(w, h, target) != comlite::S_OK) {
            std::fprintf(stderr, "no thumbnail of %s\n", files[i]);
            return 1;
        }
        object.Destroy();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
        return generate(argv[2], std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return run(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr, "usage: thumbnail_bench generate DIR COUNT | run OUTDIR FILE...\n");
    return 2;
}
