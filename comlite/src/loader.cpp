#include <comlite/loader.h>

#include <comlite/registration.h>
#include <comlite/server.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace comlite {

namespace {

constexpr char kSource[] = "comlite";

[[noreturn]] void cannotCreate(HRESULT number, const std::string& name, const std::string& why) {
    throw AutomationError(number, kSource, "Cannot create an object of " + name + ": " + why);
}

} // namespace

std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid) {
    return CreateObject(progIdOrClsid, UserRegistryFolder());
}

std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid, const std::filesystem::path& storeFolder) {
    const ClassLocation location = FindClass(progIdOrClsid, storeFolder);
    // Only a regular file is loaded: opening a FIFO would wait for a writer, a device would be read.
    struct stat status {};
    if (::stat(location.libraryPath.c_str(), &status) != 0)
        cannotCreate(E_FAIL, progIdOrClsid, location.libraryPath + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        cannotCreate(E_FAIL, progIdOrClsid, location.libraryPath + " is not a regular file");
    // Objects keep running code of the library, so it stays loaded for the life of the process.
    void* library = ::dlopen(location.libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        cannotCreate(E_FAIL, progIdOrClsid, ::dlerror());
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
