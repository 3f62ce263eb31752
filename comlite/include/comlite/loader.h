#pragma once
// Creating an object of a registered class: the library is loaded and its class object asked for one.

#include <comlite/dispatch.h>
#include <comlite/export.h>

#include <filesystem>
#include <memory>
#include <string>

namespace comlite {

// An object of the class that a ProgID or a braced class id names, from the user's registry store or the
// store in `storeFolder`. Throws AutomationError when the class is not registered, the store is not safe
// (see FindClass), the library cannot be loaded or does not export a class object, or the class object
// fails.
// The library is loaded with LoadComponentLibrary.
COMLITE_API std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid);
COMLITE_API std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid,
                                                   const std::filesystem::path& storeFolder);

// Loads the component library at `path` (links on the way are followed as the check below says) for the life
// of the process, and returns its handle. Only a library that no one but the user or root can replace is
// loaded: the file must be a regular file of the user's own or root's that neither group nor others may
// write, and every level from "/" down to it a folder of the user's own or root's that neither group nor others
// may write (a sticky one, as /tmp, above a level of the user's own or root's aside; a group that is the
// user's private group counts as the user's). The file is opened and checked once and loaded through that
// open file, so a file put in its place afterwards is never loaded. That open file stays open for the life of
// the process, so the name the library was loaded under (as dladdr gives it) keeps leading to it: a
// registration that records its own path needs that. A library loaded again (the same file) gives the same
// handle. Throws AutomationError: E_ACCESSDENIED when someone else could replace the library, E_FAIL when it
// cannot be reached, is not a regular file or cannot be loaded.
COMLITE_API void* LoadComponentLibrary(const std::string& path);

} // namespace comlite
