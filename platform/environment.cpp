/*
 * Reads the real process environment from environ, and the running executable's folder from
 * /proc/self/exe. The lookups below work over any Environment, and the XDG defaults are built on
 * them.
 */
#include "platform/environment.h"

#include <filesystem>
#include <unistd.h>

extern char** environ;

namespace orvex {

std::vector<std::string> SystemEnvironment::entries() const {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        out.emplace_back(*e);
    return out;
}

std::string SystemEnvironment::programFolder() const {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current folder is returned instead.
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::optional<std::string> findByPrefix(const Environment& env, std::string_view name) {
    for (const auto& entry : env.entries()) {
        // Only the first name.size() characters are compared, and the first match in list order
        // wins. With entries {"ProgramFiles(x86)=C", "ProgramFiles=D"}, "ProgramFiles" gives "C".
        if (entry.compare(0, name.size(), name) != 0)
            continue;
        const auto eq = entry.find('=');
        // A matching entry without "=" gives an empty value rather than nullopt.
        return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    }
    return std::nullopt;
}

std::optional<std::string> findExact(const Environment& env, std::string_view name) {
    for (const auto& entry : env.entries()) {
        const auto eq = entry.find('=');
        // Entries without "=" are skipped.
        if (eq != std::string::npos && std::string_view(entry).substr(0, eq) == name)
            return entry.substr(eq + 1);
    }
    return std::nullopt;
}

namespace {

std::string xdgHome(const Environment& env, std::string_view var, std::string_view fallback) {
    // Only an absolute value is used; an empty or relative one falls back as if unset. For
    // example, XDG_CONFIG_HOME=cfg with HOME=/home/u gives /home/u/.config. With HOME unset as
    // well, the result is the bare fallback.
    if (auto v = findExact(env, var); v && !v->empty() && v->front() == '/')
        return *v;
    return findExact(env, "HOME").value_or("") + std::string(fallback);
}

} // namespace

std::string xdgDataHome(const Environment& env) {
    return xdgHome(env, "XDG_DATA_HOME", "/.local/share");
}

std::string xdgConfigHome(const Environment& env) {
    return xdgHome(env, "XDG_CONFIG_HOME", "/.config");
}

std::string standIn(const Environment& env, std::string_view name) {
    if (name == "ProgramFiles")
        return env.programFolder();
    if (name == "ALLUSERSPROFILE")
        return xdgDataHome(env);
    return {};
}

} // namespace orvex
