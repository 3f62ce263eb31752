// A small component library that the registration and loader tests register, load and call.
#include "testserver.h"

#include <comlite/dispatch.h>
#include <comlite/errorinfo.h>
#include <comlite/registration.h>
#include <comlite/server.h>

namespace {

using namespace comlite;
using namespace testserver;

// Builds the type library once, on the first call, as a function-local static. The register,
// unregister, unload and type-library entry points all use this one object, and so does
// Counter::callMember.
const TypeLibrary& library() {
    // Name appears twice under the same dispid, once as PropertyGet and once as PropertyPut, so a
    // lookup needs the kind as well as the dispid to pick one. ICounterEvents is DispatchOnly and
    // only describes the Renamed event that Counter raises.
    static const TypeLibrary lib{
        .name = "CounterLib",
        .libid = kLibId,
        .helpString = "Counter 1.0 Type Library",
        .classes = {{.name = "Counter",
                     .clsid = kClsid,
                     .helpString = "Counter Class",
                     .defaultInterface = "ICounter",
                     .eventInterface = "ICounterEvents",
                     .description = "Counter Class",
                     .progId = kProgId,
                     .versionIndependentProgId = kIndependentProgId}},
        .interfaces =
            {{.name = "ICounter",
              .iid = kIid,
              .members = {{.name = "Add",
                           .dispid = kAdd,
                           .arguments = {{.name = "a", .type = VT_I4},
                                         {.name = "b", .type = VT_I4, .optional = true, .defaultValue = 1}},
                           .result = VT_I4},
                          {.name = "Name", .dispid = kName, .kind = InvokeKind::PropertyGet, .result = VT_BSTR},
                          {.name = "Name",
                           .dispid = kName,
                           .kind = InvokeKind::PropertyPut,
                           .arguments = {{.name = "value", .type = VT_BSTR}}},
                          {.name = "Fail", .dispid = kFail}}},
             {.name = "ICounterEvents",
              .iid = kEventsIid,
              .kind = InterfaceInfo::Kind::DispatchOnly,
              .members = {{.name = "Renamed", .dispid = kRenamed, .arguments = {{.name = "name"}}}}}},
    };
    return lib;
}

// A Dispatch whose members are looked up in the first interface of the library (ICounter). It
// keeps a name and passes Renamed events to the sinks connected to it.
class Counter final : public Dispatch {
public:
    const Guid& interfaceId() const override { return kIid; }

    // The sink is stored in sinks_, and the cookie that add returns is the key that Unadvise later
    // uses to remove it.
    HRESULT Advise(std::shared_ptr<Dispatch> sink, uint32_t& cookie) override {
        cookie = sinks_.add(std::move(sink));
        return S_OK;
    }
    // E_INVALIDARG when remove finds no sink under the cookie, for example a cookie that has
    // already been removed.
    HRESULT Unadvise(uint32_t cookie) override { return sinks_.remove(cookie) ? S_OK : E_INVALIDARG; }

protected:
    // The (dispid, kind) pair is resolved against ICounter's members first, then the raw span is
    // bound through that member's argument list. The switch below therefore reads the bound
    // vector, not args.
    HRESULT callMember(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) override {
        const MemberInfo& member = library().interfaces.front().requireMember(dispid, kind);
        const std::vector<Variant> bound = member.bindArguments(args);
        switch (dispid) {
        case kAdd:
            // bound[1] is read even when the caller passes only a, relying on bindArguments to
            // supply b's declared default of 1. Add(5) then gives 5 + 1 = 6.
            result = bound[0].asInt32() + bound[1].asInt32();
            return S_OK;
        case kName:
            // Get and put share kName, so the kind decides between them. A put stores the new name
            // before raising Renamed, so a sink that reads Name during the event sees the new
            // value.
            if (kind == InvokeKind::PropertyGet) {
                result = name_;
            } else {
                name_ = bound[0].asString();
                // The single event argument is the new name, matching the one argument that
                // Renamed declares in ICounterEvents.
                Variant event[] = {Variant(name_)};
                sinks_.raise(kRenamed, event);
            }
            return S_OK;
        case kFail:
            // Fail throws instead of returning an HRESULT, so the error carries kFailNumber, the
            // source, the description, the help file and help context 42.
            throw AutomationError(kFailNumber, "Counter", "Failed on purpose", "counter.hlp", 42);
        }
        // Reached only for a dispid that none of the cases handles.
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    std::string name_;
    EventSinks sinks_;
};

// Each CreateInstance makes a new Counter, so every created object has its own name and its own
// sinks.
class CounterFactory final : public ClassFactory {
public:
    HRESULT CreateInstance(std::shared_ptr<Dispatch>& object) override {
        object = std::make_shared<Counter>();
        return S_OK;
    }
};

} // namespace

// Registration and unregistration take the same library description.
HRESULT DllRegisterServer() {
    return RegisterServer(library());
}

HRESULT DllUnregisterServer() {
    return UnregisterServer(library());
}

// One static factory lives for the life of the process and is handed out by pointer, so the caller
// neither owns nor frees it. Null arguments give E_POINTER before anything is written. Any other
// clsid sets *factory to nullptr and returns CLASS_E_CLASSNOTAVAILABLE.
HRESULT DllGetClassObject(const Guid* clsid, ClassFactory** factory) {
    static CounterFactory counterFactory;
    if (!clsid || !factory)
        return E_POINTER;
    *factory = *clsid == kClsid ? &counterFactory : nullptr;
    return *factory ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

// The unload decision is handed to CanUnloadNow, with this library's description.
HRESULT DllCanUnloadNow() {
    return CanUnloadNow(library());
}

// The address of the static description, which stays valid while the library stays loaded.
const TypeLibrary* DllGetTypeLibrary() {
    return &library();
}
