#include <comlite/dispatch.h>

#include <comlite/typelib.h>

#include <dlfcn.h>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace comlite {

namespace {

// The live objects of each library (or program), by its load address. Never destroyed: an object may
// outlive every static of the runtime at the exit of the process.
struct LiveCounts {
    std::mutex mutex;
    std::map<const void*, long> byLibrary;
};

LiveCounts& liveCounts() {
    static LiveCounts* counts = new LiveCounts;
    return *counts;
}

// The load address of the library or program whose code is at `address`.
const void* libraryAt(const void* address) {
    Dl_info info{};
    return ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

const void* countObject(const void* constructingCode) {
    const void* library = libraryAt(constructingCode);
    LiveCounts& counts = liveCounts();
    const std::lock_guard lock(counts.mutex);
    ++counts.byLibrary[library];
    return library;
}

} // namespace

long LiveObjects(const TypeLibrary& typeLibrary) {
    const void* library = libraryAt(&typeLibrary);
    LiveCounts& counts = liveCounts();
    const std::lock_guard lock(counts.mutex);
    const auto it = counts.byLibrary.find(library);
    return it == counts.byLibrary.end() ? 0 : it->second;
}

HRESULT CanUnloadNow(const TypeLibrary& library) {
    return LiveObjects(library) == 0 ? S_OK : S_FALSE;
}

// The return address of a constructor is in the constructor of the derived class, which the library of
// the class compiled.
Dispatch::Dispatch() : library_(countObject(__builtin_return_address(0))) {}

Dispatch::Dispatch(const Dispatch&) : library_(countObject(__builtin_return_address(0))) {}

Dispatch::~Dispatch() {
    LiveCounts& counts = liveCounts();
    const std::lock_guard lock(counts.mutex);
    --counts.byLibrary[library_];
}

HRESULT Dispatch::Invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) {
    GetErrorInfo();
    HRESULT hr = E_FAIL;
    try {
        hr = callMember(dispid, kind, args, result);
    } catch (const AutomationError& e) {
        SetErrorInfo(e.errorInfo(interfaceId()));
        hr = FAILED(e.number()) ? e.number() : DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        SetErrorInfo(ErrorInfo{interfaceId(), {}, e.what(), {}, 0});
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr))
        GetErrorInfo();
    return hr;
}

HRESULT Dispatch::Invoke(DISPID dispid, InvokeKind kind, Variant& result) {
    return Invoke(dispid, kind, std::span<Variant>(), result);
}

HRESULT Dispatch::InterfaceSupportsErrorInfo(const Guid&) const {
    return S_FALSE;
}

HRESULT Dispatch::Advise(std::shared_ptr<Dispatch>, uint32_t&) {
    return E_NOTIMPL;
}

HRESULT Dispatch::Unadvise(uint32_t) {
    return E_NOTIMPL;
}

uint32_t EventSinks::add(std::shared_ptr<Dispatch> sink) {
    const uint32_t cookie = next_++;
    sinks_.emplace(cookie, std::move(sink));
    return cookie;
}

bool EventSinks::remove(uint32_t cookie) {
    return sinks_.erase(cookie) != 0;
}

void EventSinks::raise(DISPID dispid, std::span<Variant> args) const {
    // A sink may disconnect itself or others while it runs: call a snapshot.
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks) {
        Variant ignored;
        sink->Invoke(dispid, InvokeKind::Method, args, ignored);
    }
}

} // namespace comlite
