#pragma once
// Registration of a component library in the per-user registry store, and finding a registered class.
//
// For each creatable class with ProgID P and version-independent ProgID V the library writes:
//   HKEY_CLASSES_ROOT\CLSID\{clsid}                          (default) = description
//   ...\ProgID, ...\VersionIndependentProgID                 (default) = P, V
//   ...\Programmable
//   ...\InprocServer32                                       (default) = the library's absolute path,
//                                                            ThreadingModel
//   ...\TypeLib                                              (default) = {libid}
//   HKEY_CLASSES_ROOT\P, and V when it differs               (default) = description
//   ...\CLSID                                                (default) = {clsid}
//   HKEY_CLASSES_ROOT\V\CurVer                               (default) = P, when V differs from P
// and for the type library and each of its interfaces:
//   HKEY_CLASSES_ROOT\TypeLib\{libid}\major.minor           (default) = help string
//   ...\major.minor\lcid\linux                               (default) = the library's absolute path
//   ...\major.minor\FLAGS, ...\major.minor\HELPDIR
//   HKEY_CLASSES_ROOT\Interface\{iid}                        (default) = name
//   ...\TypeLib                                              (default) = {libid}, Version

#include <comlite/export.h>
#include <comlite/guid.h>
#include <comlite/typelib.h>
#include <comlite/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace comlite {

inline constexpr char kClassesRoot[] = "HKEY_CLASSES_ROOT";

// The folder of the registry store of the process's user: $XDG_CONFIG_HOME/Pellmark Folvance/registry
// (default ~/.config/...). A store is named by its folder: one file per key.
COMLITE_API std::filesystem::path UserRegistryFolder();

// Every key that registering the type library writes, parents before children.
COMLITE_API std::vector<std::string> RegistrationKeys(const TypeLibrary& library);

// Writes the keys into the store. The run holds the store's exclusive lock from start to end, so
// registrations and unregistrations that run at the same time, in this process or others, end as if one
// ran after the other. SELFREG_E_CLASS when the path is not absolute, the store cannot be locked or a key
// cannot be written.
COMLITE_API HRESULT RegisterServer(const TypeLibrary& library, const std::string& libraryPath,
                                   const std::filesystem::path& storeFolder);
// Deletes exactly the keys RegisterServer writes, under the same lock; keys that are already gone are no
// failure.
COMLITE_API HRESULT UnregisterServer(const TypeLibrary& library, const std::filesystem::path& storeFolder);
// The same in the user's store, for the library that holds `library`: a component passes its own type
// library.
COMLITE_API HRESULT RegisterServer(const TypeLibrary& library);
COMLITE_API HRESULT UnregisterServer(const TypeLibrary& library);

// Where a class is implemented.
struct ClassLocation {
    Guid clsid;
    std::string libraryPath;
    std::string threadingModel;
};

// Resolves a ProgID (through its CurVer, when it has one) or a braced class id to its class and library,
// under the store's shared lock. Throws AutomationError: REGDB_E_CLASSNOTREG when it is not registered;
// E_ACCESSDENIED when the store or a key it reads may be written by another user or group, or the library
// path is not absolute.
COMLITE_API ClassLocation FindClass(const std::string& progIdOrClsid, const std::filesystem::path& storeFolder);
// The same in the user's store.
COMLITE_API ClassLocation FindClass(const std::string& progIdOrClsid);

} // namespace comlite
