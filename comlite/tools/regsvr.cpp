// regsvr: registers a component library in the user's registry store, removes it again, or shows
// where a ProgID's class lives.
//
//   regsvr LIBRARY        runs the library's DllRegisterServer
//   regsvr -u LIBRARY     runs the library's DllUnregisterServer
//   regsvr -q PROGID      prints the class id and the library path

#include <comlite/errorinfo.h>
#include <comlite/loader.h>
#include <comlite/registration.h>
#include <comlite/server.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr int kUsageError = 2;

int usage() {
    std::fprintf(stderr, "usage: regsvr LIBRARY | regsvr -u LIBRARY | regsvr -q PROGID\n");
    return kUsageError;
}

int runEntry(const std::string& library, const char* symbol, const char* done) {
    // The library is checked and loaded through one open file, which stays open while its entry runs: a
    // registration records the path that file has.
    void* handle = nullptr;
    try {
        handle = comlite::LoadComponentLibrary(library);
    } catch (const comlite::AutomationError& e) {
        std::fprintf(stderr, "regsvr: %s\n", e.description().c_str());
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::weakly_canonical(library, ec);
    const auto entry = reinterpret_cast<comlite::RegisterServerFunction>(::dlsym(handle, symbol));
    if (!entry) {
        std::fprintf(stderr, "regsvr: %s is not a component library: it has no %s\n", path.c_str(), symbol);
        return 1;
    }
    const comlite::HRESULT hr = entry();
    if (comlite::FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s of %s failed with 0x%08X\n", symbol, path.c_str(), static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s %s\n", done, path.c_str());
    return 0;
}

int query(const std::string& progId) {
    try {
        const comlite::ClassLocation location = comlite::FindClass(progId);
        std::printf("%s %s\n", location.clsid.toString().c_str(), location.libraryPath.c_str());
        return 0;
    } catch (const comlite::AutomationError& e) {
        std::fprintf(stderr, "regsvr: %s\n", e.description().c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-')
        return runEntry(argv[1], comlite::kRegisterServerSymbol, "Registered");
    if (argc != 3)
        return usage();
    const std::string_view option = argv[1];
    if (option == "-u")
        return runEntry(argv[2], comlite::kUnregisterServerSymbol, "Unregistered");
    if (option == "-q")
        return query(argv[2]);
    return usage();
}
