// The library registered with regsvr, created by its ProgID through the loader, called late bound, and
// unregistered again.
#include <imbrelle/ImageMetadata.h>

#include <comlite/dispatch.h>
#include <comlite/errorinfo.h>
#include <comlite/loader.h>
#include <comlite/registration.h>

#include "fixtures.h"
#include "platform/registrystore.h"

#include "regsvrprocess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using comlite::S_OK;
using comlite::Variant;

class ImbrelleRegistration : public testing::Test {
protected:
    // Points XDG_CONFIG_HOME at this test's temporary folder, overwriting any inherited value, and
    // regsvr gets the same folder. This keeps its registrations and the lookups through
    // UserRegistryFolder out of the user's own settings. The folder and its contents are removed
    // when the fixture is destroyed.
    ImbrelleRegistration() { ::setenv("XDG_CONFIG_HOME", root_.path().toLocal8Bit().constData(), 1); }

    // Runs regsvr with the test's registry store: its exit code and what it printed.
    std::pair<int, std::string> regsvr(const QStringList& arguments) const {
        return comlite::test::runRegsvr(IMBRELLE_REGSVR, root_.path().toStdString(), arguments);
    }

    // The key is relative to the classes root. An empty name reads the key's default value. The
    // result is empty when the key or value is absent, which the checks after unregistering rely
    // on.
    std::optional<std::string> value(const std::string& key, const std::string& name = "") const {
        const orvex::RegistryStore store(comlite::UserRegistryFolder());
        return store.queryValue(std::string(comlite::kClassesRoot) + "\\" + key, name);
    }

    QTemporaryDir root_;
};

TEST_F(ImbrelleRegistration, RegistersCreatesByProgIdAndUnregisters) {
    // canonical resolves links and relative parts, because regsvr prints and stores the resolved
    // path. It throws if the library does not exist.
    const std::string library = std::filesystem::canonical(IMBRELLE_LIBRARY).string();
    const std::string clsid = imbrelle::CLSID_ImageMetadata.toString();
    ASSERT_EQ(regsvr({IMBRELLE_LIBRARY}), std::make_pair(0, "Registered " + library + "\n"));

    EXPECT_EQ(clsid, "{2A9EC095-7CDE-4E7A-B793-C3AB54C5C0BE}");
    EXPECT_EQ(value("CLSID\\" + clsid), "ImageMetadata Class");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\ProgID"), "Imbrelle.ImageMetadata.1");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\VersionIndependentProgID"), "Imbrelle.ImageMetadata");
    // Programmable only has to exist, so its value is not compared.
    EXPECT_TRUE(value("CLSID\\" + clsid + "\\Programmable"));
    EXPECT_EQ(value("CLSID\\" + clsid + "\\InprocServer32"), library);
    EXPECT_EQ(value("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\TypeLib"), "{7B61AC14-D6B7-4557-8569-9B88C1570787}");
    for (const std::string progId : {"Imbrelle.ImageMetadata", "Imbrelle.ImageMetadata.1"}) {
        EXPECT_EQ(value(progId), "ImageMetadata Class");
        EXPECT_EQ(value(progId + "\\CLSID"), clsid);
    }
    EXPECT_EQ(value("Imbrelle.ImageMetadata\\CurVer"), "Imbrelle.ImageMetadata.1");
    // -q looks up a ProgID and prints its CLSID and library path on one line.
    EXPECT_EQ(regsvr({"-q", "Imbrelle.ImageMetadata"}), std::make_pair(0, clsid + " " + library + "\n"));

    {
        // This scope ends the object and its fixtures before unregistering, so no instance from
        // the library is alive when its entries are removed.
        imbrelle::test::Fixtures fixtures;
        const std::shared_ptr<comlite::Dispatch> object = comlite::CreateObject("Imbrelle.ImageMetadata");
        ASSERT_TRUE(object);
        std::vector<Variant> file{Variant(fixtures.makeImage("photo.jpg", 40, 30))};
        Variant result;
        using Id = imbrelle::ImageMetadataDispid;
        // Arguments go in as a vector of Variants, and result is reused between calls. The
        // expected height of 30 is the one passed to makeImage.
        ASSERT_EQ(object->Invoke(Id::LoadFile, comlite::InvokeKind::Method, file, result), S_OK);
        ASSERT_EQ(object->Invoke(Id::GetHeight, comlite::InvokeKind::Method, result), S_OK);
        EXPECT_EQ(result, Variant(int32_t{30}));
        std::vector<Variant> missing{Variant(fixtures.path("missing.jpg"))};
        // Through late binding, a failed load still surfaces as E_FAIL, with error information set
        // by the component.
        EXPECT_EQ(object->Invoke(Id::LoadFile, comlite::InvokeKind::Method, missing, result), comlite::E_FAIL);
        const std::optional<comlite::ErrorInfo> info = comlite::GetErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->source, "Imbrelle");
        EXPECT_EQ(info->description, "Load file error.");
        // S_OK here tells late-bound callers that the error information above belongs to this
        // interface.
        EXPECT_EQ(object->InterfaceSupportsErrorInfo(imbrelle::IID_IImageMetadata), S_OK);
    }

    // Unregistering removes the CLSID key and both ProgIDs.
    ASSERT_EQ(regsvr({"-u", IMBRELLE_LIBRARY}), std::make_pair(0, "Unregistered " + library + "\n"));
    EXPECT_FALSE(value("CLSID\\" + clsid));
    EXPECT_FALSE(value("Imbrelle.ImageMetadata"));
    EXPECT_FALSE(value("Imbrelle.ImageMetadata.1"));
    // The query now finds nothing, and regsvr exits with 1.
    EXPECT_EQ(regsvr({"-q", "Imbrelle.ImageMetadata"}).first, 1);
}

} // namespace
