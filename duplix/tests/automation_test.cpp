// Late-bound use: members called by their dispatch ids, events sent to a late-bound sink, the error object.

#include "automation.h"
#include "copyfixture.h"

#include <comlite/errorinfo.h>

#include <set>
#include <tuple>

namespace duplixor {
namespace {

using comlite::InvokeKind;
using comlite::Variant;

// A late-bound sink that writes down every event and vetoes every copy.
class VetoingSink final : public comlite::Dispatch {
public:
    // One line per event: the dispatch id, then each argument converted to text, separated by
    // single spaces.
    std::vector<std::string> events;
    // The sink presents the event interface's iid, taken from the type library's third interface,
    // __Duplix.
    const comlite::Guid& interfaceId() const override { return automation::typeLibrary().interfaces[2].iid; }

protected:
    // Arguments arrive in declared order, so for FinishedCopying args[2] is the by-reference
    // Success. Writing false into it vetoes the copy after the event line has recorded the value
    // as sent.
    comlite::HRESULT callMember(comlite::DISPID dispid, InvokeKind, std::span<Variant> args, Variant&) override {
        std::string line = std::to_string(dispid);
        for (const Variant& a : args)
            line += " " + a.changeType(comlite::VT_BSTR).asString();
        events.push_back(line);
        if (dispid == automation::eventId::FinishedCopying)
            args[2] = Variant(false);
        return comlite::S_OK;
    }
};

// The fixture's call wraps Invoke. It keeps the HRESULT in lastResult and returns the result
// Variant, so a test can check either one.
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

// Every member of the type library's three interfaces has the dispatch id the public header publishes
// under its name, and every published id names a member.
TEST(DuplixDispatchIds, ThePublicHeaderGivesTheTypeLibrarysIds) {
    using Kind = InvokeKind;
    // The expected table: each interface's members by name and invoke kind, with the ids the
    // public header publishes.
    const struct {
        const char* interfaceName;
        std::vector<std::tuple<const char*, Kind, comlite::DISPID>> members;
    } interfaces[] = {
        {"_Duplix",
         {{"DuplixError", Kind::PropertyGet, DuplixDispid::DuplixError},
          {"CancelledCopy", Kind::PropertyGet, DuplixDispid::CancelledCopy},
          {"UseGUI", Kind::PropertyGet, DuplixDispid::UseGUI},
          {"UseGUI", Kind::PropertyPut, DuplixDispid::UseGUI},
          {"CurrentDuplixing", Kind::PropertyGet, DuplixDispid::CurrentDuplixing},
          {"GetSourceFileName", Kind::Method, DuplixDispid::GetSourceFileName},
          {"GetTargetFileName", Kind::Method, DuplixDispid::GetTargetFileName},
          {"FileCount", Kind::PropertyGet, DuplixDispid::FileCount},
          {"CancelCopying", Kind::Method, DuplixDispid::CancelCopying},
          {"ResumeCopying", Kind::Method, DuplixDispid::ResumeCopying},
          {"CopyFile", Kind::Method, DuplixDispid::CopyFile},
          {"ClearAllFiles", Kind::Method, DuplixDispid::ClearAllFiles},
          {"RemoveFile", Kind::Method, DuplixDispid::RemoveFile},
          {"AddFileToCopy", Kind::Method, DuplixDispid::AddFileToCopy},
          {"CopyAllFiles", Kind::Method, DuplixDispid::CopyAllFiles},
          {"CloseDown", Kind::Method, DuplixDispid::CloseDown}}},
        {"_DuplixError",
         {{"ErrorType", Kind::PropertyGet, DuplixErrorDispid::ErrorType},
          {"ErrorType", Kind::PropertyPut, DuplixErrorDispid::ErrorType},
          {"Description", Kind::PropertyGet, DuplixErrorDispid::Description},
          {"HelpContextID", Kind::PropertyGet, DuplixErrorDispid::HelpContextID},
          {"HelpFile", Kind::PropertyGet, DuplixErrorDispid::HelpFile},
          {"Number", Kind::PropertyGet, DuplixErrorDispid::Number},
          {"Source", Kind::PropertyGet, DuplixErrorDispid::Source},
          {"RaiseCurrent", Kind::Method, DuplixErrorDispid::RaiseCurrent},
          {"Clear", Kind::Method, DuplixErrorDispid::Clear}}},
        {"__Duplix",
         {{"BlockWritten", Kind::Method, DuplixEventDispid::BlockWritten},
          {"BlockRead", Kind::Method, DuplixEventDispid::BlockRead},
          {"FinishedCopying", Kind::Method, DuplixEventDispid::FinishedCopying},
          {"CopyCancelled", Kind::Method, DuplixEventDispid::CopyCancelled}}},
    };
    // Both directions are checked. Each published entry must resolve to a member with the same id,
    // and then each type-library member must be in the published set. A member added on only one
    // side fails the test.
    for (const auto& expected : interfaces) {
        SCOPED_TRACE(expected.interfaceName);
        const comlite::InterfaceInfo* info = automation::typeLibrary().findInterface(expected.interfaceName);
        ASSERT_TRUE(info);
        // The set is keyed by name and kind, because UseGUI and ErrorType each occur twice.
        std::set<std::pair<std::string, Kind>> published;
        for (const auto& [name, kind, dispid] : expected.members) {
            const comlite::MemberInfo* member = info->member(name, kind);
            ASSERT_TRUE(member) << name;
            EXPECT_EQ(member->dispid, dispid) << name;
            published.emplace(name, kind);
        }
        for (const comlite::MemberInfo& member : info->members)
            EXPECT_TRUE(published.contains({member.name, member.kind})) << member.name << " has no published id";
    }
}

// The dispatch ids are written as raw numbers, so the test also pins their values and not just
// their names.
TEST_F(DuplixAutomation, MembersAreCalledByTheirDispatchIds) {
    auto object = automation::newDuplixObject();
    call(*object, 0x68030002, {Variant(false)}, InvokeKind::PropertyPut); // UseGUI
    EXPECT_EQ(lastResult, comlite::S_OK);
    EXPECT_FALSE(call(*object, 0x68030002, {}, InvokeKind::PropertyGet).asBool());
    // AddFileToCopy with two names gives -1, and FileCount then reads 1.
    EXPECT_EQ(call(*object, 0x6003000E, {Variant("a"), Variant("b")}).asInt16(), -1); // AddFileToCopy
    EXPECT_EQ(call(*object, 0x68030000, {}, InvokeKind::PropertyGet).asInt16(), 1);   // FileCount
    // Index is declared VT_I2 but is given an int32. Invoke converts it to the declared type, and
    // 0 names the one file added.
    EXPECT_EQ(call(*object, 0x60030007, {Variant(int32_t{0})}).asString(), "a");      // GetSourceFileName
    // RemoveFile's argument is a VARIANT, so the string "0" is accepted here, and the call reports
    // true.
    EXPECT_TRUE(call(*object, 0x6003000D, {Variant("0")}).asBool());                  // RemoveFile
    // FileCount has only a get, so a put finds no member and fails with DISP_E_MEMBERNOTFOUND.
    call(*object, 0x68030000, {}, InvokeKind::PropertyPut);
    EXPECT_EQ(lastResult, comlite::DISP_E_MEMBERNOTFOUND);
    // Text that cannot become VT_I2 gives DISP_E_TYPEMISMATCH.
    call(*object, 0x60030007, {Variant("not a number")});
    EXPECT_EQ(lastResult, comlite::DISP_E_TYPEMISMATCH);
    // CloseDown ends each test, releasing the object the library keeps alive until then.
    call(*object, 0x60030012); // CloseDown
}

TEST_F(DuplixAutomation, CopyFileLeavesOutOptionalArgumentsAndSendsEventsToALateBoundSink) {
    // The source file holds 10 bytes.
    write("src", 10);
    auto object = automation::newDuplixObject();
    // UseGUI is turned off before the copy.
    call(*object, 0x68030002, {Variant(false)}, InvokeKind::PropertyPut);
    auto sink = std::make_shared<VetoingSink>();
    uint32_t cookie = 0;
    ASSERT_EQ(object->Advise(sink, cookie), comlite::S_OK);
    // Only the two names are passed, so the optional arguments take their defaults. The copy
    // reports false because the sink sets Success to false.
    EXPECT_FALSE(call(*object, 0x6003000B, {Variant(path("src")), Variant(path("dst"))}).asBool());
    const std::string src = path("src"), dst = path("dst");
    // Three events are expected, with ids 2, 1 and 3, one of each for the 10-byte file. The last
    // one carries Success True as sent, size 10 and 10 bytes written.
    EXPECT_EQ(sink->events, (std::vector<std::string>{"2 " + src + " " + dst + " 10", "1 " + src + " " + dst + " 10",
                                                      "3 " + src + " " + dst + " True 10 10"}));
    // After Unadvise the copy is repeated with OverWriteExisting true, since dst now exists.
    // Nothing vetoes it, so it succeeds and the sink receives no more lines.
    ASSERT_EQ(object->Unadvise(cookie), comlite::S_OK);
    EXPECT_TRUE(call(*object, 0x6003000B, {Variant(path("src")), Variant(path("dst")), Variant(true)}).asBool());
    EXPECT_EQ(sink->events.size(), 3u);
    call(*object, 0x60030012);
}

TEST_F(DuplixAutomation, TheErrorObjectRaisesThroughInvoke) {
    auto object = automation::newDuplixObject();
    // With no files added, index 3 is out of range, so the error is recorded into the shared error
    // object.
    call(*object, 0x60030008, {Variant(int16_t{3})}); // GetTargetFileName out of range
    // The DuplixError property returns that shared object as a dispatch object.
    const auto error = call(*object, 0x68030004, {}, InvokeKind::PropertyGet).asObject();
    ASSERT_TRUE(error);
    // Dispatch id 0 reads 0x80040001, which is componentError(1): 0x80040000 + 1.
    EXPECT_EQ(call(*error, 0, {}, InvokeKind::PropertyGet).asInt32(), static_cast<int32_t>(0x80040001));
    // Invoke's HRESULT carries the raised error. The error info's source is the class name
    // directly followed by the procedure text, and its description is the internal prefix followed
    // by the recorded text.
    call(*error, 0x60030006); // RaiseCurrent
    EXPECT_EQ(lastResult, static_cast<int32_t>(0x80040002));
    const auto info = comlite::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, "DuplixGetTargetFileName Get;");
    EXPECT_EQ(info->description, "Sonaret Error : The index suppplied is invalid.");
    // Clear returns true and empties the object, so the same string property then reads "".
    EXPECT_TRUE(call(*error, 0x60030007).asBool()); // Clear
    EXPECT_EQ(call(*error, 0x68030004, {}, InvokeKind::PropertyGet).asString(), "");
    call(*object, 0x60030012);
}

} // namespace
} // namespace duplixor
