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
COMLITE_API std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid);
COMLITE_API std::shared_ptr<Dispatch> CreateObject(const std::string& progIdOrClsid,
                                                   const std::filesystem::path& storeFolder);

} // namespace comlite
