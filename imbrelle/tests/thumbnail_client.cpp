// An outside client that saves one thumbnail: built against the public header and linked with
// libimbrelle.so alone, as a user's program is. It keeps the source's tags (CopyMetadata(1)), loads the
// source and saves the thumbnail; a failure prints the error's description on standard output, so that
// anything on standard error comes from elsewhere.
//
//   imbrelle_thumbnail_client png|jpeg WIDTH HEIGHT SOURCE TARGET

#include <imbrelle/ImageMetadata.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: imbrelle_thumbnail_client png|jpeg WIDTH HEIGHT SOURCE TARGET\n");
        return 2;
    }
    const std::string format = argv[1];
    const auto width = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
    const auto height = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
    imbrelle::ImageMetadata image;
    image.CopyMetadata(1);
    comlite::HRESULT hr = image.LoadFile(argv[4]);
    if (comlite::SUCCEEDED(hr))
        hr = format == "png" ? image.SaveThumbnailPNG(width, height, argv[5])
                             : image.SaveThumbnailJpeg(width, height, argv[5]);
    if (comlite::FAILED(hr)) {
        const std::optional<comlite::ErrorInfo> error = comlite::GetErrorInfo();
        std::printf("%s\n", error ? error->description.c_str() : "no error information");
        return 1;
    }
    return 0;
}
