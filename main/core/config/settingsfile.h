#pragma once
// The settings file "Orvex.cfg": one line of fifteen comma-separated fields in the order of the
// settings record, ended by CR LF. Texts are written between double quotes (nothing escaped), flags as
// #TRUE# or #FALSE#, integers in decimal. The order of the fields is the whole format.

#include "core/base/settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

struct Context;

// The most a settings file is read: far more than fifteen fields of the longest paths need.
inline constexpr size_t kSettingsReadLimit = 64 * 1024;

// True when a folder path can be kept in the settings file: it holds no double quote, CR, LF or NUL.
bool isStorableFolderPath(const std::string& path);

// The settings line without its line end. Empty optional when a text field holds a character the format
// cannot carry (see isStorableFolderPath); nothing should then be written.
std::optional<std::string> formatSettingsLine(const Settings& settings);

// Reads the fields in order from `text` (after a UTF-8 byte order mark, if any), storing each into `settings` as soon
// as it has been read. Fields are separated by commas or line ends (LF, CR LF or CR); blanks before a field are
// skipped; text after a closing quote up to the next separator is skipped; anything after the fifteenth field is
// ignored. Returns false at the first field that is missing or cannot be read as its type (an unquoted
// or unterminated text, a flag other than #TRUE#/#FALSE#, a number that does not fit its field); that
// field and the ones after it keep their values.
bool parseSettingsLine(std::string_view text, Settings& settings);

// Reads a settings file (at most kSettingsReadLimit bytes of it) into `settings` as parseSettingsLine
// does. False when the file cannot be opened or read, is not a regular file, or does not parse.
bool readSettingsFile(const std::string& path, Settings& settings);
// True when readSettingsFile reads the file whole (what it reads is not kept).
bool settingsFileReadsWhole(const std::string& path);

// Writes the settings record over ctx.paths.ConfigPath atomically (temporary file, sync, rename), so the old
// file stays whole when anything fails. Reports nothing; a record that cannot be stored is not written.
// A file there that does not read whole is first kept beside as "Orvex.cfg.unreadable" (numbered when that
// name is taken; the keeping is logged and noted in ctx.flags.unreadableSettingsKept); when it cannot be kept,
// nothing is written.
void SaveConfig(Context& ctx);

// The path of a settings file kept beside `configPath` because it did not read whole ("Orvex.cfg.unreadable"
// or a numbered form of it), or empty when there is none.
std::string keptUnreadableSettings(const std::string& configPath);

// Fills ctx.settings from ctx.paths.ConfigPath. False on any failure (missing file, short file, a field that
// cannot be read); the fields read before the failing one keep their new values.
bool LoadConfig(Context& ctx);

} // namespace orvex
