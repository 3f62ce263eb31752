#include <comlite/typelib.h>

#include <algorithm>

namespace comlite {

namespace {
template <class Range, class Pred>
auto findIn(const Range& range, Pred pred) -> decltype(&*range.begin()) {
    const auto it = std::find_if(range.begin(), range.end(), pred);
    return it == range.end() ? nullptr : &*it;
}
} // namespace

const MemberInfo* InterfaceInfo::member(DISPID dispid, InvokeKind kind) const {
    return findIn(members, [&](const MemberInfo& m) { return m.dispid == dispid && m.kind == kind; });
}

const MemberInfo* InterfaceInfo::member(std::string_view name, InvokeKind kind) const {
    return findIn(members, [&](const MemberInfo& m) { return m.name == name && m.kind == kind; });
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

std::string TypeLibrary::version() const {
    return std::to_string(majorVersion) + "." + std::to_string(minorVersion);
}

} // namespace comlite
