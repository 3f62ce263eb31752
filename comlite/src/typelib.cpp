/*
 * Answers lookups in a type library's classes, interfaces and members by linear search, returning
 * null when nothing matches, and binds call arguments to a member's declared arguments.
 */
#include <comlite/typelib.h>

#include <comlite/errorinfo.h>

#include <algorithm>

namespace comlite {

namespace {
// A pointer to the first element the predicate accepts, or nullptr.
template <class Range, class Pred> auto findIn(const Range& range, Pred pred) -> decltype(&*range.begin()) {
    const auto it = std::find_if(range.begin(), range.end(), pred);
    return it == range.end() ? nullptr : &*it;
}
} // namespace

const MemberInfo* InterfaceInfo::member(DISPID dispid, InvokeKind kind) const {
    // Both dispid and kind must match, as a property's get and put share one dispid.
    return findIn(members, [&](const MemberInfo& m) { return m.dispid == dispid && m.kind == kind; });
}

const MemberInfo* InterfaceInfo::member(std::string_view name, InvokeKind kind) const {
    return findIn(members, [&](const MemberInfo& m) { return m.name == name && m.kind == kind; });
}

const MemberInfo& InterfaceInfo::requireMember(DISPID dispid, InvokeKind kind) const {
    const MemberInfo* found = member(dispid, kind);
    if (!found)
        throw AutomationError(DISP_E_MEMBERNOTFOUND, name, "Member not found");
    return *found;
}

// Converts each given argument to its declared type and fills missing trailing ones from their
// defaults; e.g. with three declared and the third optional, two given yield two converted values
// plus the default, while four given throw DISP_E_BADPARAMCOUNT.
std::vector<Variant> MemberInfo::bindArguments(std::span<const Variant> args) const {
    if (args.size() > arguments.size())
        throw AutomationError(DISP_E_BADPARAMCOUNT, name, "Wrong number of arguments");
    std::vector<Variant> bound;
    bound.reserve(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ArgumentInfo& declared = arguments[i];
        if (i >= args.size()) {
            if (!declared.optional)
                throw AutomationError(DISP_E_BADPARAMCOUNT, name, "Argument not optional: " + declared.name);
            bound.push_back(declared.defaultValue);
        } else {
            // A VT_VARIANT argument passes unchanged; conversion errors from changeType propagate
            // to the caller.
            bound.push_back(declared.type == VT_VARIANT ? args[i] : args[i].changeType(declared.type));
        }
    }
    return bound;
}

const ClassInfo* TypeLibrary::findClass(const Guid& clsid) const {
    return findIn(classes, [&](const ClassInfo& c) { return c.clsid == clsid; });
}

const InterfaceInfo* TypeLibrary::findInterface(std::string_view name) const {
    return findIn(interfaces, [&](const InterfaceInfo& i) { return i.name == name; });
}

const InterfaceInfo* TypeLibrary::findInterface(const Guid& iid) const {
    return findIn(interfaces, [&](const InterfaceInfo& i) { return i.iid == iid; });
}

// Major 1 and minor 0 give "1.0".
std::string TypeLibrary::version() const {
    return std::to_string(majorVersion) + "." + std::to_string(minorVersion);
}

} // namespace comlite
