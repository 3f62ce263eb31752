/*
 * Describes the ImageMetadata class and its IImageMetadata interface as a type library. The
 * library is built once and is shared by registration, unloading and method dispatch.
 * DllGetClassObject hands out one static factory, which makes a new ImageMetadataObject on each
 * request. callMember checks each late-bound call against the interface's member list and binds
 * its arguments. A switch then forwards the call to ImageMetadata and places any out value in the
 * result Variant.
 */
#include "component.h"

#include <comlite/registration.h>
#include <comlite/server.h>

#include <functional>

namespace imbrelle {

using comlite::ArgumentInfo;
using comlite::HRESULT;
using comlite::S_OK;
using comlite::Variant;
using comlite::VARTYPE;

namespace {

const char* const kClassDescription = "ImageMetadata Class";

ArgumentInfo argument(const char* name, VARTYPE type) {
    return ArgumentInfo{name, type, false, false, Variant()};
}

// Methods that return only an HRESULT leave result as VT_EMPTY.
comlite::MemberInfo method(const char* name, comlite::DISPID dispid, std::vector<ArgumentInfo> arguments,
                           VARTYPE result = comlite::VT_EMPTY) {
    return comlite::MemberInfo{name, dispid, comlite::InvokeKind::Method, std::move(arguments), result, {}};
}

// The interface's methods in interface order, with the dispatch ids of the public header.
std::vector<comlite::MemberInfo> interfaceMembers() {
    using Id = ImageMetadataDispid;
    using comlite::VT_BSTR;
    using comlite::VT_I4;
    using comlite::VT_VARIANT;
    // Each entry's argument list is what bindArguments uses to check and order call arguments. The
    // switch in callMember reads them back by the same positions, so reordering arguments here
    // breaks that switch.
    std::vector<comlite::MemberInfo> members{
        method("LoadFile", Id::LoadFile, {argument("filename", VT_BSTR)}),
        method("Destroy", Id::Destroy, {}),
        method("GetMetadataList", Id::GetMetadataList, {}, VT_VARIANT),
        method("GetMetadata", Id::GetMetadata, {argument("id", VT_I4)}, VT_VARIANT),
        method("GetMetadataType", Id::GetMetadataType, {argument("id", VT_I4)}, VT_I4),
        method("GetMetadataLength", Id::GetMetadataLength, {argument("id", VT_I4)}, VT_I4),
        method("GetMetadataCount", Id::GetMetadataCount, {}, VT_I4),
        method("LoadHTTP", Id::LoadHTTP, {argument("url", VT_BSTR)}),
        method("GetMetadataName", Id::GetMetadataName, {argument("id", VT_I4)}, VT_BSTR),
        method("SaveThumbnailPNG", Id::SaveThumbnailPNG,
               {argument("w", VT_I4), argument("h", VT_I4), argument("filename", VT_BSTR)}),
        method("SaveThumbnailJpeg", Id::SaveThumbnailJpeg,
               {argument("w", VT_I4), argument("h", VT_I4), argument("filename", VT_BSTR)}),
        method("GetWidth", Id::GetWidth, {}, VT_I4),
        method("GetHeight", Id::GetHeight, {}, VT_I4),
        method("SetMetadata", Id::SetMetadata,
               {argument("id", VT_I4), argument("metadata", VT_VARIANT), argument("typeMetadata", VT_I4),
                argument("lengthMetadata", VT_I4)}),
        method("RemoveMetadata", Id::RemoveMetadata, {argument("id", VT_I4)}),
        method("RemoveAll", Id::RemoveAll, {}),
        method("ResizeToFit", Id::ResizeToFit, {argument("w", VT_I4), argument("h", VT_I4)}),
        method("CopyMetadata", Id::CopyMetadata, {argument("CopyMetadata", VT_I4)}),
        method("GetWidthThumb", Id::GetWidthThumb, {}, VT_I4),
        method("GetHeightThumb", Id::GetHeightThumb, {}, VT_I4),
        method("SetJpegQuality", Id::SetJpegQuality, {argument("quality", VT_I4)}),
    };
    return members;
}

comlite::TypeLibrary makeTypeLibrary() {
    comlite::TypeLibrary library;
    library.name = "IMBRELLELib";
    library.libid = LIBID_IMBRELLELib;
    library.helpString = "Imbrelle 1.0 Type Library";
    comlite::ClassInfo imageMetadata;
    imageMetadata.name = "ImageMetadata";
    imageMetadata.clsid = CLSID_ImageMetadata;
    imageMetadata.helpString = kClassDescription;
    // The class names its default interface by string, so this must match anInterface.name below.
    imageMetadata.defaultInterface = "IImageMetadata";
    imageMetadata.description = kClassDescription;
    imageMetadata.progId = kProgId;
    imageMetadata.versionIndependentProgId = kVersionIndependentProgId;
    library.classes.push_back(std::move(imageMetadata));
    comlite::InterfaceInfo anInterface;
    anInterface.name = "IImageMetadata";
    anInterface.iid = IID_IImageMetadata;
    anInterface.helpString = "IImageMetadata Interface";
    anInterface.members = interfaceMembers();
    library.interfaces.push_back(std::move(anInterface));
    return library;
}

// Calls a method with an out value and makes the value the result on success.
template <typename Out> HRESULT withResult(Variant& result, const std::function<HRESULT(Out*)>& call) {
    Out value{};
    const HRESULT hr = call(&value);
    if (hr == S_OK)
        result = Variant(std::move(value));
    return hr;
}

// Each CreateInstance makes a separate ImageMetadataObject owned by the shared_ptr, so objects
// share no image state.
class ImageMetadataFactory : public comlite::ClassFactory {
public:
    HRESULT CreateInstance(std::shared_ptr<comlite::Dispatch>& object) override {
        object = std::make_shared<ImageMetadataObject>();
        return S_OK;
    }
};

} // namespace

const comlite::TypeLibrary& typeLibrary() {
    // A function-local static is built on first use, with initialisation that is thread-safe since
    // C++11, and it stays alive for the rest of the program. That lifetime is why
    // DllGetTypeLibrary can return its address.
    static const comlite::TypeLibrary library = makeTypeLibrary();
    return library;
}

const comlite::Guid& ImageMetadataObject::interfaceId() const {
    return IID_IImageMetadata;
}

HRESULT ImageMetadataObject::InterfaceSupportsErrorInfo(const comlite::Guid& iid) const {
    return object_.InterfaceSupportsErrorInfo(iid);
}

HRESULT ImageMetadataObject::callMember(comlite::DISPID dispid, comlite::InvokeKind kind, std::span<Variant> args,
                                        Variant& result) {
    // Looks up the member by dispatch id and kind in the library's only interface. The bound
    // arguments then follow the declared order. For example, SaveThumbnailPNG reads w, h and
    // filename from indexes 0, 1 and 2.
    const comlite::MemberInfo& member = typeLibrary().interfaces.front().requireMember(dispid, kind);
    const std::vector<Variant> bound = member.bindArguments(args);
    const auto integer = [&](size_t index) { return bound[index].asInt32(); };
    const auto text = [&](size_t index) { return bound[index].asString(); };
    ImageMetadata& o = object_;
    switch (dispid) {
    case ImageMetadataDispid::LoadFile:
        return o.LoadFile(text(0));
    case ImageMetadataDispid::Destroy:
        return o.Destroy();
    case ImageMetadataDispid::GetMetadataList:
        return withResult<Variant>(result, [&](Variant* out) { return o.GetMetadataList(out); });
    case ImageMetadataDispid::GetMetadata:
        return withResult<Variant>(result, [&](Variant* out) { return o.GetMetadata(integer(0), out); });
    case ImageMetadataDispid::GetMetadataType:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataType(integer(0), out); });
    case ImageMetadataDispid::GetMetadataLength:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataLength(integer(0), out); });
    case ImageMetadataDispid::GetMetadataCount:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataCount(out); });
    case ImageMetadataDispid::LoadHTTP:
        return o.LoadHTTP(text(0));
    case ImageMetadataDispid::GetMetadataName:
        return withResult<std::string>(result, [&](std::string* out) { return o.GetMetadataName(integer(0), out); });
    case ImageMetadataDispid::SaveThumbnailPNG:
        return o.SaveThumbnailPNG(integer(0), integer(1), text(2));
    case ImageMetadataDispid::SaveThumbnailJpeg:
        return o.SaveThumbnailJpeg(integer(0), integer(1), text(2));
    case ImageMetadataDispid::GetWidth:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetWidth(out); });
    case ImageMetadataDispid::GetHeight:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetHeight(out); });
    case ImageMetadataDispid::SetMetadata:
        // The metadata argument is declared VT_VARIANT, so it is passed through as bound, without
        // conversion.
        return o.SetMetadata(integer(0), bound[1], integer(2), integer(3));
    case ImageMetadataDispid::RemoveMetadata:
        return o.RemoveMetadata(integer(0));
    case ImageMetadataDispid::RemoveAll:
        return o.RemoveAll();
    case ImageMetadataDispid::ResizeToFit:
        return o.ResizeToFit(integer(0), integer(1));
    case ImageMetadataDispid::CopyMetadata:
        return o.CopyMetadata(integer(0));
    case ImageMetadataDispid::GetWidthThumb:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetWidthThumb(out); });
    case ImageMetadataDispid::GetHeightThumb:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetHeightThumb(out); });
    case ImageMetadataDispid::SetJpegQuality:
        return o.SetJpegQuality(integer(0));
    default:
        // Reached only for a member in the type library that has no case here.
        return comlite::DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace imbrelle

extern "C" {

COMLITE_EXPORT comlite::HRESULT DllRegisterServer() {
    return comlite::RegisterServer(imbrelle::typeLibrary());
}

COMLITE_EXPORT comlite::HRESULT DllUnregisterServer() {
    return comlite::UnregisterServer(imbrelle::typeLibrary());
}

COMLITE_EXPORT comlite::HRESULT DllGetClassObject(const comlite::Guid* clsid, comlite::ClassFactory** factory) {
    // The same static factory is returned on every call, and the caller does not take ownership of
    // it.
    static imbrelle::ImageMetadataFactory theFactory;
    if (!clsid || !factory)
        return comlite::E_POINTER;
    // CLSID_ImageMetadata is the only class this component serves.
    if (*clsid != imbrelle::CLSID_ImageMetadata)
        return comlite::CLASS_E_CLASSNOTAVAILABLE;
    *factory = &theFactory;
    return comlite::S_OK;
}

COMLITE_EXPORT comlite::HRESULT DllCanUnloadNow() {
    return comlite::CanUnloadNow(imbrelle::typeLibrary());
}

COMLITE_EXPORT const comlite::TypeLibrary* DllGetTypeLibrary() {
    return &imbrelle::typeLibrary();
}
}
