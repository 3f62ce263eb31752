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

comlite::MemberInfo method(const char* name, std::vector<ArgumentInfo> arguments, VARTYPE result = comlite::VT_EMPTY) {
    return comlite::MemberInfo{name, 0, comlite::InvokeKind::Method, std::move(arguments), result, {}};
}

// The interface's methods in interface order; their dispatch ids count from 1.
std::vector<comlite::MemberInfo> interfaceMembers() {
    using comlite::VT_BSTR;
    using comlite::VT_I4;
    using comlite::VT_VARIANT;
    std::vector<comlite::MemberInfo> members{
        method("LoadFile", {argument("filename", VT_BSTR)}),
        method("Destroy", {}),
        method("GetMetadataList", {}, VT_VARIANT),
        method("GetMetadata", {argument("id", VT_I4)}, VT_VARIANT),
        method("GetMetadataType", {argument("id", VT_I4)}, VT_I4),
        method("GetMetadataLength", {argument("id", VT_I4)}, VT_I4),
        method("GetMetadataCount", {}, VT_I4),
        method("LoadHTTP", {argument("url", VT_BSTR)}),
        method("GetMetadataName", {argument("id", VT_I4)}, VT_BSTR),
        method("SaveThumbnailPNG", {argument("w", VT_I4), argument("h", VT_I4), argument("filename", VT_BSTR)}),
        method("SaveThumbnailJpeg", {argument("w", VT_I4), argument("h", VT_I4), argument("filename", VT_BSTR)}),
        method("GetWidth", {}, VT_I4),
        method("GetHeight", {}, VT_I4),
        method("SetMetadata", {argument("id", VT_I4), argument("metadata", VT_VARIANT), argument("typeMetadata", VT_I4),
                               argument("lengthMetadata", VT_I4)}),
        method("RemoveMetadata", {argument("id", VT_I4)}),
        method("RemoveAll", {}),
        method("ResizeToFit", {argument("w", VT_I4), argument("h", VT_I4)}),
        method("CopyMetadata", {argument("CopyMetadata", VT_I4)}),
        method("GetWidthThumb", {}, VT_I4),
        method("GetHeightThumb", {}, VT_I4),
        method("SetJpegQuality", {argument("quality", VT_I4)}),
    };
    for (size_t i = 0; i < members.size(); ++i)
        members[i].dispid = static_cast<comlite::DISPID>(i + 1);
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

class ImageMetadataFactory : public comlite::ClassFactory {
public:
    HRESULT CreateInstance(std::shared_ptr<comlite::Dispatch>& object) override {
        object = std::make_shared<ImageMetadataObject>();
        return S_OK;
    }
};

} // namespace

const comlite::TypeLibrary& typeLibrary() {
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
    const comlite::MemberInfo& member = typeLibrary().interfaces.front().requireMember(dispid, kind);
    const std::vector<Variant> bound = member.bindArguments(args);
    const auto integer = [&](size_t index) { return bound[index].asInt32(); };
    const auto text = [&](size_t index) { return bound[index].asString(); };
    ImageMetadata& o = object_;
    switch (dispid) {
    case 1:
        return o.LoadFile(text(0));
    case 2:
        return o.Destroy();
    case 3:
        return withResult<Variant>(result, [&](Variant* out) { return o.GetMetadataList(out); });
    case 4:
        return withResult<Variant>(result, [&](Variant* out) { return o.GetMetadata(integer(0), out); });
    case 5:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataType(integer(0), out); });
    case 6:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataLength(integer(0), out); });
    case 7:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetMetadataCount(out); });
    case 8:
        return o.LoadHTTP(text(0));
    case 9:
        return withResult<std::string>(result, [&](std::string* out) { return o.GetMetadataName(integer(0), out); });
    case 10:
        return o.SaveThumbnailPNG(integer(0), integer(1), text(2));
    case 11:
        return o.SaveThumbnailJpeg(integer(0), integer(1), text(2));
    case 12:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetWidth(out); });
    case 13:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetHeight(out); });
    case 14:
        return o.SetMetadata(integer(0), bound[1], integer(2), integer(3));
    case 15:
        return o.RemoveMetadata(integer(0));
    case 16:
        return o.RemoveAll();
    case 17:
        return o.ResizeToFit(integer(0), integer(1));
    case 18:
        return o.CopyMetadata(integer(0));
    case 19:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetWidthThumb(out); });
    case 20:
        return withResult<int32_t>(result, [&](int32_t* out) { return o.GetHeightThumb(out); });
    case 21:
        return o.SetJpegQuality(integer(0));
    default:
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
    static imbrelle::ImageMetadataFactory theFactory;
    if (!clsid || !factory)
        return comlite::E_POINTER;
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
