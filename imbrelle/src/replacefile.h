// Writing a file under the exact bytes of its name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imbrelle {

// Writes `bytes` to the file `path` through a temporary file beside it, flushed to disk and renamed
// into place: on any failure an existing file is left whole and no temporary file stays behind. A
// replaced file keeps its permission bits; a new one gets the read and write bits of `permissions` that
// the process's umask allows. A symbolic link is written through, as an editor saving a linked file does.
// Only a regular file the process may write is replaced: where a file it may not write, a folder, a FIFO,
// a device or a socket stands (see mayReplace), nothing is written and it stays.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t permissions = 0666);

// True when `path` names no file yet, or a regular file that the process may write, itself or at the end
// of its symbolic links.
bool mayReplace(const std::string& path);

} // namespace imbrelle
