// The component as late-bound clients and the registry see it: its type library and its objects.
#pragma once

#include <imbrelle/ImageMetadata.h>

#include <comlite/dispatch.h>
#include <comlite/typelib.h>

namespace imbrelle {

// IMBRELLELib: the ImageMetadata class and its IImageMetadata interface with dispatch ids 1 to 21.
const comlite::TypeLibrary& typeLibrary();

// An ImageMetadata object whose methods are called by dispatch id.
class ImageMetadataObject : public comlite::Dispatch {
public:
    const comlite::Guid& interfaceId() const override;
    comlite::HRESULT InterfaceSupportsErrorInfo(const comlite::Guid& iid) const override;

protected:
    comlite::HRESULT callMember(comlite::DISPID dispid, comlite::InvokeKind kind, std::span<comlite::Variant> args,
                                comlite::Variant& result) override;

private:
    ImageMetadata object_;
};

} // namespace imbrelle
