#pragma once
// The per-user registry store: keys that hold named text values, one file per key in one folder
// ($XDG_CONFIG_HOME/Pellmark Folvance/registry), each key file rewritten atomically on every change. Key
// and value names compare without regard to ASCII letter case.
//
// The C++ standard library and the system only: the component runtime (libcomlite.so) carries this code
// for component registration and lookup, and the program reads the same store through FileRegistry.

#include "platform/files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

class Environment;

// Whether two key or value names are the same name: equal but for ASCII letter case.
bool sameRegistryName(std::string_view a, std::string_view b);

enum class RegistryDeletion { Deleted, Absent, Failed };

class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // $XDG_CONFIG_HOME/Pellmark Folvance/registry (default ~/.config/...).
    static std::filesystem::path userFolder(const Environment& env);

    const std::filesystem::path& folder() const { return folder_; }
    // The file that holds a key.
    std::filesystem::path keyFile(const std::string& key) const;

    // The value's data; nullopt when the key or the value does not exist or cannot be read.
    std::optional<std::string> queryValue(const std::string& key, const std::string& name) const;
    // Sets the value, creating the key when it is missing. False when nothing was written.
    bool setValue(const std::string& key, const std::string& name, const std::string& data);
    // Absent when there was no such key or value; Failed when it is still there.
    RegistryDeletion deleteValue(const std::string& key, const std::string& name);
    // Deletes the key with all its values.
    RegistryDeletion deleteKey(const std::string& key);

    // A lock on the whole store (an flock on its folder), held until the object is destroyed. A change of
    // several keys that belong together (a registration) holds the exclusive lock for the whole change,
    // and a reading of several keys that belong together holds the shared lock, so neither ever meets half
    // of another one's change. The single-key calls above take no lock.
    class Lock {
    public:
        explicit operator bool() const { return fd_.get() >= 0; }
        // The open folder.
        int fd() const { return fd_.get(); }

    private:
        friend class RegistryStore;
        explicit Lock(int fd) : fd_(fd) {}
        UniqueFd fd_;
    };
    enum class LockKind { Shared, Exclusive };
    // Waits until the lock is granted. The exclusive lock creates the folder when it is missing. A lock
    // that is false when the folder cannot be opened or locked.
    Lock lock(LockKind kind) const;

private:
    std::filesystem::path folder_;
};

} // namespace orvex
