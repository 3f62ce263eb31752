// The image-metadata component: one object loads an image from a file or a URL, lists, reads and names
// its metadata tags, edits them on a working copy of the image and saves PNG or JPEG thumbnails that
// carry the working copy's tags.
//
// Every method returns S_OK on success. A failure returns E_FAIL, leaves error information for the
// calling thread (comlite::GetErrorInfo: source "Imbrelle" and one of the texts below) and unloads the
// image, as Destroy does. Texts are UTF-8.
#pragma once

#include <imbrelle/export.h>

#include <comlite/errorinfo.h>
#include <comlite/guid.h>
#include <comlite/types.h>
#include <comlite/variant.h>

#include <cstdint>
#include <memory>
#include <string>

namespace imbrelle {

inline constexpr comlite::Guid LIBID_IMBRELLELib = comlite::Guid::literal("{7B61AC14-D6B7-4557-8569-9B88C1570787}");
inline constexpr comlite::Guid CLSID_ImageMetadata = comlite::Guid::literal("{2A9EC095-7CDE-4E7A-B793-C3AB54C5C0BE}");
inline constexpr comlite::Guid IID_IImageMetadata = comlite::Guid::literal("{6AFDE9BD-B9E5-4A63-ABF4-D3814AEFDA56}");

inline constexpr char kProgId[] = "Imbrelle.ImageMetadata.1";
inline constexpr char kVersionIndependentProgId[] = "Imbrelle.ImageMetadata";

// Dispatch ids of the methods of IImageMetadata, for late-bound clients: comlite::CreateObject with the
// ProgID, then comlite::Dispatch::Invoke with these ids. A method's out value is the call's result.
struct ImageMetadataDispid {
    static constexpr comlite::DISPID LoadFile = 1;
    static constexpr comlite::DISPID Destroy = 2;
    static constexpr comlite::DISPID GetMetadataList = 3;
    static constexpr comlite::DISPID GetMetadata = 4;
    static constexpr comlite::DISPID GetMetadataType = 5;
    static constexpr comlite::DISPID GetMetadataLength = 6;
    static constexpr comlite::DISPID GetMetadataCount = 7;
    static constexpr comlite::DISPID LoadHTTP = 8;
    static constexpr comlite::DISPID GetMetadataName = 9;
    static constexpr comlite::DISPID SaveThumbnailPNG = 10;
    static constexpr comlite::DISPID SaveThumbnailJpeg = 11;
    static constexpr comlite::DISPID GetWidth = 12;
    static constexpr comlite::DISPID GetHeight = 13;
    static constexpr comlite::DISPID SetMetadata = 14;
    static constexpr comlite::DISPID RemoveMetadata = 15;
    static constexpr comlite::DISPID RemoveAll = 16;
    static constexpr comlite::DISPID ResizeToFit = 17;
    static constexpr comlite::DISPID CopyMetadata = 18;
    static constexpr comlite::DISPID GetWidthThumb = 19;
    static constexpr comlite::DISPID GetHeightThumb = 20;
    static constexpr comlite::DISPID SetJpegQuality = 21;
};

struct PropertyItem; // the library's own

class IMBRELLE_API ImageMetadata {
public:
    ImageMetadata();
    ~ImageMetadata();
    ImageMetadata(const ImageMetadata&) = delete;
    ImageMetadata& operator=(const ImageMetadata&) = delete;

    // Loading and the image (dispatch ids 1, 2, 8, 12, 13). Images of up to 200 megapixels are loaded;
    // a larger one, or a header claiming more, is refused with "Load file error." before its pixels are
    // allocated, which keeps a crafted file from taking more than about 1.6 GB. Thumbnails have the same
    // limit.
    comlite::HRESULT LoadFile(const std::string& filename);
    comlite::HRESULT Destroy();
    // Metadata items (3 to 7, 9, 14 to 16, 18).
    comlite::HRESULT GetMetadataList(comlite::Variant* pVariant);
    comlite::HRESULT GetMetadata(int32_t id, comlite::Variant* pVariant);
    comlite::HRESULT GetMetadataType(int32_t id, int32_t* pVal);
    comlite::HRESULT GetMetadataLength(int32_t id, int32_t* pVal);
    comlite::HRESULT GetMetadataCount(int32_t* pVal);
    // S_FALSE, with nothing loaded, when the URL has a character outside the Windows-1252 code page.
    comlite::HRESULT LoadHTTP(const std::string& url);
    comlite::HRESULT GetMetadataName(int32_t id, std::string* metadataName);
    // Thumbnails (10, 11, 17, 19 to 21).
    comlite::HRESULT SaveThumbnailPNG(int32_t w, int32_t h, const std::string& filename);
    comlite::HRESULT SaveThumbnailJpeg(int32_t w, int32_t h, const std::string& filename);
    comlite::HRESULT GetWidth(int32_t* width);
    comlite::HRESULT GetHeight(int32_t* height);
    comlite::HRESULT SetMetadata(int32_t id, const comlite::Variant& metadata, int32_t typeMetadata,
                                 int32_t lengthMetadata);
    comlite::HRESULT RemoveMetadata(int32_t id);
    comlite::HRESULT RemoveAll();
    comlite::HRESULT ResizeToFit(int32_t w, int32_t h);
    comlite::HRESULT CopyMetadata(int32_t CopyMetadata);
    comlite::HRESULT GetWidthThumb(int32_t* width);
    comlite::HRESULT GetHeightThumb(int32_t* height);
    comlite::HRESULT SetJpegQuality(int32_t quality);

    // S_OK for IID_IImageMetadata, S_FALSE for any other interface.
    comlite::HRESULT InterfaceSupportsErrorInfo(const comlite::Guid& riid) const;

private:
    struct State;
    comlite::HRESULT ReportError(int stringId);
    // The gates of the reading methods (an out pointer, a loaded image with items), then the first
    // load-time item with `id` (null when none).
    comlite::HRESULT findLoadedItem(int32_t id, const void* out, const PropertyItem** item);

    std::unique_ptr<State> state_;
};

} // namespace imbrelle
