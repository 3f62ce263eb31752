#pragma once
// What a component library exports, with C linkage, for registration and loading. Each component
// defines these five functions; the runtime's registration helpers do the work:
//
//   COMLITE_EXPORT comlite::HRESULT DllRegisterServer() { return comlite::RegisterServer(*DllGetTypeLibrary()); }

#include <comlite/dispatch.h>
#include <comlite/export.h>
#include <comlite/guid.h>
#include <comlite/typelib.h>
#include <comlite/types.h>

// The mark of the five functions: every component library exports its own.
#define COMLITE_EXPORT COMLITE_DSO_EXPORT

extern "C" {
// Writes the registry keys of the library's creatable classes, their ProgIDs, interfaces and type library.
COMLITE_EXPORT comlite::HRESULT DllRegisterServer();
// Removes exactly the keys DllRegisterServer writes.
COMLITE_EXPORT comlite::HRESULT DllUnregisterServer();
// The class object of a creatable class; CLASS_E_CLASSNOTAVAILABLE for any other identifier.
COMLITE_EXPORT comlite::HRESULT DllGetClassObject(const comlite::Guid* clsid, comlite::ClassFactory** factory);
// S_OK when no object of the library is alive, S_FALSE otherwise.
COMLITE_EXPORT comlite::HRESULT DllCanUnloadNow();
// The library's type library.
COMLITE_EXPORT const comlite::TypeLibrary* DllGetTypeLibrary();
}

namespace comlite {
// The names of the exported functions, as the loader looks them up.
inline constexpr char kRegisterServerSymbol[] = "DllRegisterServer";
inline constexpr char kUnregisterServerSymbol[] = "DllUnregisterServer";
inline constexpr char kGetClassObjectSymbol[] = "DllGetClassObject";
inline constexpr char kCanUnloadNowSymbol[] = "DllCanUnloadNow";
inline constexpr char kGetTypeLibrarySymbol[] = "DllGetTypeLibrary";

using RegisterServerFunction = HRESULT (*)();
using GetClassObjectFunction = HRESULT (*)(const Guid*, ClassFactory**);
using GetTypeLibraryFunction = const TypeLibrary* (*)();
} // namespace comlite
