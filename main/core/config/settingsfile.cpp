#include "core/config/settingsfile.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/config/configtexts.h"
#include "platform/files.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <variant>

namespace orvex {

namespace {

using Field = std::variant<std::string Settings::*, bool Settings::*, int32_t Settings::*, int16_t Settings::*>;

// The fields in the order of the file.
const std::array<Field, 15> kFields = {
    &Settings::SourceFolder,       &Settings::IncludeSubfolders, &Settings::DestinationFolder, &Settings::DoneFolder,
    &Settings::RunNormalAtStartup, &Settings::ScanInterval,      &Settings::DeleteWeekday,     &Settings::DeleteHour,
    &Settings::DeleteMinute,       &Settings::DeleteAmPm,        &Settings::DeleteAgeDays,     &Settings::RunAtStartup,
    &Settings::RejectFolder,       &Settings::OverwriteFiles,    &Settings::LoggingOff,
};

// What some editors put at the start of a text file they save.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isSeparator(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// Reads fields one at a time from the text. When `endIsFinal` is false the text is only the first part of
// a longer file, so a field that runs into its end is incomplete and fails.
class FieldReader {
public:
    FieldReader(std::string_view text, bool endIsFinal) : text_(text), endIsFinal_(endIsFinal) {}

    bool read(std::string& out) {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '"')
            return false;
        const size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const char c = text_[pos_];
            if (c == '\r' || c == '\n' || c == '\0')
                return false; // a text never spans lines
            ++pos_;
        }
        if (pos_ >= text_.size())
            return false; // no closing quote
        out.assign(text_.substr(start, pos_ - start));
        ++pos_;
        while (pos_ < text_.size() && !isSeparator(text_[pos_]))
            ++pos_; // whatever follows the closing quote up to the separator
        skipSeparator();
        return true;
    }

    bool read(bool& out) {
        std::string_view token;
        if (!nextToken(token))
            return false;
        if (token == text::kSettingsTrue)
            out = true;
        else if (token == text::kSettingsFalse)
            out = false;
        else
            return false;
        return true;
    }

    template <typename Int> bool read(Int& out) {
        std::string_view token;
        if (!nextToken(token) || token.empty())
            return false;
        int64_t value = 0;
        const char* end = token.data() + token.size();
        const auto [ptr, ec] = std::from_chars(token.data(), end, value);
        if (ec != std::errc() || ptr != end)
            return false;
        if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
            return false;
        out = static_cast<Int>(value);
        return true;
    }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    void skipSeparator() {
        if (pos_ >= text_.size())
            return;
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
    }

    // An unquoted field: from the first non-blank up to the separator, trailing blanks dropped.
    bool nextToken(std::string_view& token) {
        skipBlanks();
        if (pos_ >= text_.size())
            return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !isSeparator(text_[pos_]))
            ++pos_;
        if (pos_ >= text_.size() && !endIsFinal_)
            return false;
        size_t end = pos_;
        while (end > start && isBlank(text_[end - 1]))
            --end;
        token = text_.substr(start, end - start);
        skipSeparator();
        return true;
    }

    std::string_view text_;
    bool endIsFinal_;
    size_t pos_ = 0;
};

bool parseFields(std::string_view text, bool endIsFinal, Settings& settings) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(sizeof kUtf8Bom - 1);
    FieldReader reader(text, endIsFinal);
    for (const Field& field : kFields) {
        const bool ok = std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                Value value{};
                if (!reader.read(value))
                    return false;
                settings.*member = std::move(value);
                return true;
            },
            field);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool isStorableFolderPath(const std::string& path) {
    for (const char c : path)
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

std::optional<std::string> formatSettingsLine(const Settings& settings) {
    std::string line;
    for (const Field& field : kFields) {
        if (!line.empty())
            line += ',';
        const bool ok = std::visit(
            [&](auto member) {
                const auto& value = settings.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    if (!isStorableFolderPath(value))
                        return false;
                    line += '"';
                    line += value;
                    line += '"';
                } else if constexpr (std::is_same_v<Value, bool>) {
                    line += value ? text::kSettingsTrue : text::kSettingsFalse;
                } else {
                    line += std::to_string(value);
                }
                return true;
            },
            field);
        if (!ok)
            return std::nullopt;
    }
    return line;
}

bool parseSettingsLine(std::string_view text, Settings& settings) {
    return parseFields(text, true, settings);
}

bool readSettingsFile(const std::string& path, Settings& settings) {
    if (path.empty())
        return false;
    // Non-blocking, so a FIFO put where the file belongs cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the limit tells whether the file goes on past what is read.
    std::string buffer(kSettingsReadLimit + 1, '\0');
    size_t got = 0;
    bool ok = true;
    while (got < buffer.size()) {
        const ssize_t n = readSome(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    const bool whole = got <= kSettingsReadLimit;
    buffer.resize(std::min(got, kSettingsReadLimit));
    return parseFields(buffer, whole, settings);
}

bool settingsFileReadsWhole(const std::string& path) {
    Settings probe;
    return readSettingsFile(path, probe);
}

namespace {

// A settings file that does not read to its end may hold what the operator wrote by hand; before the record
// is written over it, it is kept beside as "Orvex.cfg.unreadable" (numbered when taken) and that is logged.
// False when it is there and could not be kept: then nothing may be written over it.
bool keepUnreadableFile(Context& ctx) {
    struct stat st {};
    if (::lstat(ctx.paths.ConfigPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if (settingsFileReadsWhole(ctx.paths.ConfigPath))
        return true;
    const std::string kept = firstFreePath(ctx.paths.ConfigPath + text::kUnreadableSettingsSuffix);
    if (!moveNoReplace(ctx.paths.ConfigPath, kept))
        return false;
    ctx.flags.unreadableSettingsKept = true;
    logLine(ctx, text::kUnreadableSettingsKeptAs + shownPath(ctx, kept));
    return true;
}

} // namespace

std::string keptUnreadableSettings(const std::string& configPath) {
    const std::filesystem::path config(configPath);
    const std::string kept = config.filename().string() + text::kUnreadableSettingsSuffix;
    std::error_code ec;
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(config.parent_path(), ec)) {
        // "Orvex.cfg.unreadable", or "Orvex.cfg.unreadable.<n>" when that name was taken.
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kept))
            continue;
        const std::string_view rest = std::string_view(name).substr(kept.size());
        const bool numbered =
            rest.size() > 1 && rest[0] == '.' && rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
        if ((rest.empty() || numbered) && (found.empty() || name < found))
            found = name;
    }
    return found.empty() ? found : (config.parent_path() / found).string();
}

void SaveConfig(Context& ctx) {
    if (ctx.paths.ConfigPath.empty())
        return;
    const auto line = formatSettingsLine(ctx.settings);
    if (!line || !keepUnreadableFile(ctx))
        return;
    atomicWrite(ctx.paths.ConfigPath, *line + "\r\n", 0600);
}

bool LoadConfig(Context& ctx) {
    return readSettingsFile(ctx.paths.ConfigPath, ctx.settings);
}

} // namespace orvex
