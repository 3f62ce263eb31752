#pragma once
// The state one loaded library shares between all its objects, and the ways errors are recorded into it.

#include "errorrecord.h"

#include <duplix/Duplix.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace duplixor::detail {

class FileSystem;
class ProgressHost;
struct WindowModule;
struct WindowServices;

// The component's own error numbers: the base of interface-specific errors plus n.
constexpr int32_t componentError(int n) {
    return static_cast<int32_t>(0x80040000u + static_cast<uint32_t>(n));
}

// Numbers of the runtime failures the component catches.
enum RuntimeError : int32_t {
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscript = 9,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrObjectNotSet = 91,
    kErrAutomation = 440,
};

// Thrown inside the library for a runtime failure of its own; currentFailure turns it into the failure.
struct RuntimeException {
    RuntimeError number;
};

// A caught runtime failure with its number, its text, and `className` as where it happened.
RuntimeFailure runtimeFailure(RuntimeError number, std::string_view className);
// The failure an exception in flight stands for (call inside a catch block).
RuntimeFailure currentFailure(std::string_view className);

// The cancel flag, shared by every object and the progress window.
std::atomic<bool>& cancelFlag();

// The one error object every member records into.
std::shared_ptr<DuplixError> sharedError();
// Puts `error` in its place; the replaced one is released outside the library's lock.
void replaceSharedError(std::shared_ptr<DuplixError> error);

// The most recently constructed object, kept alive until CloseDown.
std::shared_ptr<Duplix> selfReference();
// Makes `object` (or nothing) the kept object and returns the one it replaces, to be released by the
// caller outside any lock.
std::shared_ptr<Duplix> exchangeSelfReference(std::shared_ptr<Duplix> object);

// Records an error of `type`: `number`, `text` and `source`, with no help file or context.
void record(ERROR_TYPE_CONSTANTS type, int32_t number, const std::string& text, const std::string& source);
// Records error `number` with `text` in `procedure` of the class Duplix, as INTERNAL_DLL_ERROR.
void recordError(int32_t number, const std::string& text, std::string_view procedure);
// Records a failed system call: `code` with the system's text for it (else `fallback`), as WINDOWS_ERROR.
void recordSystemError(int code, const std::string& fallback, std::string_view procedure);
// Copies a caught runtime failure into the shared error object.
void recordFailure(const RuntimeFailure& failure);

// Lets the caller's pending events run when its thread has a Qt event loop; does nothing otherwise.
void letEventsRun();
// True when letEventsRun lets anything run on this thread.
bool eventsCanRun();

// The window module where the process already runs Qt and the module lies beside this library, else
// nullptr; looked for once, on first use.
const WindowModule* windowModule();
// Puts in place the module whose entry point is `entry` (a test that links the window in), or none.
void setWindowModule(const WindowModule* (*entry)(const WindowServices*));

// The folder that holds this library.
std::string libraryFolder();

// The file system the copy engine works through, and the progress window's host. Tests put their own
// in place; nullptr restores the real one.
FileSystem& fileSystem();
void setFileSystem(std::unique_ptr<FileSystem> fs);
ProgressHost& progressHost();
void setProgressHost(std::unique_ptr<ProgressHost> host);

} // namespace duplixor::detail
