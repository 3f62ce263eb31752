// A late-bound client: creates Imbrelle by its ProgID from the registry store and calls its methods by
// the dispatch ids its public header gives. It links libcomlite.so alone; the runtime loads the
// component's library.
//
//   latebound IMAGE

#include <imbrelle/ImageMetadata.h> // for its dispatch ids only

#include <comlite/dispatch.h>
#include <comlite/errorinfo.h>
#include <comlite/loader.h>
#include <comlite/variant.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Id = imbrelle::ImageMetadataDispid;
constexpr int32_t kEquipMake = 0x010F;

// Calls a method. A failure is reported with the error information it left on this thread.
bool call(comlite::Dispatch& object, comlite::DISPID dispid, std::vector<comlite::Variant> args,
          comlite::Variant& result) {
    if (comlite::SUCCEEDED(object.Invoke(dispid, comlite::InvokeKind::Method, args, result)))
        return true;
    const std::optional<comlite::ErrorInfo> error = comlite::GetErrorInfo();
    std::fprintf(stderr, "latebound: %s\n", error ? error->description.c_str() : "failed");
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: latebound IMAGE\n");
        return 2;
    }
    std::shared_ptr<comlite::Dispatch> image;
    try {
        image = comlite::CreateObject("Imbrelle.ImageMetadata");
    } catch (const comlite::AutomationError& e) {
        std::fprintf(stderr, "latebound: %s\n", e.description().c_str());
        return 1;
    }
    comlite::Variant loaded, width, height, make;
    if (!call(*image, Id::LoadFile, {comlite::Variant(argv[1])}, loaded) || !call(*image, Id::GetWidth, {}, width) ||
        !call(*image, Id::GetHeight, {}, height) ||
        !call(*image, Id::GetMetadata, {comlite::Variant(kEquipMake)}, make))
        return 1;
    std::printf("%s: %d x %d, made by %s\n", argv[1], width.asInt32(), height.asInt32(),
                make.vt() == comlite::VT_BSTR ? make.asString().c_str() : "(unknown)");
    return 0;
}
