// The C functions of <imbrelle/imbrelle_c.h>: each forwards to one method of ImageMetadata.
#include <imbrelle/ImageMetadata.h>
#include <imbrelle/imbrelle_c.h>

#include "metadatavalues.h"

#include <comlite/errorinfo.h>

#include <cstdlib>
#include <cstring>

// An opaque handle for C callers. It owns one ImageMetadata, is made by imbrelle_create and is
// destroyed by imbrelle_release.
struct ImbrelleImageMetadata {
    imbrelle::ImageMetadata object;
};

namespace {

using comlite::HRESULT;
using comlite::SafeArray;
using comlite::Variant;

// Returns a malloc'd copy that includes the terminator, or nullptr if allocation fails. Copies
// handed to C callers are released with std::free, through imbrelle_free_string or
// imbrelle_free_value.
char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Flattens a Variant into the C struct. Text is copied to the heap. An array becomes an int32
// block plus a count. Any other non-empty value becomes one number. An empty Variant keeps number
// 0.
ImbrelleValue valueOf(const Variant& value) {
    ImbrelleValue c{value.vt(), 0, 0, nullptr, 0, nullptr};
    if (value.vt() == comlite::VT_BSTR) {
        c.text = copyText(value.asString());
    } else if (value.isArray()) {
        const std::vector<Variant>& elements = value.asArray().elements();
        // An array takes its element type from the first element, and an empty array reports
        // VT_I4. For example, three VT_I2 elements give vt VT_ARRAY|VT_I2 and count 3.
        c.elementVt = elements.empty() ? comlite::VT_I4 : elements.front().vt();
        c.vt = comlite::VT_ARRAY | c.elementVt;
        c.count = static_cast<int32_t>(elements.size());
        // Allocates one extra zeroed slot, so even an empty array has a block to free. If
        // allocation fails, elements stays null and the loop copies nothing.
        c.elements = static_cast<int32_t*>(std::calloc(elements.size() + 1, sizeof(int32_t)));
        for (size_t i = 0; c.elements && i < elements.size(); ++i)
            c.elements[i] = imbrelle::scalarNumber(elements[i]);
    } else if (!value.isEmpty()) {
        c.number = imbrelle::scalarNumber(value);
    }
    return c;
}

// Rebuilds a scalar only for VT_I2, VT_I4 and VT_UI1; any other type gives an empty Variant. The
// casts keep only the low bits, so 300 as VT_UI1 becomes 44.
Variant scalarOf(uint16_t vt, int32_t number) {
    switch (vt) {
    case comlite::VT_I2:
        return Variant(static_cast<int16_t>(number));
    case comlite::VT_I4:
        return Variant(number);
    case comlite::VT_UI1:
        return Variant(static_cast<uint8_t>(number));
    default:
        return Variant();
    }
}

// Turns a C value back into a Variant. A null text becomes an empty string. For an array,
// c.elements must hold at least c.count entries.
Variant variantOf(const ImbrelleValue& c) {
    if (c.vt == comlite::VT_BSTR)
        return Variant(std::string(c.text ? c.text : ""));
    if ((c.vt & comlite::VT_ARRAY) == 0)
        return scalarOf(c.vt, c.number);
    const auto elementVt = static_cast<uint16_t>(c.vt & ~comlite::VT_ARRAY);
    std::vector<Variant> elements;
    for (int32_t i = 0; i < c.count; ++i)
        elements.push_back(scalarOf(elementVt, c.elements[i]));
    // Building the SafeArray can throw comlite::AutomationError; imbrelle_SetMetadata catches it
    // and returns E_INVALIDARG.
    return Variant(SafeArray(elementVt, std::move(elements)));
}

// Runs a method with an out value and hands the value to the C caller on success.
template <typename Call> HRESULT giveValue(ImbrelleValue* out, Call call) {
    // *out is filled whatever the call returns, so the caller frees it with imbrelle_free_value in
    // every case except the E_POINTER return.
    if (!out)
        return comlite::E_POINTER;
    Variant value;
    const HRESULT hr = call(&value);
    *out = valueOf(value);
    return hr;
}

} // namespace

extern "C" {

// Each imbrelle_* method below dereferences its handle without a null check, so it must be a live
// handle from this function.
ImbrelleImageMetadata* imbrelle_create(void) {
    return new ImbrelleImageMetadata;
}

void imbrelle_release(ImbrelleImageMetadata* object) {
    delete object;
}

void imbrelle_free_string(char* text) {
    std::free(text);
}

// Zeroing the struct after freeing means a repeated call frees only null pointers.
void imbrelle_free_value(ImbrelleValue* value) {
    if (!value)
        return;
    std::free(value->text);
    std::free(value->elements);
    *value = ImbrelleValue{0, 0, 0, nullptr, 0, nullptr};
}

// Returns 1 and malloc'd copies when error info is pending, for the caller to free with
// imbrelle_free_string. Otherwise it returns 0 and leaves both outputs untouched. A null
// out-pointer is skipped.
int32_t imbrelle_GetErrorInfo(char** source, char** description) {
    const std::optional<comlite::ErrorInfo> info = comlite::GetErrorInfo();
    if (!info)
        return 0;
    if (source)
        *source = copyText(info->source);
    if (description)
        *description = copyText(info->description);
    return 1;
}

// A null filename is passed on as an empty string; LoadHTTP and the thumbnail savers below treat
// null the same way.
int32_t imbrelle_LoadFile(ImbrelleImageMetadata* o, const char* filename) {
    return o->object.LoadFile(filename ? filename : "");
}

int32_t imbrelle_Destroy(ImbrelleImageMetadata* o) {
    return o->object.Destroy();
}

int32_t imbrelle_GetMetadataList(ImbrelleImageMetadata* o, ImbrelleValue* pVariant) {
    return giveValue(pVariant, [&](Variant* value) { return o->object.GetMetadataList(value); });
}

int32_t imbrelle_GetMetadata(ImbrelleImageMetadata* o, int32_t id, ImbrelleValue* pVariant) {
    return giveValue(pVariant, [&](Variant* value) { return o->object.GetMetadata(id, value); });
}

int32_t imbrelle_GetMetadataType(ImbrelleImageMetadata* o, int32_t id, int32_t* pVal) {
    return o->object.GetMetadataType(id, pVal);
}

int32_t imbrelle_GetMetadataLength(ImbrelleImageMetadata* o, int32_t id, int32_t* pVal) {
    return o->object.GetMetadataLength(id, pVal);
}

int32_t imbrelle_GetMetadataCount(ImbrelleImageMetadata* o, int32_t* pVal) {
    return o->object.GetMetadataCount(pVal);
}

int32_t imbrelle_LoadHTTP(ImbrelleImageMetadata* o, const char* url) {
    return o->object.LoadHTTP(url ? url : "");
}

int32_t imbrelle_GetMetadataName(ImbrelleImageMetadata* o, int32_t id, char** metadataName) {
    if (!metadataName)
        return comlite::E_POINTER;
    std::string name;
    const HRESULT hr = o->object.GetMetadataName(id, &name);
    *metadataName = hr == comlite::S_OK ? copyText(name) : nullptr;
    return hr;
}

int32_t imbrelle_SaveThumbnailPNG(ImbrelleImageMetadata* o, int32_t w, int32_t h, const char* filename) {
    return o->object.SaveThumbnailPNG(w, h, filename ? filename : "");
}

int32_t imbrelle_SaveThumbnailJpeg(ImbrelleImageMetadata* o, int32_t w, int32_t h, const char* filename) {
    return o->object.SaveThumbnailJpeg(w, h, filename ? filename : "");
}

int32_t imbrelle_GetWidth(ImbrelleImageMetadata* o, int32_t* width) {
    return o->object.GetWidth(width);
}

int32_t imbrelle_GetHeight(ImbrelleImageMetadata* o, int32_t* height) {
    return o->object.GetHeight(height);
}

int32_t imbrelle_SetMetadata(ImbrelleImageMetadata* o, int32_t id, const ImbrelleValue* metadata, int32_t typeMetadata,
                             int32_t lengthMetadata) {
    if (!metadata)
        return comlite::E_POINTER;
    // The try covers variantOf, where building the array can throw.
    try {
        return o->object.SetMetadata(id, variantOf(*metadata), typeMetadata, lengthMetadata);
    } catch (const comlite::AutomationError&) {
        return comlite::E_INVALIDARG; // an array of an element type automation does not have
    }
}

int32_t imbrelle_RemoveMetadata(ImbrelleImageMetadata* o, int32_t id) {
    return o->object.RemoveMetadata(id);
}

int32_t imbrelle_RemoveAll(ImbrelleImageMetadata* o) {
    return o->object.RemoveAll();
}

int32_t imbrelle_ResizeToFit(ImbrelleImageMetadata* o, int32_t w, int32_t h) {
    return o->object.ResizeToFit(w, h);
}

int32_t imbrelle_CopyMetadata(ImbrelleImageMetadata* o, int32_t CopyMetadata) {
    return o->object.CopyMetadata(CopyMetadata);
}

int32_t imbrelle_GetWidthThumb(ImbrelleImageMetadata* o, int32_t* width) {
    return o->object.GetWidthThumb(width);
}

int32_t imbrelle_GetHeightThumb(ImbrelleImageMetadata* o, int32_t* height) {
    return o->object.GetHeightThumb(height);
}

int32_t imbrelle_SetJpegQuality(ImbrelleImageMetadata* o, int32_t quality) {
    return o->object.SetJpegQuality(quality);
}
}
