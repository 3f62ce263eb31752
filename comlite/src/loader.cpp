#include <comlite/loader.h>

#include <comlite/errorinfo.h>
#include <comlite/registration.h>
#include <comlite/server.h>

#include "platform/files.h"
#include "platform/safelevels.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace comlite {

namespace {

constexpr char kSource[] = "comlite";

[[noreturn]] void cannotCreate(HRESULT number, const std::string& name, const std::string& why) {
    throw AutomationError(number, kSource, "Cannot create an object of " + name + ": " + why);
}

// A library loaded through its open file, which stays open as long as the library stays loaded: for the life
// of the process.
struct LoadedLibrary {
    dev_t dev;
    ino_t ino;
    void* handle;
};

std::mutex loadedMutex;
std::vector<LoadedLibrary> loadedLibraries;

} // namespace

void* LoadComponentLibrary(const std::string& path) {
    orvex::SafeLevelsRequest request;
    request.path = path;
    request.last = orvex::LastLevel::PrivateFile;
    const orvex::SafeLevels found = orvex::openSafeLevels(request);
    if (found.unsafe)
        throw AutomationError(E_ACCESSDENIED, kSource,
                              "The library " + path + " could be replaced by someone other than the user or root: " +
                                  found.level + ": " + found.reason);
    if (found.fd < 0 && found.reason == orvex::levels::kNotAFile)
        throw AutomationError(E_FAIL, kSource, found.level + " is not a regular file");
    if (found.fd < 0)
        throw AutomationError(E_FAIL, kSource, found.level + ": " + found.reason);
    orvex::UniqueFd file(found.fd);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        throw AutomationError(E_FAIL, kSource, path + ": " + orvex::systemErrorText(errno));
    const auto loadedBefore = [&]() -> const LoadedLibrary* {
        const auto at = std::find_if(loadedLibraries.begin(), loadedLibraries.end(),
                                     [&](const LoadedLibrary& l) { return l.dev == st.st_dev && l.ino == st.st_ino; });
        return at == loadedLibraries.end() ? nullptr : &*at;
    };
    {
        const std::lock_guard<std::mutex> lock(loadedMutex);
        if (const LoadedLibrary* loaded = loadedBefore())
            return loaded->handle;
    }
    // Loaded through the file that was checked: whatever now stands at its path is never read. The system's
    // loader keeps the name it was given for the library (even one it finds loaded already, as another thread
    // may have done meanwhile) and would take a file opened later under the same descriptor number for it: the
    // file stays open, and the name leads to it alone (as dladdr gives it).
    void* library = ::dlopen(orvex::pathOfOpenFile(file.get()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw AutomationError(E_FAIL, kSource, "cannot load " + path + ": " + ::dlerror());
    file.release();
    const std::lock_guard<std::mutex> lock(loadedMutex);
    if (!loadedBefore())
        loadedLibraries.push_back({st.st_dev, st.st_ino, library});
    return library;
}

std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid) {
    return CreateObject(progIdOrClsid, UserRegistryFolder());
}

std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid, const std::filesystem::path& storeFolder) {
    const ClassLocation location = FindClass(progIdOrClsid, storeFolder);
    // Objects keep running code of the library, so it stays loaded for the life of the process.
    void* library = nullptr;
    try {
        library = LoadComponentLibrary(location.libraryPath);
    } catch (const AutomationError& e) {
        cannotCreate(e.number(), progIdOrClsid, e.description());
    }
    const auto getClassObject = reinterpret_cast<GetClassObjectFunction>(::dlsym(library, kGetClassObjectSymbol));
    if (!getClassObject)
        cannotCreate(CLASS_E_CLASSNOTAVAILABLE, progIdOrClsid, location.libraryPath + " exports no class object");
    ClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(&location.clsid, &factory);
    if (FAILED(hr) || !factory)
        cannotCreate(FAILED(hr) ? hr : E_POINTER, progIdOrClsid, "the library has no class object for it");
    std::shared_ptr<Dispatch> object;
    hr = factory->CreateInstance(object);
    if (FAILED(hr) || !object)
        cannotCreate(FAILED(hr) ? hr : E_POINTER, progIdOrClsid, "the class object failed to create it");
    return object;
}

} // namespace comlite
