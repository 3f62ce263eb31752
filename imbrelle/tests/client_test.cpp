// A client of libimbrelle.so: the C interface, and the C++ class, whose errors the runtime holds.
#include <imbrelle/ImageMetadata.h>
#include <imbrelle/imbrelle_c.h>

#include "fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using imbrelle::test::Fixtures;

// Deleter for Object: each handle from imbrelle_create goes back through imbrelle_release when the
// unique_ptr ends, so an ASSERT that leaves the test early still releases it.
struct Released {
    void operator()(ImbrelleImageMetadata* object) const { imbrelle_release(object); }
};
using Object = std::unique_ptr<ImbrelleImageMetadata, Released>;

// Copies a string the library handed out and then frees it with imbrelle_free_string, so a caller
// frees it in one call; a null pointer turns into "(null)", because building a std::string from
// null is undefined and the comparison should fail with readable text instead.
std::string takeText(char* text) {
    const std::string copy = text ? text : "(null)";
    imbrelle_free_string(text);
    return copy;
}

TEST(ClientOfTheLibrary, UsesTheCInterface) {
    Fixtures fixtures;
    const Object object(imbrelle_create());
    // Copying of metadata is switched on before LoadFile, which is the order this test relies on.
    ASSERT_EQ(imbrelle_CopyMetadata(object.get(), 1), 0);
    ASSERT_EQ(imbrelle_LoadFile(object.get(), fixtures.makeTaggedJpeg("tagged.jpg").c_str()), 0);

    char* name = nullptr;
    ASSERT_EQ(imbrelle_GetMetadataName(object.get(), 0x0112, &name), 0);
    EXPECT_EQ(takeText(name), "Orientation");

    ImbrelleValue value{};
    ASSERT_EQ(imbrelle_GetMetadata(object.get(), 0x011A, &value), 0);
    EXPECT_EQ(value.vt, 0x2000 | 3);
    ASSERT_EQ(value.count, 2);
    EXPECT_EQ(std::vector<int32_t>(value.elements, value.elements + 2), (std::vector<int32_t>{72, 1}));
    // Each value that GetMetadata fills is freed before the same struct takes the next result.
    imbrelle_free_value(&value);
    ASSERT_EQ(imbrelle_GetMetadata(object.get(), 0x010F, &value), 0);
    EXPECT_EQ(value.vt, 8);
    EXPECT_STREQ(value.text, "Acme");
    imbrelle_free_value(&value);

    int32_t numbers[] = {1, 3};
    // The two int32 elements {1, 3} set on 0x011B come back from the saved thumbnail as
    // YResolution 1/3, about 0.333333, which is checked within 1e-6.
    const ImbrelleValue rational{0x2000 | 3, 3, 0, nullptr, 2, numbers};
    ASSERT_EQ(imbrelle_SetMetadata(object.get(), 0x011B, &rational, 5, 2), 0);
    const ImbrelleValue doubles{0x2000 | 5, 5, 0, nullptr, 2, numbers};
    // The same elements under the type tag 0x2000 | 5 are refused with E_INVALIDARG.
    EXPECT_EQ(imbrelle_SetMetadata(object.get(), 0x011B, &doubles, 5, 2), comlite::E_INVALIDARG);
    const std::string thumbnail = fixtures.path("thumb.jpg");
    ASSERT_EQ(imbrelle_SaveThumbnailJpeg(object.get(), 32, 24, thumbnail.c_str()), 0);
    EXPECT_NEAR(fixtures.readTags(thumbnail)["IFD0:YResolution"].toDouble(), 1.0 / 3, 1e-6);

    int32_t count = 0;
    // A failing call records error information: the next GetErrorInfo returns 1 and hands back a
    // source and a description, each freed through takeText.
    EXPECT_LT(imbrelle_GetMetadataName(object.get(), 0xA303, &name), 0);
    char* source = nullptr;
    char* description = nullptr;
    ASSERT_EQ(imbrelle_GetErrorInfo(&source, &description), 1);
    EXPECT_EQ(takeText(source), "Imbrelle");
    EXPECT_EQ(takeText(description), "No metadata");
    // This failure records fresh information; GetErrorInfo with null out-pointers still returns 1
    // and uses it up, so the call after it returns 0.
    EXPECT_LT(imbrelle_GetMetadataCount(object.get(), &count), 0);
    EXPECT_EQ(imbrelle_GetErrorInfo(nullptr, nullptr), 1);
    EXPECT_EQ(imbrelle_GetErrorInfo(nullptr, nullptr), 0);
}

TEST(ClientOfTheLibrary, ReadsAFailedCallsErrorInformationFromTheRuntime) {
    // A default-constructed object fails GetWidth with E_FAIL; comlite::GetErrorInfo then yields
    // the recorded description once and nothing on the second call.
    imbrelle::ImageMetadata object;
    int32_t width = 0;
    EXPECT_EQ(object.GetWidth(&width), comlite::E_FAIL);
    const std::optional<comlite::ErrorInfo> info = comlite::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "GDI+ error initialization");
    EXPECT_FALSE(comlite::GetErrorInfo());
}

} // namespace
