// Finding the window module, and what the library does through it: the progress window and the caller's
// event loop. A process that runs no Qt never loads the module, and so no Qt.

#include "library.h"
#include "progress.h"
#include "texts.h"
#include "windowmodule.h"

#include <dlfcn.h>
#include <mutex>

namespace duplixor::detail {

namespace {

// Where no window can be shown.
class NoWindowHost final : public ProgressHost {
public:
    ProgressWindow* window() override { return nullptr; }
    void unload() override {}
};

constexpr char kWindowClass[] = "frmDuplix";
constexpr char kQtCore[] = "libQt6Core.so.6";

// The window's Cancel button: cancels the copy of the kept object.
void cancelClicked() {
    try {
        if (const auto object = selfReference())
            object->CancelCopying();
        else
            recordFailure(runtimeFailure(kErrObjectNotSet, kWindowClass));
    } catch (...) {
        recordFailure(currentFailure(kWindowClass));
    }
}

const WindowServices* services() {
    static const WindowServices* lent =
        new WindowServices{&cancelFlag(), &cancelClicked, libraryFolder() + "/" + texts::kAnimationFile};
    return lent;
}

bool qtIsLoaded() {
    void* qt = ::dlopen(kQtCore, RTLD_LAZY | RTLD_NOLOAD);
    if (!qt)
        return false;
    ::dlclose(qt);
    return true;
}

// The module beside this library, opened only where the process has Qt loaded already. It stays loaded.
const WindowModule* openModule() {
    if (!qtIsLoaded())
        return nullptr;
    const std::string path = libraryFolder() + "/" + kWindowModuleFile;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    const auto entry = reinterpret_cast<const WindowModule* (*)(const WindowServices*)>(::dlsym(module, kWindowEntry));
    if (!entry) {
        ::dlclose(module);
        return nullptr;
    }
    return entry(services());
}

struct ModuleSlot {
    std::once_flag looked;
    std::atomic<const WindowModule*> module{nullptr};
};

ModuleSlot& slot() {
    static ModuleSlot* s = new ModuleSlot; // never destroyed: copies may run during static destruction
    return *s;
}

} // namespace

const WindowModule* windowModule() {
    std::call_once(slot().looked, [] { slot().module = openModule(); });
    return slot().module;
}

void setWindowModule(const WindowModule* (*entry)(const WindowServices*)) {
    std::call_once(slot().looked, [] {});
    slot().module = entry ? entry(services()) : nullptr;
}

std::unique_ptr<ProgressHost> makeWindowHost() {
    if (const WindowModule* module = windowModule())
        return module->makeHost();
    return std::make_unique<NoWindowHost>();
}

void letEventsRun() {
    if (const WindowModule* module = windowModule())
        module->letEventsRun();
}

bool eventsCanRun() {
    const WindowModule* module = windowModule();
    return module && module->eventsCanRun();
}

} // namespace duplixor::detail
