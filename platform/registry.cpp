#include "platform/registry.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/lines.h"

#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr std::streamsize kKeyReadLimit = 1 << 20;

std::string asciiLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool isRunKey(const std::string& key) {
    return asciiLower(key) == asciiLower(kRunKey);
}

// One line of a key file: name=data, with "\", "=", CR, LF, NUL and "[" escaped in both (a line that
// starts with "[" names the key).
constexpr Escapes kFieldEscapes{std::string_view("\\=\n\r\0[", 6), "\\=nr0["};

using Values = std::vector<std::pair<std::string, std::string>>;

// Reads a key file. nullopt when it exists but cannot be read whole; an empty list when it does not exist.
std::optional<Values> readKey(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return ec ? std::nullopt : std::optional<Values>(Values{});
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content(static_cast<size_t>(kKeyReadLimit) + 1, '\0');
    in.read(content.data(), kKeyReadLimit + 1);
    if (in.bad() || in.gcount() > kKeyReadLimit)
        return std::nullopt;
    content.resize(static_cast<size_t>(in.gcount()));

    Values values;
    for (const std::string_view line : splitLines(content)) {
        if (line.empty() || line.front() == '[')
            continue;
        // The first "=" not escaped by a backslash.
        size_t eq = std::string_view::npos;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\')
                ++i;
            else if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        if (eq == std::string_view::npos)
            continue;
        values.emplace_back(unescape(line.substr(0, eq), kFieldEscapes), unescape(line.substr(eq + 1), kFieldEscapes));
    }
    return values;
}

bool writeKey(const fs::path& file, const std::string& key, const Values& values) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string content(1, '[');
    content += escape(key, kFieldEscapes);
    content += "]\n";
    for (const auto& [name, data] : values)
        content += escape(name, kFieldEscapes) + "=" + escape(data, kFieldEscapes) + "\n";
    return atomicWrite(file, content, 0600);
}

Values::iterator findValue(Values& values, const std::string& name) {
    const std::string wanted = asciiLower(name);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (asciiLower(it->first) == wanted)
            return it;
    }
    return values.end();
}

} // namespace

FileRegistry::FileRegistry(const Environment& env)
    : FileRegistry(fs::path(xdgConfigHome(env)) / "Pellmark Folvance" / "registry",
                   AutostartFolder::forUser(env).folder()) {}

FileRegistry::FileRegistry(fs::path storeFolder, fs::path autostartFolder)
    : store_(std::move(storeFolder)), autostart_(std::move(autostartFolder)) {}

fs::path FileRegistry::keyFile(const std::string& key) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char ch : asciiLower(key)) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
            name += ch;
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        }
    }
    if (!name.empty() && name.front() == '.')
        name.replace(0, 1, "%2E");
    return store_ / name;
}

std::optional<std::string> FileRegistry::queryValue(const std::string& key, const std::string& name) const {
    if (isRunKey(key))
        return autostart_.program(name);
    auto values = readKey(keyFile(key));
    if (!values)
        return std::nullopt;
    const auto it = findValue(*values, name);
    if (it == values->end())
        return std::nullopt;
    return it->second;
}

bool FileRegistry::setValue(const std::string& key, const std::string& name, const std::string& data) {
    if (isRunKey(key)) {
        return autostart_.write(name, data);
    }
    if (key.empty())
        return false;
    const fs::path file = keyFile(key);
    auto values = readKey(file);
    if (!values)
        return false;
    if (auto it = findValue(*values, name); it != values->end())
        it->second = data;
    else
        values->emplace_back(name, data);
    return writeKey(file, key, *values);
}

Registry::Deletion FileRegistry::deleteValue(const std::string& key, const std::string& name) {
    if (isRunKey(key)) {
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
    const fs::path file = keyFile(key);
    auto values = readKey(file);
    if (!values)
        return Deletion::Failed;
    const auto it = findValue(*values, name);
    if (it == values->end())
        return Deletion::Absent;
    values->erase(it);
    return writeKey(file, key, *values) ? Deletion::Deleted : Deletion::Failed;
}

Registry::Deletion FileRegistry::deleteKey(const std::string& key) {
    if (isRunKey(key) || key.empty())
        return Deletion::Failed;
    std::error_code ec;
    if (fs::remove(keyFile(key), ec))
        return Deletion::Deleted;
    return ec ? Deletion::Failed : Deletion::Absent;
}

} // namespace orvex
