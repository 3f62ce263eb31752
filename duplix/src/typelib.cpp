// The type library "Duplixor": classes, interfaces with their members and dispatch ids, and the error types.

#include "automation.h"

namespace duplixor::automation {

namespace {

using comlite::ArgumentInfo;
using comlite::Guid;
using comlite::InvokeKind;
using comlite::MemberInfo;

// Two of these kinds can share one name and dispatch id: a property that is both read and written
// is listed once as PropertyGet and once as PropertyPut, like UseGUI and ErrorType below.
constexpr auto kGet = InvokeKind::PropertyGet;
constexpr auto kPut = InvokeKind::PropertyPut;
constexpr auto kMethod = InvokeKind::Method;

// The two flags are, in order, optional and by-reference, as optionalBool and byRef below set
// them; the last field is the default value, left empty because this argument is required.
ArgumentInfo arg(const char* name, comlite::VARTYPE type) {
    return ArgumentInfo{name, type, false, false, {}};
}

// The caller may leave this argument out and gets `byDefault` in its place: CopyFile called with
// only its two names runs as if OverWriteExisting were false, FirstFile true and LastFile true.
ArgumentInfo optionalBool(const char* name, bool byDefault) {
    return ArgumentInfo{name, comlite::VT_BOOL, true, false, comlite::Variant(byDefault)};
}

// A by-reference argument lets the callee write a value back. A sink can change FinishedCopying's
// Success this way, which is how the test's VetoingSink turns a copy into a failure.
ArgumentInfo byRef(const char* name, comlite::VARTYPE type) {
    return ArgumentInfo{name, type, false, true, {}};
}

// The help fields of the member are left empty.
MemberInfo member(const char* name, comlite::DISPID dispid, InvokeKind kind, std::vector<ArgumentInfo> args,
                  comlite::VARTYPE result) {
    return MemberInfo{name, dispid, kind, std::move(args), result, {}};
}

// The object's main interface. Each dispatch id comes from duplixId, and the test
// ThePublicHeaderGivesTheTypeLibrarysIds checks that they match the public header in both
// directions.
comlite::InterfaceInfo duplixInterface() {
    using comlite::VT_BOOL, comlite::VT_BSTR, comlite::VT_DISPATCH, comlite::VT_I2, comlite::VT_VARIANT;
    comlite::InterfaceInfo i;
    i.name = "_Duplix";
    i.iid = Guid::literal("{222C6B57-E1D8-4773-969C-7F7EF4CCD0F9}");
    i.hidden = true;
    i.members = {
        member("DuplixError", duplixId::DuplixError, kGet, {}, VT_DISPATCH),
        member("CancelledCopy", duplixId::CancelledCopy, kGet, {}, VT_BOOL),
        member("UseGUI", duplixId::UseGUI, kGet, {}, VT_BOOL),
        member("UseGUI", duplixId::UseGUI, kPut, {arg("UseGUI", VT_BOOL)}, comlite::VT_EMPTY),
        member("CurrentDuplixing", duplixId::CurrentDuplixing, kGet, {}, VT_BSTR),
        member("GetSourceFileName", duplixId::GetSourceFileName, kMethod, {arg("Index", VT_I2)}, VT_BSTR),
        member("GetTargetFileName", duplixId::GetTargetFileName, kMethod, {arg("Index", VT_I2)}, VT_BSTR),
        member("FileCount", duplixId::FileCount, kGet, {}, VT_I2),
        member("CancelCopying", duplixId::CancelCopying, kMethod, {}, VT_BOOL),
        member("ResumeCopying", duplixId::ResumeCopying, kMethod, {}, VT_BOOL),
        member("CopyFile", duplixId::CopyFile, kMethod,
               {arg("FileName", VT_BSTR), arg("TargetFileName", VT_BSTR), optionalBool("OverWriteExisting", false),
                optionalBool("FirstFile", true), optionalBool("LastFile", true)},
               VT_BOOL),
        member("ClearAllFiles", duplixId::ClearAllFiles, kMethod, {}, VT_BOOL),
        member("RemoveFile", duplixId::RemoveFile, kMethod, {arg("FileRef", VT_VARIANT)}, VT_BOOL),
        member("AddFileToCopy", duplixId::AddFileToCopy, kMethod,
               {arg("FileName", VT_BSTR), arg("TargetFileName", VT_BSTR)}, VT_I2),
        member("CopyAllFiles", duplixId::CopyAllFiles, kMethod, {optionalBool("OverWriteExisting", false)}, VT_BOOL),
        member("CloseDown", duplixId::CloseDown, kMethod, {}, VT_BOOL),
    };
    return i;
}

// The error object's interface. The ErrorType put takes its value by reference, and Clear reports
// a VT_BOOL.
comlite::InterfaceInfo errorInterface() {
    using comlite::VT_BSTR, comlite::VT_I4;
    comlite::InterfaceInfo i;
    i.name = "_DuplixError";
    i.iid = Guid::literal("{F5787944-3043-4C1A-9A51-1534B13405E6}");
    i.hidden = true;
    i.members = {
        member("Description", errorId::Description, kGet, {}, VT_BSTR),
        member("HelpContextID", errorId::HelpContextID, kGet, {}, VT_I4),
        member("HelpFile", errorId::HelpFile, kGet, {}, VT_BSTR),
        member("ErrorType", errorId::ErrorType, kGet, {}, VT_I4),
        member("ErrorType", errorId::ErrorType, kPut, {byRef("ErrorType", VT_I4)}, comlite::VT_EMPTY),
        member("Number", errorId::Number, kGet, {}, VT_I4),
        member("Source", errorId::Source, kGet, {}, VT_BSTR),
        member("RaiseCurrent", errorId::RaiseCurrent, kMethod, {}, comlite::VT_EMPTY),
        member("Clear", errorId::Clear, kMethod, {}, comlite::VT_BOOL),
    };
    return i;
}

// This interface is dispatch-only, so sinks receive events only through Invoke. `file` and
// `target` are built once and copied into each event's argument list.
comlite::InterfaceInfo eventInterface() {
    using comlite::VT_BOOL, comlite::VT_BSTR, comlite::VT_I4;
    comlite::InterfaceInfo i;
    i.name = "__Duplix";
    i.iid = Guid::literal("{808A1B44-5599-4ADF-A499-C6BA609F2E33}");
    i.kind = comlite::InterfaceInfo::Kind::DispatchOnly;
    const auto file = arg("FileName", VT_BSTR);
    const auto target = arg("TargetFileName", VT_BSTR);
    // FinishedCopying passes Success and FileSizeBytes by reference, so a sink can overwrite them;
    // the other two events pass only values.
    i.members = {
        member("BlockWritten", eventId::BlockWritten, kMethod, {file, target, arg("BytesWritten", VT_I4)},
               comlite::VT_EMPTY),
        member("BlockRead", eventId::BlockRead, kMethod, {file, target, arg("BytesRead", VT_I4)}, comlite::VT_EMPTY),
        member("FinishedCopying", eventId::FinishedCopying, kMethod,
               {file, target, byRef("Success", VT_BOOL), byRef("FileSizeBytes", VT_I4),
                arg("BytesSucessfullyWritten", VT_I4)},
               comlite::VT_EMPTY),
        member("CopyCancelled", eventId::CopyCancelled, kMethod, {file}, comlite::VT_EMPTY),
    };
    return i;
}

comlite::TypeLibrary makeTypeLibrary() {
    comlite::TypeLibrary library;
    library.name = "Duplixor";
    library.libid = Guid::literal("{D0D82B63-3C4D-4355-99FD-1316FD4DED17}");
    library.helpString = "Harwick Technology File Copying Utility";

    comlite::ClassInfo duplix;
    duplix.name = "Duplix";
    duplix.clsid = Guid::literal("{5BC45CF6-7048-4576-9F62-A142AB24BEE4}");
    duplix.defaultInterface = "_Duplix";
    duplix.eventInterface = "__Duplix";
    duplix.description = "Duplixor.Duplix";
    duplix.progId = "Duplixor.Duplix";
    duplix.versionIndependentProgId = "Duplixor.Duplix";

    // The error class cannot be created, so clients reach its one object only through the Duplix
    // object's DuplixError property.
    comlite::ClassInfo error;
    error.name = "DuplixError";
    error.clsid = Guid::literal("{0743EC74-DFBA-48C4-B26B-4D047974082D}");
    error.creatable = false;
    error.defaultInterface = "_DuplixError";

    // The order of the interfaces is relied on: VetoingSink names itself by interfaces[2], the
    // event interface.
    library.classes = {duplix, error};
    library.interfaces = {duplixInterface(), errorInterface(), eventInterface()};
    // The values 0, 1 and 2 are the ERROR_TYPE_CONSTANTS that the library records errors with.
    library.enums = {{"ERROR_TYPE_CONSTANTS",
                      Guid::literal("{03A581FB-CA8E-4E90-AB9C-2953C2B2B688}"),
                      {{"NO_ERROR", 0}, {"INTERNAL_DLL_ERROR", 1}, {"WINDOWS_ERROR", 2}}}};
    return library;
}

} // namespace

// The function-local static is built once, on the first call, with thread-safe initialisation. The
// reference it returns stays valid for the rest of the program.
const comlite::TypeLibrary& typeLibrary() {
    static const comlite::TypeLibrary library = makeTypeLibrary();
    return library;
}

} // namespace duplixor::automation
