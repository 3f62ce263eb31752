// The shared library registered with regsvr, created by its ProgID through the loader, called by the dispatch
// ids its public header gives, and unregistered again. This test is a client: it links the runtime only,
// never the library.

#include <duplix/Duplix.h> // for its dispatch ids only

#include <comlite/loader.h>
#include <comlite/registration.h>

#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include "regsvrprocess.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using comlite::InvokeKind;
using comlite::Variant;

// Runs the regsvr tool at REGSVR_PATH against root; callers read the first member as the exit
// status and the second as the text the tool printed.
std::pair<int, std::string> regsvr(const fs::path& root, const QStringList& args) {
    return comlite::test::runRegsvr(REGSVR_PATH, root, args);
}

class DuplixRegistration : public ::testing::Test {
protected:
    // Sets XDG_CONFIG_HOME to the temporary folder before each test, overwriting any inherited
    // value, so configuration looked up through it resolves under root.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", root.c_str(), 1); }

    orvex::test::TempDir tmp;
    // Members initialise in declaration order, so tmp already exists when root copies its path.
    fs::path root = tmp.path();
};

TEST_F(DuplixRegistration, RegisterCreateByProgIdAndUnregister) {
    // The canonical path is registered, so it matches character for character the path the query
    // prints back.
    const std::string library = fs::canonical(DUPLIX_LIBRARY).string();
    EXPECT_EQ(regsvr(root, {QString::fromStdString(library)}).first, 0);

    // With -q the tool prints the class id and the registered library, separated by a space and
    // followed by a newline.
    const auto [found, where] = regsvr(root, {"-q", "Duplixor.Duplix"});
    EXPECT_EQ(found, 0);
    EXPECT_EQ(where, "{5BC45CF6-7048-4576-9F62-A142AB24BEE4} " + library + "\n");

    const auto object = comlite::CreateObject("Duplixor.Duplix");
    ASSERT_TRUE(object);
    std::vector<Variant> pair{Variant("a"), Variant("b")};
    Variant result;
    using Id = duplixor::DuplixDispid;
    EXPECT_EQ(object->Invoke(Id::AddFileToCopy, InvokeKind::Method, pair, result), comlite::S_OK);
    // Through dispatch, AddFileToCopy answers -1, read as a 16-bit integer.
    EXPECT_EQ(result.asInt16(), -1);
    EXPECT_EQ(object->Invoke(Id::FileCount, InvokeKind::PropertyGet, result), comlite::S_OK);
    EXPECT_EQ(result.asInt16(), 1);
    // A 16-bit index of 0 names the first file queued.
    std::vector<Variant> first{Variant(int16_t{0})};
    EXPECT_EQ(object->Invoke(Id::GetSourceFileName, InvokeKind::Method, first, result), comlite::S_OK);
    EXPECT_EQ(result, Variant("a"));
    EXPECT_EQ(object->Invoke(Id::DuplixError, InvokeKind::PropertyGet, result), comlite::S_OK);
    // DuplixError answers an object whose Number is 0 while no error has been recorded.
    const auto error = result.asObject();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Invoke(duplixor::DuplixErrorDispid::Number, InvokeKind::PropertyGet, result), comlite::S_OK);
    EXPECT_EQ(result.asInt32(), 0);
    EXPECT_EQ(object->Invoke(Id::CloseDown, InvokeKind::Method, result), comlite::S_OK);

    EXPECT_EQ(regsvr(root, {"-u", QString::fromStdString(library)}).first, 0);
    // Once unregistered, the ProgID no longer resolves, so the query exits nonzero.
    EXPECT_NE(regsvr(root, {"-q", "Duplixor.Duplix"}).first, 0);
    const fs::path store = comlite::UserRegistryFolder();
    // The store may never have been created; if it was, unregistering must leave nothing in it.
    if (fs::exists(store)) {
        EXPECT_TRUE(fs::is_empty(store));
    }
}

} // namespace
