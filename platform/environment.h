#pragma once
// The process environment as an ordered list of NAME=value entries, and the program's own folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

class Environment {
public:
    virtual ~Environment() = default;
    // Entries in the order the environment lists them, each "NAME=value".
    virtual std::vector<std::string> entries() const = 0;
    // The folder of the running executable.
    virtual std::string programFolder() const = 0;
};

class SystemEnvironment final : public Environment {
public:
    std::vector<std::string> entries() const override;
    std::string programFolder() const override;
};

// Walks the entries in order and returns the value of the first one whose beginning equals `name`
// exactly (case included): "ProgramFiles" also matches an earlier "ProgramFiles(x86)=..." entry.
std::optional<std::string> findByPrefix(const Environment& env, std::string_view name);

// Exact-name lookup, for the XDG variables.
std::optional<std::string> findExact(const Environment& env, std::string_view name);

// The Linux stand-in for a variable Windows always defines but this environment lacks altogether:
// ProgramFiles -> the program folder; ALLUSERSPROFILE -> $XDG_DATA_HOME (default ~/.local/share).
// Empty for any other name.
std::string standIn(const Environment& env, std::string_view name);

// $XDG_DATA_HOME, or $HOME/.local/share when it is unset or empty.
std::string xdgDataHome(const Environment& env);
// $XDG_CONFIG_HOME, or $HOME/.config when it is unset or empty.
std::string xdgConfigHome(const Environment& env);

} // namespace orvex
