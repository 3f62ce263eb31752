// A C++ client of Imbrelle: prints an image's size and its text tags by name. A method that fails returns
// E_FAIL and leaves its error information in the runtime, comlite::GetErrorInfo(), so the client links
// libcomlite.so beside libimbrelle.so.
//
//   imbrelle_tags IMAGE

#include <imbrelle/ImageMetadata.h>

#include <comlite/errorinfo.h>
#include <comlite/variant.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The error information of the call that just failed on this thread.
std::string lastError() {
    const std::optional<comlite::ErrorInfo> error = comlite::GetErrorInfo();
    return error ? error->description : "no error information";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imbrelle_tags IMAGE\n");
        return 2;
    }
    imbrelle::ImageMetadata image;
    int32_t width = 0;
    int32_t height = 0;
    comlite::Variant ids;
    if (comlite::FAILED(image.LoadFile(argv[1])) || comlite::FAILED(image.GetWidth(&width)) ||
        comlite::FAILED(image.GetHeight(&height)) || comlite::FAILED(image.GetMetadataList(&ids))) {
        std::fprintf(stderr, "%s: %s\n", argv[1], lastError().c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", argv[1], width, height);

    std::vector<std::pair<int32_t, std::string>> texts;
    if (ids.isArray()) {
        for (const comlite::Variant& id : ids.asArray().elements()) {
            comlite::Variant value;
            if (comlite::SUCCEEDED(image.GetMetadata(id.asInt32(), &value)) && value.vt() == comlite::VT_BSTR)
                texts.emplace_back(id.asInt32(), value.asString());
        }
    }
    image.Destroy();
    // Naming a tag needs no image; a tag without a name is an error, which unloads the image.
    for (const auto& [id, text] : texts) {
        std::string name;
        if (comlite::FAILED(image.GetMetadataName(id, &name)))
            name = "tag " + std::to_string(id) + " (" + lastError() + ")";
        std::printf("%s: %s\n", name.c_str(), text.c_str());
    }
    return 0;
}
