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

#include <comlite/guid.h>
#include <comlite/typelib.h>
#include <comlite/types.h>

#include <string>
#include <vector>

namespace orvex {
class FileRegistry;
}

namespace comlite {

inline constexpr char kClassesRoot[] = "HKEY_CLASSES_ROOT";

// The registry store of the process's user ($XDG_CONFIG_HOME/...).
orvex::FileRegistry UserRegistry();

// The absolute path of the library (or program) this runtime is linked into.
std::string ThisModulePath();

// Every key that registering the type library writes, parents before children.
std::vector<std::string> RegistrationKeys(const TypeLibrary& library);

// Writes the keys. SELFREG_E_CLASS when the path is not absolute or a key cannot be written.
HRESULT RegisterServer(const TypeLibrary& library, const std::string& libraryPath, orvex::FileRegistry& registry);
// Deletes exactly the keys RegisterServer writes; keys that are already gone are no failure.
HRESULT UnregisterServer(const TypeLibrary& library, orvex::FileRegistry& registry);
// The same for this library in the user's registry store.
HRESULT RegisterServer(const TypeLibrary& library);
HRESULT UnregisterServer(const TypeLibrary& library);

// Where a class is implemented.
struct ClassLocation {
    Guid clsid;
    std::string libraryPath;
    std::string threadingModel;
};

// Resolves a ProgID (through its CurVer, when it has one) or a braced class id to its class and library. Throws
// AutomationError: REGDB_E_CLASSNOTREG when it is not registered; E_ACCESSDENIED when the store or a
// key it reads may be written by another user or group, or the library path is not absolute.
ClassLocation FindClass(const std::string& progIdOrClsid, const orvex::FileRegistry& registry);

} // namespace comlite
