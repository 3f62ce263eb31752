#pragma once
// Error information: one record per thread that a failing member leaves for its caller, and the
// exception a member raises with the same fields.

#include <comlite/export.h>
#include <comlite/guid.h>
#include <comlite/types.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace comlite {

struct ErrorInfo {
    Guid guid{}; // the interface that reported it
    std::string source{};
    std::string description{};
    std::string helpFile{};
    uint32_t helpContext = 0;

    friend bool operator==(const ErrorInfo&, const ErrorInfo&) = default;
};

// Replaces the calling thread's record. There is one record per thread in the process: the runtime is one
// shared library that every component and client uses.
COMLITE_API void SetErrorInfo(ErrorInfo info);
// The calling thread's record, which is cleared; nullopt when none was set.
COMLITE_API std::optional<ErrorInfo> GetErrorInfo();

// An automation error raised by a member: number, source, description, help file and help context.
class COMLITE_API AutomationError : public std::runtime_error {
public:
    AutomationError(HRESULT number, std::string source, std::string description, std::string helpFile = {},
                    uint32_t helpContext = 0);

    HRESULT number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }
    const std::string& helpFile() const { return helpFile_; }
    uint32_t helpContext() const { return helpContext_; }

    // The fields as error information of the given interface.
    ErrorInfo errorInfo(const Guid& interfaceId = IID_IUnknown) const;

private:
    HRESULT number_;
    std::string source_;
    std::string description_;
    std::string helpFile_;
    uint32_t helpContext_;
};

} // namespace comlite
