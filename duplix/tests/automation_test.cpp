// Late-bound use: members called by their dispatch ids, events sent to a late-bound sink, the error object.

#include "automation.h"
#include "copyfixture.h"

#include <comlite/errorinfo.h>

namespace duplixor {
namespace {

using comlite::InvokeKind;
using comlite::Variant;

// A late-bound sink that writes down every event and vetoes every copy.
class VetoingSink final : public comlite::Dispatch {
public:
    std::vector<std::string> events;
    const comlite::Guid& interfaceId() const override { return automation::typeLibrary().interfaces[2].iid; }

protected:
    comlite::HRESULT callMember(comlite::DISPID dispid, InvokeKind, std::span<Variant> args, Variant&) override {
        std::string line = std::to_string(dispid);
        for (const Variant& a : args)
            line += " " + a.changeType(comlite::VT_BSTR).asString();
        events.push_back(line);
        if (dispid == automation::kFinishedCopying)
            args[2] = Variant(false);
        return comlite::S_OK;
    }
};

class DuplixAutomation : public test::CopyFixture {
protected:
    Variant call(comlite::Dispatch& object, comlite::DISPID dispid, std::vector<Variant> args = {},
                 InvokeKind kind = InvokeKind::Method) {
        Variant result;
        lastResult = object.Invoke(dispid, kind, args, result);
        return result;
    }
    comlite::HRESULT lastResult = 0;
};

TEST_F(DuplixAutomation, MembersAreCalledByTheirDispatchIds) {
    auto object = automation::newDuplixObject();
    call(*object, 0x68030002, {Variant(false)}, InvokeKind::PropertyPut); // UseGUI
    EXPECT_EQ(lastResult, comlite::S_OK);
    EXPECT_FALSE(call(*object, 0x68030002, {}, InvokeKind::PropertyGet).asBool());
    EXPECT_EQ(call(*object, 0x6003000E, {Variant("a"), Variant("b")}).asInt16(), -1); // AddFileToCopy
    EXPECT_EQ(call(*object, 0x68030000, {}, InvokeKind::PropertyGet).asInt16(), 1);   // FileCount
    EXPECT_EQ(call(*object, 0x60030007, {Variant(int32_t{0})}).asString(), "a");      // GetSourceFileName
    EXPECT_TRUE(call(*object, 0x6003000D, {Variant("0")}).asBool());                  // RemoveFile
    call(*object, 0x68030000, {}, InvokeKind::PropertyPut);
    EXPECT_EQ(lastResult, comlite::DISP_E_MEMBERNOTFOUND);
    call(*object, 0x60030007, {Variant("not a number")});
    EXPECT_EQ(lastResult, comlite::DISP_E_TYPEMISMATCH);
    call(*object, 0x60030012); // CloseDown
}

TEST_F(DuplixAutomation, CopyFileLeavesOutOptionalArgumentsAndSendsEventsToALateBoundSink) {
    write("src", 10);
    auto object = automation::newDuplixObject();
    call(*object, 0x68030002, {Variant(false)}, InvokeKind::PropertyPut);
    auto sink = std::make_shared<VetoingSink>();
    uint32_t cookie = 0;
    ASSERT_EQ(object->Advise(sink, cookie), comlite::S_OK);
    EXPECT_FALSE(call(*object, 0x6003000B, {Variant(path("src")), Variant(path("dst"))}).asBool());
    const std::string src = path("src"), dst = path("dst");
    EXPECT_EQ(sink->events, (std::vector<std::string>{"2 " + src + " " + dst + " 10", "1 " + src + " " + dst + " 10",
                                                      "3 " + src + " " + dst + " True 10 10"}));
    ASSERT_EQ(object->Unadvise(cookie), comlite::S_OK);
    EXPECT_TRUE(call(*object, 0x6003000B, {Variant(path("src")), Variant(path("dst")), Variant(true)}).asBool());
    EXPECT_EQ(sink->events.size(), 3u);
    call(*object, 0x60030012);
}

TEST_F(DuplixAutomation, TheErrorObjectRaisesThroughInvoke) {
    auto object = automation::newDuplixObject();
    call(*object, 0x60030008, {Variant(int16_t{3})}); // GetTargetFileName out of range
    const auto error = call(*object, 0x68030004, {}, InvokeKind::PropertyGet).asObject();
    ASSERT_TRUE(error);
    EXPECT_EQ(call(*error, 0, {}, InvokeKind::PropertyGet).asInt32(), static_cast<int32_t>(0x80040001));
    call(*error, 0x60030006); // RaiseCurrent
    EXPECT_EQ(lastResult, static_cast<int32_t>(0x80040002));
    const auto info = comlite::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, "DuplixGetTargetFileName Get;");
    EXPECT_EQ(info->description, "Sonaret Error : The index suppplied is invalid.");
    EXPECT_TRUE(call(*error, 0x60030007).asBool()); // Clear
    EXPECT_EQ(call(*error, 0x68030004, {}, InvokeKind::PropertyGet).asString(), "");
    call(*object, 0x60030012);
}

} // namespace
} // namespace duplixor
