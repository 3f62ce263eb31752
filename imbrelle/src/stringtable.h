// The component's string table: its name, its error texts and the tag names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace imbrelle {

enum StringId : int {
    kIdsProjname = 100,
    kIdsInitError = 101,
    kIdsNoMemory = 102,
    kIdsLoadError = 103,
    kIdsNoMetadata = 104,
    kIdsReadWriteError = 105,
    kIdsInvalidArgument = 107,
    kIdsFirstTagName = 1001,
};

inline constexpr const char* kComponentName = "Imbrelle";
inline constexpr const char* kInitErrorText = "GDI+ error initialization";
inline constexpr const char* kNoMemoryText = "No memory.";
inline constexpr const char* kLoadErrorText = "Load file error.";
inline constexpr const char* kNoMetadataText = "No metadata";
inline constexpr const char* kReadWriteErrorText = "Read/Write error";

// The text with that string id; empty for an id without one (107 among them).
std::string loadString(int stringId);

// The string id of the tag's name, or nothing for a tag without a name.
std::optional<int> tagNameStringId(uint32_t tagId);

// How many tag names there are, and the tag id named by each string id from kIdsFirstTagName.
int tagNameCount();
uint32_t tagIdOfName(int stringId);

} // namespace imbrelle
