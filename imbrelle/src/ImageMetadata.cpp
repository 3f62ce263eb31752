/*
 * Implements ImageMetadata's methods over the library's loading, item and thumbnail helpers. A
 * load puts the decoded image into State twice: loadedItems keeps the load-time items, which the
 * reading methods consult, and WorkingImage holds the image with a copy of the items that the
 * writing methods change and the thumbnails carry. Every failure goes through ReportError, which
 * sets the thread's error information and then unloads the image with Destroy. CopyMetadata must
 * be called before LoadFile to take effect, and install resets the thumbnail size on each load.
 */
#include <imbrelle/ImageMetadata.h>

#include "ansi.h"
#include "httpfetch.h"
#include "imagesource.h"
#include "metadatavalues.h"
#include "propertyitems.h"
#include "stringtable.h"
#include "thumbnail.h"

#include <comlite/errorinfo.h>

#include <optional>

namespace imbrelle {

using comlite::E_FAIL;
using comlite::E_POINTER;
using comlite::HRESULT;
using comlite::S_FALSE;
using comlite::S_OK;
using comlite::SafeArray;
using comlite::Variant;

namespace {

// The quality before any SetJpegQuality call, and the one used when SetJpegQuality gets a value
// outside 1 to 100.
constexpr int32_t kDefaultJpegQuality = 75;

// The copy of the loaded image that the writing methods change and the thumbnails are made from.
struct WorkingImage {
    QImage image;
    // Starts as a copy of the load-time items; SetMetadata, RemoveMetadata and RemoveAll change
    // only this list, so GetMetadata keeps reporting the load-time values.
    PropertyItems items;
    mode_t permissions; // of the file it came from, which its thumbnails take
};

// Text passes through, a non-array goes through scalarNumber, and an array of I2, I4, UI1 or
// VARIANT elements becomes numbers element by element; any other element type is Refused, which
// SetMetadata reports as an invalid argument.
MetadataArgument argumentOf(const Variant& value) {
    if (value.vt() == comlite::VT_BSTR)
        return {MetadataArgument::Kind::Text, value.asString(), {0}};
    if (!value.isArray())
        return {MetadataArgument::Kind::Scalar, {}, {scalarNumber(value)}};
    const SafeArray& array = value.asArray();
    switch (array.elementType()) {
    case comlite::VT_I2:
    case comlite::VT_I4:
    case comlite::VT_UI1:
    case comlite::VT_VARIANT: {
        MetadataArgument argument{MetadataArgument::Kind::Array, {}, {}};
        for (const Variant& element : array.elements())
            argument.numbers.push_back(scalarNumber(element));
        return argument;
    }
    default:
        return {MetadataArgument::Kind::Refused, {}, {}};
    }
}

// The array's own element type is always VT_VARIANT; each number is narrowed to Element, so 257
// given as a byte array element comes back as 1.
template <typename Element> Variant arrayOf(const std::vector<int32_t>& numbers) {
    SafeArray array(comlite::VT_VARIANT);
    for (const int32_t number : numbers)
        array.append(Variant(static_cast<Element>(number)));
    return Variant(std::move(array));
}

// The value as GetMetadata gives it; nothing for a value it does not write.
std::optional<Variant> variantOf(const MetadataValue& value) {
    switch (value.kind) {
    case MetadataValue::Kind::Text:
        return Variant(value.text);
    case MetadataValue::Kind::Short:
        return Variant(static_cast<int16_t>(value.numbers.front()));
    case MetadataValue::Kind::Long:
        return Variant(value.numbers.front());
    case MetadataValue::Kind::ByteArray:
        return arrayOf<uint8_t>(value.numbers);
    case MetadataValue::Kind::ShortArray:
        return arrayOf<int16_t>(value.numbers);
    case MetadataValue::Kind::LongArray:
        return arrayOf<int32_t>(value.numbers);
    // None yields nothing, and GetMetadata then leaves the caller's variant unchanged.
    case MetadataValue::Kind::None:
        break;
    }
    return std::nullopt;
}

// One element per item in list order, duplicates kept, each id cast to int32_t.
Variant idListOf(const PropertyItems& items) {
    SafeArray list(comlite::VT_VARIANT);
    for (const PropertyItem& item : items)
        list.append(Variant(static_cast<int32_t>(item.id)));
    return Variant(std::move(list));
}

// The error a thumbnail save reports, if any.
std::optional<int> errorOf(SaveOutcome outcome) {
    switch (outcome) {
    case SaveOutcome::Saved:
        return std::nullopt;
    case SaveOutcome::ItemsNotWritten:
    case SaveOutcome::NotSaved:
        // Both the case where items could not be written and the case where the file was not saved
        // are reported as a read/write error.
        return kIdsReadWriteError;
    case SaveOutcome::NoEncoder:
    case SaveOutcome::NotMade:
        break;
    }
    // No encoder, or a thumbnail that could not be made, is reported as an initialisation error.
    return kIdsInitError;
}

// A null out pointer returns E_POINTER directly instead of through ReportError, so it does not
// unload the image.
HRESULT give(int32_t value, int32_t* out) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

} // namespace

// The object's state, in the order the interface documents it.
struct ImageMetadata::State {
    int32_t jpegQuality = kDefaultJpegQuality;
    int32_t thumbHeight = 0;
    int32_t thumbWidth = 0;
    // Either 0 or 1, set by CopyMetadata; only LoadFile reads it.
    int32_t keepMetadata = 0;
    std::optional<WorkingImage> working; // held from a load until Destroy; the methods that need an image test it
    // The items as loaded; the count and the lookups use this list, never the working one.
    PropertyItems loadedItems;
    int32_t imageHeight = 0;
    int32_t imageWidth = 0;

    int32_t propertyCount() const { return static_cast<int32_t>(loadedItems.size()); }

    // loadedItems is copied before loaded.items is moved into the working image; reversing the two
    // would leave loadedItems empty.
    void install(LoadedImage loaded) {
        imageWidth = loaded.image.width();
        imageHeight = loaded.image.height();
        thumbWidth = imageWidth;
        thumbHeight = imageHeight;
        loadedItems = loaded.items;
        working = WorkingImage{std::move(loaded.image), std::move(loaded.items), loaded.permissions};
    }

    // Requires a loaded image; both save methods test working before calling.
    SaveOutcome save(ThumbnailFormat format, int32_t w, int32_t h, const std::string& filename) const {
        return saveThumbnail(working->image, working->items, {w, h}, format, jpegQuality, filename,
                             working->permissions);
    }
};

ImageMetadata::ImageMetadata() : state_(std::make_unique<State>()) {}

ImageMetadata::~ImageMetadata() = default;

// Setting the error before Destroy matters only for order of effects; Destroy clears the image but
// not the thread's error information.
HRESULT ImageMetadata::ReportError(int stringId) {
    comlite::SetErrorInfo({comlite::IID_IUnknown, kComponentName, loadString(stringId), {}, 0});
    Destroy();
    return E_FAIL;
}

// A failed load also unloads any image loaded earlier, through ReportError.
HRESULT ImageMetadata::LoadFile(const std::string& filename) {
    std::optional<LoadedImage> loaded = loadImageFile(filename);
    if (!loaded)
        return ReportError(kIdsLoadError);
    state_->install(std::move(*loaded));
    if (state_->keepMetadata == 0)
        removeCopiedItems(state_->working->items);
    return S_OK;
}

// A URL outside the code page returns S_FALSE without setting error information or touching the
// loaded image; unlike LoadFile this path never applies keepMetadata.
HRESULT ImageMetadata::LoadHTTP(const std::string& url) {
    const std::optional<std::string> ansiUrl = toAnsi(url);
    if (!ansiUrl)
        return S_FALSE;
    const std::optional<std::vector<uint8_t>> data = fetchUrl(*ansiUrl);
    std::optional<LoadedImage> loaded = data ? loadImageData(*data) : std::nullopt;
    if (!loaded)
        return ReportError(kIdsLoadError);
    state_->install(std::move(*loaded));
    return S_OK;
}

HRESULT ImageMetadata::Destroy() {
    state_->loadedItems.clear();
    state_->working.reset();
    return S_OK;
}

HRESULT ImageMetadata::GetWidth(int32_t* width) {
    if (!state_->working)
        return ReportError(kIdsInitError);
    return give(state_->imageWidth, width);
}

HRESULT ImageMetadata::GetHeight(int32_t* height) {
    if (!state_->working)
        return ReportError(kIdsInitError);
    return give(state_->imageHeight, height);
}

HRESULT ImageMetadata::GetMetadataList(Variant* pVariant) {
    // With no image loaded this gives an empty Variant and S_OK rather than an error.
    if (!pVariant)
        return E_POINTER;
    *pVariant = state_->working ? idListOf(state_->loadedItems) : Variant();
    return S_OK;
}

HRESULT ImageMetadata::GetMetadataCount(int32_t* pVal) {
    if (!state_->working)
        return ReportError(kIdsInitError);
    return give(state_->propertyCount(), pVal);
}

// The gates run in order: a null out pointer gives E_POINTER, no image gives an initialisation
// error, and zero load-time items gives a no-metadata error. After that, a missing id leaves *item
// null with S_OK.
HRESULT ImageMetadata::findLoadedItem(int32_t id, const void* out, const PropertyItem** item) {
    if (!out)
        return E_POINTER;
    if (!state_->working)
        return ReportError(kIdsInitError);
    if (state_->propertyCount() == 0)
        return ReportError(kIdsNoMetadata);
    *item = findItem(state_->loadedItems, static_cast<uint32_t>(id));
    return S_OK;
}

HRESULT ImageMetadata::GetMetadata(int32_t id, Variant* pVariant) {
    const PropertyItem* item = nullptr;
    if (const HRESULT hr = findLoadedItem(id, pVariant, &item); hr != S_OK)
        return hr;
    if (!item) {
        *pVariant = Variant("null");
        return S_OK;
    }
    // A value kind variantOf cannot write leaves pVariant as it was, still with S_OK.
    if (std::optional<Variant> value = variantOf(metadataValue(*item)))
        *pVariant = std::move(*value);
    return S_OK;
}

HRESULT ImageMetadata::GetMetadataType(int32_t id, int32_t* pVal) {
    const PropertyItem* item = nullptr;
    if (const HRESULT hr = findLoadedItem(id, pVal, &item); hr != S_OK)
        return hr;
    *pVal = item ? item->type : -1;
    return S_OK;
}

HRESULT ImageMetadata::GetMetadataLength(int32_t id, int32_t* pVal) {
    const PropertyItem* item = nullptr;
    if (const HRESULT hr = findLoadedItem(id, pVal, &item); hr != S_OK)
        return hr;
    *pVal = item ? metadataLength(*item) : -1;
    return S_OK;
}

// Needs no loaded image, but an id without a name reports an error and so unloads any image that
// is loaded.
HRESULT ImageMetadata::GetMetadataName(int32_t id, std::string* metadataName) {
    if (!metadataName)
        return E_POINTER;
    const std::optional<int> stringId = tagNameStringId(static_cast<uint32_t>(id));
    if (!stringId)
        return ReportError(kIdsNoMetadata);
    *metadataName = loadString(*stringId);
    return S_OK;
}

HRESULT ImageMetadata::SetMetadata(int32_t id, const Variant& metadata, int32_t typeMetadata, int32_t lengthMetadata) {
    if (!state_->working)
        return ReportError(kIdsNoMetadata);
    BuiltItem built = buildItem(id, argumentOf(metadata), typeMetadata, lengthMetadata);
    if (built.outcome == BuiltItem::Outcome::Refused)
        return ReportError(kIdsInvalidArgument);
    // An outcome that is neither Set nor Refused changes nothing and still returns S_OK.
    if (built.outcome == BuiltItem::Outcome::Set)
        setItem(state_->working->items, std::move(built.item));
    return S_OK;
}

HRESULT ImageMetadata::RemoveMetadata(int32_t id) {
    // The gate counts load-time items, so removal is refused when the loaded image had none,
    // whatever SetMetadata added since.
    if (!state_->working || state_->propertyCount() == 0)
        return ReportError(kIdsNoMetadata);
    removeItem(state_->working->items, static_cast<uint32_t>(id));
    return S_OK;
}

HRESULT ImageMetadata::RemoveAll() {
    if (!state_->working)
        return ReportError(kIdsNoMetadata);
    removeCopiedItems(state_->working->items);
    return S_OK;
}

HRESULT ImageMetadata::CopyMetadata(int32_t CopyMetadata) {
    // Any positive value keeps metadata; zero and negatives drop it.
    state_->keepMetadata = CopyMetadata > 0 ? 1 : 0;
    return S_OK;
}

HRESULT ImageMetadata::SaveThumbnailPNG(int32_t w, int32_t h, const std::string& filename) {
    if (!hasEncoder(ThumbnailFormat::Png) || !state_->working)
        return ReportError(kIdsInitError);
    if (const std::optional<int> error = errorOf(state_->save(ThumbnailFormat::Png, w, h, filename)))
        return ReportError(*error);
    return S_OK;
}

HRESULT ImageMetadata::SaveThumbnailJpeg(int32_t w, int32_t h, const std::string& filename) {
    if (!hasEncoder(ThumbnailFormat::Jpeg))
        return ReportError(kIdsInitError);
    // Only the JPEG save refuses a zero width or height, and it checks this before checking for a
    // loaded image.
    if (w == 0 || h == 0)
        return ReportError(kIdsInvalidArgument);
    if (!state_->working)
        return ReportError(kIdsInitError);
    if (const std::optional<int> error = errorOf(state_->save(ThumbnailFormat::Jpeg, w, h, filename)))
        return ReportError(*error);
    return S_OK;
}

// Destroy does not reset imageWidth or imageHeight, so after an unload this still fits to the last
// loaded size; only the thumbnail size fields change, and the save methods take their size from
// their own arguments.
HRESULT ImageMetadata::ResizeToFit(int32_t w, int32_t h) {
    if (state_->imageWidth <= 0 || state_->imageHeight <= 0)
        return S_OK;
    const Size fitted = resizeToFit({state_->imageWidth, state_->imageHeight}, {w, h});
    state_->thumbWidth = fitted.width;
    state_->thumbHeight = fitted.height;
    return S_OK;
}

HRESULT ImageMetadata::GetWidthThumb(int32_t* width) {
    return give(state_->thumbWidth, width);
}

HRESULT ImageMetadata::GetHeightThumb(int32_t* height) {
    return give(state_->thumbHeight, height);
}

HRESULT ImageMetadata::SetJpegQuality(int32_t quality) {
    // For example 0 or 101 sets 75; 100 is kept.
    state_->jpegQuality = quality >= 1 && quality <= 100 ? quality : kDefaultJpegQuality;
    return S_OK;
}

HRESULT ImageMetadata::InterfaceSupportsErrorInfo(const comlite::Guid& riid) const {
    return riid == IID_IImageMetadata ? S_OK : S_FALSE;
}

} // namespace imbrelle
