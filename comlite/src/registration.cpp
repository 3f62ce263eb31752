/*
 * Turns a type library into registry keys and values, and resolves a ProgID or class id back to
 * the library that serves it. registrationEntries lists each key with its values. RegisterServer
 * writes them, and UnregisterServer deletes the keys that RegistrationKeys names, each under an
 * exclusive lock of the store. FindClass takes a shared lock and requires the locked store and
 * each key file it reads to be owned by this user or root and not writable by group or others. It
 * then maps the name through CurVer and CLSID keys to the InprocServer32 path.
 */
#include <comlite/registration.h>

#include <comlite/errorinfo.h>

#include "platform/environment.h"
#include "platform/registrystore.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace comlite {

namespace fs = std::filesystem;

namespace {

constexpr char kSource[] = "comlite";

// One registry key and the named values to set on it, in order.
struct KeyValues {
    std::string key;
    std::vector<std::pair<std::string, std::string>> values; // "" names the default value
};

std::string rootKey(const std::string& name) {
    return std::string(kClassesRoot) + "\\" + name;
}

// A class with only one of its two ProgIDs uses it for both; e.g. an empty progId and
// versionIndependentProgId "A.B" make versioned and independent both "A.B".
void addClass(std::vector<KeyValues>& keys, const TypeLibrary& library, const ClassInfo& c, const std::string& path) {
    const std::string clsid = c.clsid.toString();
    const std::string classKey = rootKey("CLSID\\" + clsid);
    const std::string& versioned = c.progId.empty() ? c.versionIndependentProgId : c.progId;
    const std::string& independent = c.versionIndependentProgId.empty() ? c.progId : c.versionIndependentProgId;
    keys.push_back({classKey, {{"", c.description}}});
    if (!versioned.empty()) {
        keys.push_back({classKey + "\\ProgID", {{"", versioned}}});
        keys.push_back({classKey + "\\VersionIndependentProgID", {{"", independent}}});
    }
    keys.push_back({classKey + "\\Programmable", {{"", ""}}});
    keys.push_back({classKey + "\\InprocServer32", {{"", path}, {"ThreadingModel", c.threadingModel}}});
    keys.push_back({classKey + "\\TypeLib", {{"", library.libid.toString()}}});
    // Without any ProgID, only the CLSID subtree is written.
    if (versioned.empty())
        return;
    keys.push_back({rootKey(versioned), {{"", c.description}}});
    keys.push_back({rootKey(versioned + "\\CLSID"), {{"", clsid}}});
    // A distinct version-independent ProgID gets its own CLSID key and a CurVer pointing at the
    // versioned one, which clsidOf follows.
    if (independent != versioned) {
        keys.push_back({rootKey(independent), {{"", c.description}}});
        keys.push_back({rootKey(independent + "\\CLSID"), {{"", clsid}}});
        keys.push_back({rootKey(independent + "\\CurVer"), {{"", versioned}}});
    }
}

std::vector<KeyValues> registrationEntries(const TypeLibrary& library, const std::string& path) {
    std::vector<KeyValues> keys;
    // Classes not marked creatable get no keys; the type library and interface keys follow the
    // class keys.
    for (const ClassInfo& c : library.classes) {
        if (c.creatable)
            addClass(keys, library, c, path);
    }
    const std::string libid = library.libid.toString();
    const std::string typeLibKey = rootKey("TypeLib\\" + libid + "\\" + library.version());
    char lcid[16];
    // The locale id in lowercase hex with no prefix, e.g. 0x409 becomes "409".
    std::snprintf(lcid, sizeof lcid, "%x", library.lcid);
    keys.push_back({typeLibKey, {{"", library.helpString}}});
    keys.push_back({typeLibKey + "\\" + lcid + "\\linux", {{"", path}}});
    keys.push_back({typeLibKey + "\\FLAGS", {{"", "0"}}});
    keys.push_back({typeLibKey + "\\HELPDIR", {{"", fs::path(path).parent_path().string()}}});
    for (const InterfaceInfo& i : library.interfaces) {
        const std::string interfaceKey = rootKey("Interface\\" + i.iid.toString());
        keys.push_back({interfaceKey, {{"", i.name}}});
        keys.push_back({interfaceKey + "\\TypeLib", {{"", libid}, {"Version", library.version()}}});
    }
    return keys;
}

[[noreturn]] void refuse(HRESULT number, const std::string& description) {
    throw AutomationError(number, kSource, description);
}

// A store file or folder that only its owner (this user or root) may change.
bool safeToTrust(const struct stat& st) {
    // Only the owner may write it: it must be owned by the calling user or by root, with no group
    // or other write bit.
    return (st.st_uid == ::getuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A default value of a key, from a key file that no one else may have written.
std::optional<std::string> trustedDefault(const orvex::RegistryStore& registry, const std::string& key,
                                          const std::string& name = "") {
    // A missing key file is an absent value (nullopt), while a present one that fails safeToTrust
    // throws E_ACCESSDENIED instead of being read.
    const fs::path file = registry.keyFile(key);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    if (!safeToTrust(st))
        refuse(E_ACCESSDENIED, "The registry key " + key + " may be changed by other users: " + file.string());
    return registry.queryValue(key, name);
}

Guid clsidOf(const std::string& progIdOrClsid, const orvex::RegistryStore& registry) {
    // Text that parses as a Guid is taken as the class id without reading the store.
    if (const auto clsid = Guid::parse(progIdOrClsid))
        return *clsid;
    // A version-independent ProgID names its current version, which holds the class id.
    const auto current = trustedDefault(registry, rootKey(progIdOrClsid + "\\CurVer"));
    // An absent or empty CurVer means the name is used as given, so a versioned ProgID goes
    // straight to its CLSID key.
    const std::string progId = current && !current->empty() ? *current : progIdOrClsid;
    const auto text = trustedDefault(registry, rootKey(progId + "\\CLSID"));
    const auto clsid = text ? Guid::parse(*text) : std::nullopt;
    if (!clsid)
        refuse(REGDB_E_CLASSNOTREG, "Class not registered: " + progIdOrClsid);
    return *clsid;
}

// The absolute path of the library (or program) that holds `address`.
std::string libraryHolding(const void* address) {
    Dl_info info{};
    // When dladdr finds no file name, the address is taken to be in the main program.
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return fs::read_symlink("/proc/self/exe").string();
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(info.dli_fname, ec);
    // If canonicalizing fails, the name dladdr gave is kept as it is.
    return ec ? std::string(info.dli_fname) : path.string();
}

} // namespace

std::filesystem::path UserRegistryFolder() {
    return orvex::RegistryStore::userFolder(orvex::SystemEnvironment());
}

std::vector<std::string> RegistrationKeys(const TypeLibrary& library) {
    std::vector<std::string> keys;
    // Paths appear only in values, never in keys, so any path lists the same keys.
    for (KeyValues& entry : registrationEntries(library, "/"))
        keys.push_back(std::move(entry.key));
    return keys;
}

HRESULT RegisterServer(const TypeLibrary& library, const std::string& libraryPath, const fs::path& storeFolder) {
    if (!fs::path(libraryPath).is_absolute())
        return SELFREG_E_CLASS;
    orvex::RegistryStore store(storeFolder);
    const orvex::RegistryStore::Lock lock = store.lock(orvex::RegistryStore::LockKind::Exclusive);
    if (!lock)
        return SELFREG_E_CLASS;
    for (const KeyValues& entry : registrationEntries(library, libraryPath)) {
        for (const auto& [name, data] : entry.values) {
            // The first failed write returns SELFREG_E_CLASS at once, without undoing the values
            // already set.
            if (!store.setValue(entry.key, name, data))
                return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

HRESULT UnregisterServer(const TypeLibrary& library, const fs::path& storeFolder) {
    std::error_code ec;
    // Only a store folder known to be absent counts as nothing registered; an error while checking
    // goes on to the lock.
    if (!fs::exists(storeFolder, ec) && !ec)
        return S_OK; // no store, nothing registered
    orvex::RegistryStore store(storeFolder);
    const orvex::RegistryStore::Lock lock = store.lock(orvex::RegistryStore::LockKind::Exclusive);
    if (!lock)
        return SELFREG_E_CLASS;
    HRESULT hr = S_OK;
    for (const std::string& key : RegistrationKeys(library)) {
        // A failed deletion does not stop the loop: the remaining keys are still deleted and the
        // result becomes SELFREG_E_CLASS.
        if (store.deleteKey(key) == orvex::RegistryDeletion::Failed)
            hr = SELFREG_E_CLASS;
    }
    return hr;
}

HRESULT RegisterServer(const TypeLibrary& library) {
    // Registers the file that holds the TypeLibrary object itself, found from its address.
    return RegisterServer(library, libraryHolding(&library), UserRegistryFolder());
}

HRESULT UnregisterServer(const TypeLibrary& library) {
    return UnregisterServer(library, UserRegistryFolder());
}

ClassLocation FindClass(const std::string& progIdOrClsid, const fs::path& storeFolder) {
    const orvex::RegistryStore registry(storeFolder);
    const orvex::RegistryStore::Lock lock = registry.lock(orvex::RegistryStore::LockKind::Shared);
    struct stat folder {};
    // A store that cannot be locked or examined is reported as the class not being registered.
    if (!lock || ::fstat(lock.fd(), &folder) != 0)
        refuse(REGDB_E_CLASSNOTREG, "Class not registered: " + progIdOrClsid);
    if (!safeToTrust(folder))
        refuse(E_ACCESSDENIED, "The registry folder may be changed by other users: " + storeFolder.string());
    ClassLocation location;
    location.clsid = clsidOf(progIdOrClsid, registry);
    const std::string serverKey = rootKey("CLSID\\" + location.clsid.toString() + "\\InprocServer32");
    const auto path = trustedDefault(registry, serverKey);
    if (!path || path->empty())
        refuse(REGDB_E_CLASSNOTREG, "Class not registered: " + progIdOrClsid);
    // Only absolute library paths are returned, matching what RegisterServer accepts.
    if (!fs::path(*path).is_absolute())
        refuse(E_ACCESSDENIED,
               "The library of " + progIdOrClsid + " is not registered with an absolute path: " + *path);
    location.libraryPath = *path;
    // An absent ThreadingModel value becomes an empty string.
    location.threadingModel = trustedDefault(registry, serverKey, "ThreadingModel").value_or("");
    return location;
}

ClassLocation FindClass(const std::string& progIdOrClsid) {
    return FindClass(progIdOrClsid, UserRegistryFolder());
}

} // namespace comlite
