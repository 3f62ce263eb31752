/*
 * Sends each call to one of two backends by key: the Run key, matched by sameRegistryName so any
 * letter case counts, goes to the autostart folder, and every other key goes to the per-user
 * store. Run key values therefore never become store files.
 */
#include "platform/registry.h"

#include <utility>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool isRunKey(const std::string& key) {
    return sameRegistryName(key, kRunKey);
}

} // namespace

FileRegistry::FileRegistry(const Environment& env)
    : FileRegistry(RegistryStore::userFolder(env), AutostartFolder::forUser(env).folder()) {}

FileRegistry::FileRegistry(fs::path storeFolder, fs::path autostartFolder)
    : store_(std::move(storeFolder)), autostart_(std::move(autostartFolder)) {}

std::optional<std::string> FileRegistry::queryValue(const std::string& key, const std::string& name) const {
    if (isRunKey(key))
        return autostart_.program(name);
    return store_.queryValue(key, name);
}

bool FileRegistry::setValue(const std::string& key, const std::string& name, const std::string& data) {
    if (isRunKey(key))
        return autostart_.write(name, data);
    return store_.setValue(key, name, data);
}

Registry::Deletion FileRegistry::deleteValue(const std::string& key, const std::string& name) {
    if (isRunKey(key)) {
        // Maps the autostart folder's outcomes onto Deletion. Failed breaks out of the switch to
        // the shared return below, which also catches any value the switch does not name.
        switch (autostart_.remove(name)) {
        case AutostartFolder::Removal::Removed:
            return Deletion::Deleted;
        case AutostartFolder::Removal::Absent:
            return Deletion::Absent;
        case AutostartFolder::Removal::Failed:
            break;
        }
        return Deletion::Failed;
    }
    return store_.deleteValue(key, name);
}

Registry::Deletion FileRegistry::deleteKey(const std::string& key) {
    // The Run key has no key file to remove, so deleting it as a whole reports Failed instead of
    // removing every autostart entry.
    if (isRunKey(key))
        return Deletion::Failed;
    return store_.deleteKey(key);
}

} // namespace orvex
