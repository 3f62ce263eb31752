#pragma once
// The inside of the error object: its fields under one lock, and the setters the library records with.

#include <duplix/Duplix.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace duplixor {

// A runtime failure caught inside the library, as SetFromErr records it.
struct RuntimeFailure {
    int32_t number = 0;
    std::string source;
    int32_t helpContext = 0;
    std::string helpFile;
    std::string description;
};

// What RaiseCurrent reports about the operating system in its prefix for WINDOWS_ERROR.
struct OsVersion {
    uint32_t platformId = 0; // 0 Win32s, 1 Windows 9x, 2 Windows NT: the prefix names that family; others get none
    uint32_t major = 0;
    uint32_t minor = 0;
};

struct DuplixError::State {
    mutable std::mutex mutex;
    ERROR_TYPE_CONSTANTS errorType = NO_ERROR;
    std::string description;
    int32_t helpContextId = 0;
    std::string helpFile;
    int32_t number = 0;
    std::string source;
};

namespace detail {

// The members of an error object that only the library uses: each stores only while its field is still
// empty.
class ErrorRecord {
public:
    explicit ErrorRecord(DuplixError& error) : error_(error) {}

    void SetDescription(const std::string& text);
    void SetHelpContextID(int32_t id);
    void SetHelpFile(const std::string& path);
    void SetNumber(int32_t number);
    void SetSource(const std::string& source);
    bool SetFromErr(const RuntimeFailure& failure);

private:
    DuplixError& error_;
};

// Where RaiseCurrent learns the operating system's version; an empty result is a failed call, whose error
// code it takes from errno. The default asks uname(2), which names none of the three families.
using VersionProvider = std::optional<OsVersion> (*)();
void setVersionProvider(VersionProvider provider); // nullptr restores the default

} // namespace detail
} // namespace duplixor
