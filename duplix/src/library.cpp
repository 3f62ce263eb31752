// The state shared by every object of the library, and the recording of errors into it.

#include "library.h"

#include "filesystem.h"
#include "progress.h"
#include "texts.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <utility>

namespace duplixor::detail {

namespace {

// One mutex guards all four members, and each accessor below takes it.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<DuplixError> error;
    std::shared_ptr<Duplix> self;
    std::unique_ptr<FileSystem> fs;
    std::unique_ptr<ProgressHost> host;
};

Shared& shared() {
    static Shared* state = new Shared; // never destroyed: objects may outlive static destruction
    return *state;
}

// kErrAutomation, and any value not listed, get the automation error text.
std::string_view runtimeText(RuntimeError number) {
    switch (number) {
    case kErrOverflow:
        return texts::kOverflow;
    case kErrOutOfMemory:
        return texts::kOutOfMemory;
    case kErrSubscript:
        return texts::kSubscriptOutOfRange;
    case kErrTypeMismatch:
        return texts::kTypeMismatch;
    case kErrFileNotFound:
        return texts::kFileNotFound;
    case kErrObjectNotSet:
        return texts::kObjectNotSet;
    case kErrAutomation:
        break;
    }
    return texts::kAutomationError;
}

std::string systemText(int code) {
    char buffer[1024];
    // This is the GNU form of strerror_r, which returns a pointer into `buffer` or to a text of
    // its own. A null pointer becomes "", so callers use their fallback.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? text : "";
}

} // namespace

RuntimeFailure runtimeFailure(RuntimeError number, std::string_view className) {
    RuntimeFailure failure;
    failure.number = number;
    // The source joins the runtime source text and the class name with a dot. The help context and
    // the help file stay 0 and "".
    failure.source = std::string(texts::kRuntimeSource) + "." + std::string(className);
    failure.description = runtimeText(number);
    return failure;
}

RuntimeFailure currentFailure(std::string_view className) {
    try {
        // This rethrows the exception being handled, so it may only be called from inside a catch
        // handler. std::bad_alloc comes before std::exception, its base, so it maps to Out of
        // memory. Other standard exceptions keep their what() text as the description.
        throw;
    } catch (const RuntimeException& e) {
        return runtimeFailure(e.number, className);
    } catch (const std::bad_alloc&) {
        return runtimeFailure(kErrOutOfMemory, className);
    } catch (const std::exception& e) {
        RuntimeFailure failure = runtimeFailure(kErrAutomation, className);
        failure.description = e.what();
        return failure;
    } catch (...) {
        return runtimeFailure(kErrAutomation, className);
    }
}

std::atomic<bool>& cancelFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::shared_ptr<DuplixError> sharedError() {
    std::lock_guard lock(shared().mutex);
    return shared().error;
}

void replaceSharedError(std::shared_ptr<DuplixError> error) {
    // `old` is declared before the lock, so it is destroyed after the lock is released, and the
    // replaced error's destructor runs outside the mutex.
    std::shared_ptr<DuplixError> old;
    std::lock_guard lock(shared().mutex);
    old = std::exchange(shared().error, std::move(error));
}

std::shared_ptr<Duplix> selfReference() {
    std::lock_guard lock(shared().mutex);
    return shared().self;
}

std::shared_ptr<Duplix> exchangeSelfReference(std::shared_ptr<Duplix> object) {
    std::lock_guard lock(shared().mutex);
    // This returns the previous reference, so the caller decides when that object is released.
    return std::exchange(shared().self, std::move(object));
}

void record(ERROR_TYPE_CONSTANTS type, int32_t number, const std::string& text, const std::string& source) {
    // The copy keeps the error object alive for the whole recording even if replaceSharedError
    // runs meanwhile. With no shared error, nothing is recorded.
    const auto error = sharedError();
    if (!error)
        return;
    // ErrorRecord's setters store only into fields that are still empty, so values already
    // recorded stay. The error type is set through the error's own member instead.
    ErrorRecord fields(*error);
    fields.SetNumber(number);
    fields.SetDescription(text);
    error->ErrorType(type);
    fields.SetHelpContextID(0);
    fields.SetHelpFile("");
    fields.SetSource(source);
}

void recordError(int32_t number, const std::string& text, std::string_view procedure) {
    // The procedure is appended directly to the class text, with no separator added.
    record(INTERNAL_DLL_ERROR, number, text, std::string(texts::kDuplixClass) + std::string(procedure));
}

void recordSystemError(int code, const std::string& fallback, std::string_view procedure) {
    const std::string text = systemText(code);
    // Where the system has no text for `code`, `fallback` is used, while the number stays the
    // system code.
    record(WINDOWS_ERROR, code, text.empty() ? fallback : text,
           std::string(texts::kDuplixClass) + std::string(procedure));
}

void recordFailure(const RuntimeFailure& failure) {
    if (const auto error = sharedError())
        ErrorRecord(*error).SetFromErr(failure);
}

std::string libraryFolder() {
    Dl_info info{};
    // The address of a function in this library makes dladdr name the shared object that holds it.
    // When that fails, the result is ".". A bare file name gives "" through folderOf.
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return ".";
    return folderOf(info.dli_fname);
}

FileSystem& fileSystem() {
    std::lock_guard lock(shared().mutex);
    // The POSIX file system is made on first use only. setFileSystem destroys the one it replaces.
    if (!shared().fs)
        shared().fs = std::make_unique<PosixFileSystem>();
    return *shared().fs;
}

void setFileSystem(std::unique_ptr<FileSystem> fs) {
    std::lock_guard lock(shared().mutex);
    shared().fs = std::move(fs);
}

ProgressHost& progressHost() {
    std::lock_guard lock(shared().mutex);
    // The host is made on first use through makeWindowHost, and setProgressHost replaces it and
    // destroys the old one.
    if (!shared().host)
        shared().host = makeWindowHost();
    return *shared().host;
}

void setProgressHost(std::unique_ptr<ProgressHost> host) {
    std::lock_guard lock(shared().mutex);
    shared().host = std::move(host);
}

} // namespace duplixor::detail
