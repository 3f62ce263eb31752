// What the tests of the ImageMetadata object share.
#pragma once

#include <imbrelle/ImageMetadata.h>

#include <gtest/gtest.h>

#include <string>

namespace imbrelle::test {

// The failure the component reports: E_FAIL with error information from "Imbrelle" naming IUnknown.
inline testing::AssertionResult reported(comlite::HRESULT hr, const std::string& description) {
    const std::optional<comlite::ErrorInfo> info = comlite::GetErrorInfo();
    if (hr != comlite::E_FAIL)
        return testing::AssertionFailure() << "result " << hr << ", not E_FAIL";
    if (!info)
        return testing::AssertionFailure() << "no error information";
    if (info->guid != comlite::IID_IUnknown || info->source != "Imbrelle" || info->description != description)
        return testing::AssertionFailure() << "error information " << info->guid.toString() << " '" << info->source
                                           << "' '" << info->description << "'";
    return testing::AssertionSuccess();
}

// Whether the object holds no image: the reading methods then report the start-up error.
inline bool unloaded(ImageMetadata& object) {
    int32_t count = 0;
    return reported(object.GetMetadataCount(&count), "GDI+ error initialization");
}

} // namespace imbrelle::test
