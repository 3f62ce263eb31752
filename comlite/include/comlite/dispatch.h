#pragma once
// Late-bound objects: a client calls any member by its dispatch id through Invoke; a component's class
// implements callMember. Objects live in the component's library and are shared with their clients.

#include <comlite/errorinfo.h>
#include <comlite/export.h>
#include <comlite/guid.h>
#include <comlite/types.h>
#include <comlite/variant.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>

namespace comlite {

class COMLITE_API Dispatch {
public:
    // An object counts as alive in the library (or program) whose code constructs it: the code of its class.
    Dispatch();
    Dispatch(const Dispatch&);
    Dispatch& operator=(const Dispatch&) { return *this; }
    virtual ~Dispatch();

    // Calls the member `dispid` with `args` in declaration order (trailing optional arguments may be left
    // out; an argument passed by reference is written back into its element) and puts its result, if
    // any, into `result`. On failure the member's error information is the calling thread's
    // (GetErrorInfo); on success that record is cleared.
    HRESULT Invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result);
    // The same for a member without arguments.
    HRESULT Invoke(DISPID dispid, InvokeKind kind, Variant& result);

    // The default interface of the object.
    virtual const Guid& interfaceId() const = 0;
    // S_OK when the interface reports its failures through error information, S_FALSE otherwise
    // (the default).
    virtual HRESULT InterfaceSupportsErrorInfo(const Guid& iid) const;

    // Connects an event sink: the object calls the sink's Invoke with the event's dispatch id and
    // arguments whenever it raises an event. E_NOTIMPL for an object without events (the default).
    virtual HRESULT Advise(std::shared_ptr<Dispatch> sink, uint32_t& cookie);
    virtual HRESULT Unadvise(uint32_t cookie);

protected:
    // The member itself. It fails by throwing AutomationError (its number is returned and its fields
    // become the error information of `interfaceId()`), or by calling SetErrorInfo and returning a
    // failing result. DISP_E_MEMBERNOTFOUND for an unknown dispatch id.
    virtual HRESULT callMember(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) = 0;

private:
    const void* library_; // where the object is counted
};

// The event sinks connected to one object.
class COMLITE_API EventSinks {
public:
    uint32_t add(std::shared_ptr<Dispatch> sink);
    bool remove(uint32_t cookie);
    // Calls every sink in the order they were connected; arguments passed by reference carry what the
    // sinks wrote into them. A sink's failure is ignored.
    void raise(DISPID dispid, std::span<Variant> args) const;

private:
    std::map<uint32_t, std::shared_ptr<Dispatch>> sinks_;
    uint32_t next_ = 1;
};

// Creates the objects of one class.
class COMLITE_API ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual HRESULT CreateInstance(std::shared_ptr<Dispatch>& object) = 0;
};

// The number of objects alive in the library (or program) that holds `library`: a component passes its own
// type library. S_OK from CanUnloadNow when it is 0, S_FALSE otherwise.
struct TypeLibrary;
COMLITE_API long LiveObjects(const TypeLibrary& library);
COMLITE_API HRESULT CanUnloadNow(const TypeLibrary& library);

} // namespace comlite
