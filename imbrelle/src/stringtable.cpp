/*
 * Maps string ids to texts. Ids from kIdsFirstTagName onward index kTagNames by their offset, and
 * other ids are looked up among a few fixed texts. tagNameStringId goes the other way with a
 * binary search, so kTagNames must be sorted by tag id. For example, the entry at index 3 has
 * string id 1004.
 */
#include "stringtable.h"

#include <algorithm>
#include <iterator>

namespace imbrelle {
namespace {

struct TagName {
    uint32_t id;
    const char* name;
};

#include "tagnames_table.inc"

struct Text {
    int id;
    const char* text;
};

constexpr Text kTexts[] = {
    {kIdsProjname, kComponentName},  {kIdsInitError, kInitErrorText},   {kIdsNoMemory, kNoMemoryText},
    {kIdsLoadError, kLoadErrorText}, {kIdsNoMetadata, kNoMetadataText}, {kIdsReadWriteError, kReadWriteErrorText},
};

// Covers the half-open range from 1001 to 1001 plus the table size.
bool isTagNameId(int stringId) {
    return stringId >= kIdsFirstTagName && stringId < kIdsFirstTagName + kTagNameCount;
}

} // namespace

std::string loadString(int stringId) {
    if (isTagNameId(stringId))
        return kTagNames[stringId - kIdsFirstTagName].name;
    // A linear search. An id with no entry, 107 among them, gives an empty string.
    const auto found = std::ranges::find(kTexts, stringId, &Text::id);
    return found == std::end(kTexts) ? std::string() : found->text;
}

std::optional<int> tagNameStringId(uint32_t tagId) {
    // When ids repeat, lower_bound lands on the first entry with that id.
    const auto found = std::ranges::lower_bound(kTagNames, tagId, {}, &TagName::id);
    if (found == std::end(kTagNames) || found->id != tagId)
        return std::nullopt;
    return kIdsFirstTagName + static_cast<int>(found - std::begin(kTagNames));
}

int tagNameCount() {
    return kTagNameCount;
}

uint32_t tagIdOfName(int stringId) {
    // Zero stands for a string id outside the tag-name range.
    return isTagNameId(stringId) ? kTagNames[stringId - kIdsFirstTagName].id : 0;
}

} // namespace imbrelle
