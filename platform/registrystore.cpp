/*
 * Keeps each registry key as one text file in the store folder: a "[key]" header line, then one
 * escaped name=data line per value. Every change reads the whole file, edits the value list in
 * memory and writes the file again through atomicWrite. Names match by sameRegistryName. Key file
 * names are lower-cased and percent-encoded, so keys that differ only in case share one file. Lock
 * guards changes to several keys with an flock on the folder.
 */
#include "platform/registrystore.h"

#include "platform/environment.h"
#include "platform/lines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// A key file larger than 1 MiB (1048576 bytes) counts as unreadable: queries give nullopt and
// changes fail, so the file is not loaded or rewritten.
constexpr size_t kKeyReadLimit = 1 << 20;

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of a key file: name=data, with "\", "=", CR, LF, NUL and "[" escaped in both (a line that
// starts with "[" names the key).
constexpr Escapes kFieldEscapes{std::string_view("\\=\n\r\0[", 6), "\\=nr0["};

using Values = std::vector<std::pair<std::string, std::string>>;

// Reads a key file. nullopt when it exists but cannot be read whole; an empty list when it does not exist.
std::optional<Values> readKey(const fs::path& file) {
    // A missing file, or a missing folder on the way, means the key does not exist yet. The empty
    // list lets setValue create it.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<Values>(Values{}) : std::nullopt;
    std::string content;
    char block[8192];
    for (;;) {
        const ssize_t n = readSome(fd.get(), block, sizeof block);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        content.append(block, static_cast<size_t>(n));
        if (content.size() > kKeyReadLimit)
            return std::nullopt;
    }

    Values values;
    for (const std::string_view line : splitLines(content)) {
        if (line.empty() || line.front() == '[')
            continue;
        // The first "=" not escaped by a backslash.
        size_t eq = std::string_view::npos;
        for (size_t i = 0; i < line.size(); ++i) {
            // A backslash escapes the character after it, so skipping that character keeps an
            // escaped "=" from ending the name: "a\=b=c" splits into name "a=b" and data "c".
            if (line[i] == '\\')
                ++i;
            else if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        // Lines with no unescaped "=" are skipped. They are not written back at the next rewrite.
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

// A linear search where the first case-insensitive match wins. Because setValue updates that match
// in place, one name keeps a single entry.
Values::iterator findValue(Values& values, const std::string& name) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (sameRegistryName(it->first, name))
            return it;
    }
    return values.end();
}

} // namespace

bool sameRegistryName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

fs::path RegistryStore::userFolder(const Environment& env) {
    return fs::path(xdgConfigHome(env)) / "Pellmark Folvance" / "registry";
}

fs::path RegistryStore::keyFile(const std::string& key) const {
    // Letters are lower-cased, and every byte outside a-z, 0-9, ".", "_" and "-" becomes %XX in
    // upper-case hex. So "Soft\Key" and "SOFT\KEY" both give "soft%5Ckey". A leading "." is
    // encoded as well, so no key file is hidden or named "." or "..".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(asciiLower(ch));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        }
    }
    if (!name.empty() && name.front() == '.')
        name.replace(0, 1, "%2E");
    return folder_ / name;
}

std::optional<std::string> RegistryStore::queryValue(const std::string& key, const std::string& name) const {
    auto values = readKey(keyFile(key));
    if (!values)
        return std::nullopt;
    const auto it = findValue(*values, name);
    if (it == values->end())
        return std::nullopt;
    return it->second;
}

bool RegistryStore::setValue(const std::string& key, const std::string& name, const std::string& data) {
    // An empty key would name the folder itself, so it is refused here and in deleteKey.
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

RegistryDeletion RegistryStore::deleteValue(const std::string& key, const std::string& name) {
    const fs::path file = keyFile(key);
    auto values = readKey(file);
    if (!values)
        return RegistryDeletion::Failed;
    const auto it = findValue(*values, name);
    if (it == values->end())
        return RegistryDeletion::Absent;
    // Removing the last value still rewrites the file with just its header, so the key remains.
    values->erase(it);
    return writeKey(file, key, *values) ? RegistryDeletion::Deleted : RegistryDeletion::Failed;
}

RegistryDeletion RegistryStore::deleteKey(const std::string& key) {
    if (key.empty())
        return RegistryDeletion::Failed;
    std::error_code ec;
    // fs::remove gives false with no error when nothing was there, which is Absent.
    if (fs::remove(keyFile(key), ec))
        return RegistryDeletion::Deleted;
    return ec ? RegistryDeletion::Failed : RegistryDeletion::Absent;
}

RegistryStore::Lock RegistryStore::lock(LockKind kind) const {
    if (kind == LockKind::Exclusive) {
        std::error_code ec;
        // Only the exclusive lock creates the folder. A shared lock on a missing folder fails to
        // open and returns a false Lock.
        fs::create_directories(folder_, ec);
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Lock(-1);
    const int operation = kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
    // The wait is retried when a signal interrupts it. Any other error closes the folder and
    // yields a false Lock.
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return Lock(-1);
        }
    }
    return Lock(fd);
}

} // namespace orvex
