#pragma once
// The window module, libduplix_window.so: the progress window and the calling thread's Qt event loop. The
// library itself needs no Qt; where the process already runs Qt it opens this module from its own folder and
// reaches it through the one entry point below. Both sides are built together, so they share these types.

#include "progress.h"

#include <atomic>
#include <memory>
#include <string>

namespace duplixor::detail {

// What the library lends the window.
struct WindowServices {
    std::atomic<bool>* cancel; // the library's cancel flag
    void (*cancelClicked)();   // what the window's Cancel button does; records its failures, never throws
    std::string animationFile; // the clip the window plays
};

// What the module offers the library.
struct WindowModule {
    // The window frmDuplix where a widget application runs on the calling thread, else none.
    std::unique_ptr<ProgressHost> (*makeHost)();
    // True when the calling thread has a Qt event loop.
    bool (*eventsCanRun)();
    // Lets that loop's pending events run.
    void (*letEventsRun)();
};

inline constexpr char kWindowModuleFile[] = "libduplix_window.so";
inline constexpr char kWindowEntry[] = "duplixWindowModule";

} // namespace duplixor::detail

// The entry point of the module: keeps `services` (which outlive the module's use) and returns the module.
extern "C" __attribute__((visibility("default"))) const duplixor::detail::WindowModule*
duplixWindowModule(const duplixor::detail::WindowServices* services);
