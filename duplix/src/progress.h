#pragma once
// The progress window as the copy engine sees it. The engine depends on these two interfaces only, so it
// works the same with the real window, with a test's recorder, and where no window can be shown.

#include <cstdint>
#include <memory>
#include <string>

namespace duplixor::detail {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // The file being copied, and where from and where to.
    virtual void setCaptions(const std::string& duplixing, const std::string& fromTo) = 0;
    // Restarts the bar: value 0, minimum 0, maximum `max`.
    virtual void restart(int32_t max) = 0;
    virtual void setValue(int32_t value) = 0;
    // Shows the window modeless; returns after its activation wait.
    virtual void showWindow() = 0;
};

class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    // The one window, loaded on first use; nullptr where this process or thread can show none.
    virtual ProgressWindow* window() = 0;
    // Unloads the window; nothing when it is not loaded.
    virtual void unload() = 0;
};

// The real host: the window frmDuplix where a widget application runs on the calling thread, else none.
std::unique_ptr<ProgressHost> makeWindowHost();

} // namespace duplixor::detail
