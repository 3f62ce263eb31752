#pragma once
// The description of a component's classes, interfaces, members and enumerations that a component
// fills once and exports, so late-bound clients and registration know what it offers.

#include <comlite/export.h>
#include <comlite/guid.h>
#include <comlite/types.h>
#include <comlite/variant.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace comlite {

struct ArgumentInfo {
    std::string name{};
    VARTYPE type = VT_VARIANT;
    bool optional = false;  // may be left out of the argument list
    bool byRef = false;     // the member may write into it
    Variant defaultValue{}; // the value of a left-out optional argument; VT_EMPTY when it has none
};

struct COMLITE_API MemberInfo {
    std::string name{};
    DISPID dispid = 0;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ArgumentInfo> arguments{}; // in declaration order
    VARTYPE result = VT_EMPTY;             // VT_EMPTY: no result
    std::string helpString{};

    // The arguments the member works with: each given one converted to its declared type (as given for
    // VT_VARIANT), each left-out optional one as its default. Throws AutomationError: DISP_E_BADPARAMCOUNT
    // for too many arguments or a missing required one, else the conversion's error.
    std::vector<Variant> bindArguments(std::span<const Variant> args) const;
};

struct COMLITE_API InterfaceInfo {
    enum class Kind { Dual, DispatchOnly };
    std::string name{};
    Guid iid{};
    Kind kind = Kind::Dual;
    bool hidden = false;
    std::string helpString{};
    std::vector<MemberInfo> members{}; // in interface order

    const MemberInfo* member(DISPID dispid, InvokeKind kind) const;
    const MemberInfo* member(std::string_view name, InvokeKind kind) const;
    // The member; throws AutomationError DISP_E_MEMBERNOTFOUND when the interface has none.
    const MemberInfo& requireMember(DISPID dispid, InvokeKind kind) const;
};

struct EnumInfo {
    std::string name{};
    Guid guid{};
    std::vector<std::pair<std::string, int32_t>> values{};
};

struct ClassInfo {
    std::string name{};
    Guid clsid{};
    std::string helpString{};
    bool creatable = true;          // only creatable classes are registered
    std::string defaultInterface{}; // an interface name of the library
    std::string eventInterface{};   // "" when the class raises no events
    // Registration: the default value of the class key and of its ProgID keys, the ProgID, and the
    // version-independent ProgID (equal to the ProgID, or "", when the class has no versioned one).
    std::string description{};
    std::string progId{};
    std::string versionIndependentProgId{};
    std::string threadingModel = "Apartment";
};

struct COMLITE_API TypeLibrary {
    std::string name{};
    Guid libid{};
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    uint32_t lcid = 0;
    std::string helpString{};
    std::vector<ClassInfo> classes{};
    std::vector<InterfaceInfo> interfaces{};
    std::vector<EnumInfo> enums{};

    const ClassInfo* findClass(const Guid& clsid) const;
    const InterfaceInfo* findInterface(std::string_view name) const;
    const InterfaceInfo* findInterface(const Guid& iid) const;
    // "major.minor".
    std::string version() const;
};

} // namespace comlite
