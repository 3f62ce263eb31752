#include <comlite/dispatch.h>

#include <atomic>
#include <exception>
#include <new>
#include <utility>

namespace comlite {

namespace {
std::atomic<long> liveObjects{0};
}

Dispatch::Dispatch() {
    ++liveObjects;
}

Dispatch::Dispatch(const Dispatch&) {
    ++liveObjects;
}

Dispatch::~Dispatch() {
    --liveObjects;
}

HRESULT Dispatch::Invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) {
    std::optional<ErrorInfo> error;
    const HRESULT hr = invokeInLibrary(dispid, kind, args, result, error);
    if (error)
        SetErrorInfo(std::move(*error));
    else
        GetErrorInfo();
    return hr;
}

HRESULT Dispatch::Invoke(DISPID dispid, InvokeKind kind, Variant& result) {
    return Invoke(dispid, kind, std::span<Variant>(), result);
}

HRESULT Dispatch::invokeInLibrary(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result,
                                  std::optional<ErrorInfo>& error) {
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
    error = GetErrorInfo();
    if (SUCCEEDED(hr))
        error.reset();
    return hr;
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

long LiveObjects() {
    return liveObjects.load();
}

HRESULT CanUnloadNow() {
    return LiveObjects() == 0 ? S_OK : S_FALSE;
}

} // namespace comlite
