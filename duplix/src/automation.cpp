// Duplix and DuplixError objects called by dispatch id, their events sent to late-bound sinks, and the
// entry points through which the library registers itself and hands out objects.

#include "automation.h"

#include <duplix/Duplix.h>

#include <comlite/registration.h>
#include <comlite/server.h>

#include <array>

namespace duplixor::automation {

namespace {

using comlite::DISPID;
using comlite::HRESULT;
using comlite::InvokeKind;
using comlite::Variant;

// The argument at `index` as it came.
const Variant& given(std::span<Variant> args, size_t index) {
    // A missing argument throws DISP_E_BADPARAMCOUNT with source "Duplixor". The value is returned
    // unconverted, so RemoveFile can still tell a number from text.
    if (index >= args.size())
        throw comlite::AutomationError(comlite::DISP_E_BADPARAMCOUNT, "Duplixor", "Argument not optional");
    return args[index];
}

// The argument at `index` converted to `type`, or `fallback` when a trailing optional one is left out.
Variant argument(std::span<Variant> args, size_t index, comlite::VARTYPE type, std::optional<Variant> fallback = {}) {
    // The fallback is returned only when the argument is absent, and it is returned without
    // conversion. An argument that is present always goes through changeType.
    if (index >= args.size() && fallback)
        return *fallback;
    // changeType throws on a bad value, and the AutomationError leaves callMember: "abc" as an
    // index gives DISP_E_TYPEMISMATCH, and 32768 gives DISP_E_OVERFLOW.
    return given(args, index).changeType(type);
}

std::string text(std::span<Variant> args, size_t index) {
    return argument(args, index, comlite::VT_BSTR).asString();
}

// The bool fallback is wrapped in a Variant so that it takes the same path as a given argument.
bool boolean(std::span<Variant> args, size_t index, std::optional<bool> fallback = {}) {
    return argument(args, index, comlite::VT_BOOL, fallback ? std::optional<Variant>(*fallback) : std::nullopt)
        .asBool();
}

// Indexes are int16_t, so the value is converted to VT_I2.
int16_t integer(std::span<Variant> args, size_t index) {
    return argument(args, index, comlite::VT_I2).asInt16();
}

// Sends the events of a Duplix object to a late-bound sink.
class DispatchSink final : public DuplixEvents {
public:
    explicit DispatchSink(std::shared_ptr<comlite::Dispatch> sink) : sink_(std::move(sink)) {}

    // Each handler packs its parameters, in declared order, into Variants and invokes the sink
    // with the matching event dispid.
    void BlockWritten(const std::string& file, const std::string& target, int32_t bytes) override {
        std::array<Variant, 3> args{Variant(file), Variant(target), Variant(bytes)};
        send(eventId::BlockWritten, args);
    }
    void BlockRead(const std::string& file, const std::string& target, int32_t bytes) override {
        std::array<Variant, 3> args{Variant(file), Variant(target), Variant(bytes)};
        send(eventId::BlockRead, args);
    }
    void FinishedCopying(const std::string& file, const std::string& target, bool& success, int32_t& size,
                         int32_t written) override {
        std::array<Variant, 5> args{Variant(file), Variant(target), Variant(success), Variant(size), Variant(written)};
        send(eventId::FinishedCopying, args);
        // Success and size are read back after Invoke, converted, so a sink can change them
        // through args. A sink that stores text "0" in success makes it false.
        success = args[2].changeType(comlite::VT_BOOL).asBool();
        size = args[3].changeType(comlite::VT_I4).asInt32();
    }
    void CopyCancelled(const std::string& file) override {
        std::array<Variant, 1> args{Variant(file)};
        send(eventId::CopyCancelled, args);
    }

private:
    // The result and the HRESULT of Invoke are not used.
    void send(DISPID event, std::span<Variant> args) {
        Variant ignored;
        sink_->Invoke(event, InvokeKind::Method, args, ignored);
    }

    std::shared_ptr<comlite::Dispatch> sink_;
};

// Exposes the shared DuplixError by dispid as the second interface of the type library.
class ErrorObject final : public comlite::Dispatch {
public:
    explicit ErrorObject(std::shared_ptr<DuplixError> error) : error_(std::move(error)) {}

    const comlite::Guid& interfaceId() const override { return typeLibrary().interfaces[1].iid; }
    // Reports error-info support only for its own interface id.
    HRESULT InterfaceSupportsErrorInfo(const comlite::Guid& iid) const override {
        return iid == interfaceId() ? comlite::S_OK : comlite::S_FALSE;
    }

protected:
    // Read-only properties break on any kind other than get and so fall to DISP_E_MEMBERNOTFOUND.
    // ErrorType is the only put. RaiseCurrent and Clear answer to any kind.
    HRESULT callMember(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) override {
        const bool get = kind == InvokeKind::PropertyGet;
        switch (dispid) {
        case errorId::Description:
            if (!get)
                break;
            result = Variant(error_->Description());
            return comlite::S_OK;
        case errorId::HelpContextID:
            if (!get)
                break;
            result = Variant(error_->HelpContextID());
            return comlite::S_OK;
        case errorId::HelpFile:
            if (!get)
                break;
            result = Variant(error_->HelpFile());
            return comlite::S_OK;
        case errorId::ErrorType:
            if (get)
                result = Variant(static_cast<int32_t>(error_->ErrorType()));
            else
                error_->ErrorType(static_cast<ERROR_TYPE_CONSTANTS>(argument(args, 0, comlite::VT_I4).asInt32()));
            return comlite::S_OK;
        case errorId::Number:
            if (!get)
                break;
            result = Variant(error_->Number());
            return comlite::S_OK;
        case errorId::Source:
            if (!get)
                break;
            result = Variant(error_->Source());
            return comlite::S_OK;
        case errorId::RaiseCurrent:
            // RaiseCurrent throws when it raises, so S_OK is reached only when nothing was raised.
            error_->RaiseCurrent();
            return comlite::S_OK;
        case errorId::Clear:
            result = Variant(error_->Clear());
            return comlite::S_OK;
        default:
            break;
        }
        return comlite::DISP_E_MEMBERNOTFOUND;
    }

private:
    std::shared_ptr<DuplixError> error_;
};

class DuplixObject final : public comlite::Dispatch {
public:
    // Duplix::create empties the shared error object and makes the new object the one the library
    // keeps alive.
    DuplixObject() : object_(Duplix::create()) {}

    const comlite::Guid& interfaceId() const override { return typeLibrary().interfaces[0].iid; }

    HRESULT Advise(std::shared_ptr<comlite::Dispatch> sink, uint32_t& cookie) override {
        // A null sink gets E_POINTER before anything is connected. Otherwise the sink is wrapped
        // in a DispatchSink, and the cookie comes from Duplix::Advise.
        if (!sink)
            return comlite::E_POINTER;
        cookie = object_->Advise(std::make_shared<DispatchSink>(std::move(sink)));
        return comlite::S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override {
        object_->Unadvise(cookie);
        return comlite::S_OK;
    }

protected:
    HRESULT callMember(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant& result) override {
        // UseGUI is the only put. Gets and method calls both go to the switch, whatever their
        // kind.
        if (kind == InvokeKind::PropertyPut) {
            if (dispid != duplixId::UseGUI)
                return comlite::DISP_E_MEMBERNOTFOUND;
            object_->UseGUI(boolean(args, 0));
            return comlite::S_OK;
        }
        Duplix& d = *object_;
        switch (dispid) {
        case duplixId::DuplixError:
            // Each read wraps the current shared DuplixError in a new ErrorObject.
            result = Variant(errorObject(d.DuplixError()));
            break;
        case duplixId::CancelledCopy:
            result = Variant(d.CancelledCopy());
            break;
        case duplixId::UseGUI:
            result = Variant(d.UseGUI());
            break;
        case duplixId::CurrentDuplixing:
            result = Variant(d.CurrentDuplixing());
            break;
        case duplixId::GetSourceFileName:
            result = Variant(d.GetSourceFileName(integer(args, 0)));
            break;
        case duplixId::GetTargetFileName:
            result = Variant(d.GetTargetFileName(integer(args, 0)));
            break;
        case duplixId::FileCount:
            result = Variant(d.FileCount());
            break;
        case duplixId::CancelCopying:
            result = Variant(d.CancelCopying());
            break;
        case duplixId::ResumeCopying:
            result = Variant(d.ResumeCopying());
            break;
        case duplixId::CopyFile:
            // The trailing optional arguments default to false, true and true, as CopyFile's own
            // defaults do. The two paths have no fallback, so leaving one out gives
            // DISP_E_BADPARAMCOUNT.
            result = Variant(d.CopyFile(text(args, 0), text(args, 1), boolean(args, 2, false), boolean(args, 3, true),
                                        boolean(args, 4, true)));
            break;
        case duplixId::ClearAllFiles:
            result = Variant(d.ClearAllFiles());
            break;
        case duplixId::RemoveFile:
            // The raw Variant is passed so that the number-or-text distinction survives.
            result = Variant(d.RemoveFile(given(args, 0)));
            break;
        case duplixId::AddFileToCopy:
            result = Variant(d.AddFileToCopy(text(args, 0), text(args, 1)));
            break;
        case duplixId::CopyAllFiles:
            result = Variant(d.CopyAllFiles(boolean(args, 0, false)));
            break;
        case duplixId::CloseDown:
            result = Variant(d.CloseDown());
            break;
        default:
            return comlite::DISP_E_MEMBERNOTFOUND;
        }
        return comlite::S_OK;
    }

private:
    std::shared_ptr<Duplix> object_;
};

class DuplixFactory final : public comlite::ClassFactory {
public:
    // Each call creates a new DuplixObject, and so a new Duplix.
    HRESULT CreateInstance(std::shared_ptr<comlite::Dispatch>& object) override {
        object = newDuplixObject();
        return comlite::S_OK;
    }
};

} // namespace

std::shared_ptr<comlite::Dispatch> newDuplixObject() {
    return std::make_shared<DuplixObject>();
}

std::shared_ptr<comlite::Dispatch> errorObject(std::shared_ptr<DuplixError> error) {
    return std::make_shared<ErrorObject>(std::move(error));
}

} // namespace duplixor::automation

extern "C" {

COMLITE_EXPORT comlite::HRESULT DllRegisterServer() {
    return comlite::RegisterServer(duplixor::automation::typeLibrary());
}

COMLITE_EXPORT comlite::HRESULT DllUnregisterServer() {
    return comlite::UnregisterServer(duplixor::automation::typeLibrary());
}

// One static factory is handed out by pointer. Null arguments give E_POINTER, and any clsid other
// than the first class's gives CLASS_E_CLASSNOTAVAILABLE with *factory left untouched.
COMLITE_EXPORT comlite::HRESULT DllGetClassObject(const comlite::Guid* clsid, comlite::ClassFactory** factory) {
    static duplixor::automation::DuplixFactory duplixFactory;
    if (!clsid || !factory)
        return comlite::E_POINTER;
    if (*clsid != duplixor::automation::typeLibrary().classes[0].clsid)
        return comlite::CLASS_E_CLASSNOTAVAILABLE;
    *factory = &duplixFactory;
    return comlite::S_OK;
}

// The unload decision is handed to CanUnloadNow, with this library's type library.
COMLITE_EXPORT comlite::HRESULT DllCanUnloadNow() {
    return comlite::CanUnloadNow(duplixor::automation::typeLibrary());
}

COMLITE_EXPORT const comlite::TypeLibrary* DllGetTypeLibrary() {
    return &duplixor::automation::typeLibrary();
}

} // extern "C"
