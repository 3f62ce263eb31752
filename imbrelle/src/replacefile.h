// Writing a file under the exact bytes of its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrelle {

// Writes `bytes` to the file `path` through a temporary file beside it, flushed to disk and renamed
// into place: on any failure an existing file is left whole and no temporary file stays behind. A
// replaced file keeps its permission bits; a new one gets those the process's umask allows. A symbolic
// link is written through, as an editor saving a linked file does.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace imbrelle
