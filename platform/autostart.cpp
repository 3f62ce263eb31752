/*
 * Writes, reads and removes desktop entries that start one program at login. desktopExecValue
 * turns a path into a quoted, escaped Exec value, and desktopExecProgram undoes it, so a path
 * stored by write comes back from program. Every member checks the entry name with isValidName
 * before touching a file. Entries are written through atomicWrite, so a reader sees either the
 * whole old entry or the whole new one.
 */
#include "platform/autostart.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/lines.h"
#include "platform/utf8.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr char kGroup[] = "[Desktop Entry]";
// Only the first 64 KiB of an entry is read; an Exec line past that point is not found.
constexpr std::streamsize kEntryReadLimit = 64 * 1024;

// Any C0 control other than tab, LF and CR, or DEL, counts; paths and names holding one are
// refused.
bool hasForbiddenControl(const std::string& s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return true;
    }
    return false;
}

// The escapes of a desktop entry value of type string; "\s" (a blank) is read but never written.
constexpr Escapes kStringEscapes{"\\\t\n\r", "\\tnr"};
constexpr Escapes kStringEscapesRead{"\\\t\n\r ", "\\tnrs"};

// The characters that need a backslash before them inside a double-quoted Exec argument.
bool isQuoteEscaped(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

} // namespace

std::optional<std::string> desktopExecValue(const std::string& program) {
    if (program.empty() || !isUtf8(program) || hasForbiddenControl(program))
        return std::nullopt;
    // Example: the path /a"b becomes "/a\"b" here, and the string escapes below turn it into
    // "/a\\"b" in the file.
    std::string quoted = "\"";
    for (const char c : program) {
        if (isQuoteEscaped(c))
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // This pass also escapes the backslashes added above, so a reader must unescape first and
    // parse the quotes afterwards, as desktopExecProgram does.
    return escape(quoted, kStringEscapes);
}

std::optional<std::string> desktopExecProgram(const std::string& exec) {
    // "\s" is accepted on read as a blank, though write never produces it.
    const std::string value = unescape(exec, kStringEscapesRead);
    size_t i = value.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    std::string arg;
    // A quoted argument runs to the first unescaped quote. A backslash is dropped only before one
    // of the four quote-escaped characters; anywhere else it is kept literally.
    if (value[i] == '"') {
        bool closed = false;
        for (++i; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c == '\\' && i + 1 < value.size() && isQuoteEscaped(value[i + 1]))
                ++i;
            arg += value[i];
        }
        // Refused when the quote never closes, or when text follows the closing quote with no
        // blank between, as in "a"b.
        if (!closed || (i < value.size() && value[i] != ' '))
            return std::nullopt;
    } else {
        // An unquoted argument ends at the first blank, and no quote escapes are undone in it.
        const size_t end = value.find(' ', i);
        arg = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    std::string program;
    // Every "%" must come in a pair: "%%" yields one "%", while a lone one such as "%u" makes the
    // value unusable.
    for (size_t k = 0; k < arg.size(); ++k) {
        if (arg[k] == '%') {
            if (k + 1 >= arg.size() || arg[k + 1] != '%')
                return std::nullopt;
            ++k;
        }
        program += arg[k];
    }
    if (program.empty())
        return std::nullopt;
    return program;
}

AutostartFolder AutostartFolder::forUser(const Environment& env) {
    return AutostartFolder(fs::path(xdgConfigHome(env)) / "autostart");
}

// Besides the rules above, tab, LF, CR and every other refused control are rejected, and the name
// must be valid UTF-8.
bool AutostartFolder::isValidName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos && !hasForbiddenControl(name) &&
           name.find_first_of("\t\n\r") == std::string::npos && isUtf8(name);
}

fs::path AutostartFolder::entryPath(const std::string& name) const {
    return folder_ / (name + ".desktop");
}

bool AutostartFolder::write(const std::string& name, const std::string& program) {
    if (!isValidName(name))
        return false;
    const auto exec = desktopExecValue(program);
    if (!exec)
        return false;
    std::error_code ec;
    // Errors go into ec, and the is_directory check decides the outcome. A folder that already
    // exists passes, while a file standing in its place fails.
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec))
        return false;
    const std::string content =
        std::string(kGroup) + "\nType=Application\nName=" + escape(name, kStringEscapes) + "\nExec=" + *exec + "\n";
    // The entry is readable by everyone and writable only by its owner.
    return atomicWrite(entryPath(name), content, 0644);
}

std::optional<std::string> AutostartFolder::program(const std::string& name) const {
    if (!isValidName(name))
        return std::nullopt;
    std::ifstream in(entryPath(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content(static_cast<size_t>(kEntryReadLimit), '\0');
    in.read(content.data(), kEntryReadLimit);
    content.resize(static_cast<size_t>(in.gcount()));

    bool inGroup = false;
    // Only keys inside the [Desktop Entry] group count, and any later group header ends it. The
    // first Exec key found wins, and blanks before the "=" are ignored.
    for (const std::string_view line : splitLines(content)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == kGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        if (key != "Exec")
            continue;
        const size_t start = line.find_first_not_of(' ', eq + 1);
        // An Exec key with nothing after the "=" gives an empty value, which desktopExecProgram
        // refuses.
        return desktopExecProgram(start == std::string_view::npos ? std::string() : std::string(line.substr(start)));
    }
    return std::nullopt;
}

AutostartFolder::Removal AutostartFolder::remove(const std::string& name) {
    if (!isValidName(name))
        return Removal::Failed;
    if (::unlink(entryPath(name).c_str()) == 0) {
        // The folder is synced so that the removal of the entry is itself written to disk.
        syncFolder(folder_);
        return Removal::Removed;
    }
    // A missing entry is reported as Absent, kept apart from every other unlink failure.
    return errno == ENOENT ? Removal::Absent : Removal::Failed;
}

} // namespace orvex
