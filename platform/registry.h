#pragma once
// A small per-user registry: keys that hold named text values. Key and value names compare without
// regard to ASCII letter case. The keys live in the registry store (see registrystore.h), the one the
// component runtime registers components in.
//
// The per-user Run key is not kept in that store: each of its values is a desktop entry in the user's
// autostart folder (see autostart.h) whose Exec line starts the program the value names, so the desktop
// starts it at login. The value's data is taken as the program's path.

#include "platform/autostart.h"
#include "platform/registrystore.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvex {

class Environment;

// The key whose values name the programs started at login.
inline constexpr char kRunKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry {
public:
    virtual ~Registry() = default;

    // The value's data; nullopt when the key or the value does not exist or cannot be read.
    virtual std::optional<std::string> queryValue(const std::string& key, const std::string& name) const = 0;

    // Sets the value, creating the key when it is missing. False when nothing was written.
    virtual bool setValue(const std::string& key, const std::string& name, const std::string& data) = 0;

    using Deletion = RegistryDeletion;
    // Deletes the value. Absent when there was no such key or value; Failed when it is still there.
    virtual Deletion deleteValue(const std::string& key, const std::string& name) = 0;
};

class FileRegistry final : public Registry {
public:
    // The store in $XDG_CONFIG_HOME/Pellmark Folvance/registry, the Run key in $XDG_CONFIG_HOME/autostart.
    explicit FileRegistry(const Environment& env);
    FileRegistry(std::filesystem::path storeFolder, std::filesystem::path autostartFolder);

    std::optional<std::string> queryValue(const std::string& key, const std::string& name) const override;
    bool setValue(const std::string& key, const std::string& name, const std::string& data) override;
    Deletion deleteValue(const std::string& key, const std::string& name) override;
    // Deletes the key with all its values (not the Run key). Absent when there was no such key.
    Deletion deleteKey(const std::string& key);

    const std::filesystem::path& storeFolder() const { return store_.folder(); }
    const AutostartFolder& autostart() const { return autostart_; }
    // The file that holds a key of the store.
    std::filesystem::path keyFile(const std::string& key) const { return store_.keyFile(key); }

private:
    RegistryStore store_;
    AutostartFolder autostart_;
};

} // namespace orvex
