#pragma once
// Programs the desktop starts when the user logs in: one desktop entry per program in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart/<name>.desktop). The entry's Exec line is the program's
// path, quoted and escaped by the Desktop Entry rules, so any path (blanks, quotes, "$", "%", "`", "\")
// still starts that program and nothing else.

#include <filesystem>
#include <optional>
#include <string>

namespace orvex {

class Environment;

// The Exec value that starts `program` with no arguments: the path as one double-quoted argument
// (with `"`, "`", "$" and "\" escaped by a backslash), every "%" doubled, then the escapes of a
// desktop entry string (backslash, tab, LF, CR). nullopt when the path cannot be carried by a desktop
// entry: empty, not UTF-8, or holding a control character other than tab, LF and CR.
std::optional<std::string> desktopExecValue(const std::string& program);

// The program an Exec value starts (its first argument), undoing the escapes above; nullopt when the
// value is malformed (an unterminated quote, a dangling escape, a "%" that is not "%%" in the program).
std::optional<std::string> desktopExecProgram(const std::string& exec);

class AutostartFolder {
public:
    explicit AutostartFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
    static AutostartFolder forUser(const Environment& env);

    const std::filesystem::path& folder() const { return folder_; }

    // A usable entry name: not empty, no "/" or NUL, not starting with ".".
    static bool isValidName(const std::string& name);
    // folder/<name>.desktop
    std::filesystem::path entryPath(const std::string& name) const;

    // Writes (or replaces) the entry atomically, creating the folder when it is missing. False when
    // nothing was written.
    bool write(const std::string& name, const std::string& program);

    // The program the entry starts; nullopt when there is no such entry or its Exec line cannot be read.
    std::optional<std::string> program(const std::string& name) const;

    enum class Removal { Removed, Absent, Failed };
    // Removes the entry.
    Removal remove(const std::string& name);

private:
    std::filesystem::path folder_;
};

} // namespace orvex
