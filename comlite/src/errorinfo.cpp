/*
 * Keeps at most one pending error record per thread: SetErrorInfo replaces it and GetErrorInfo
 * hands it over while clearing it, so each record is read only once.
 */
#include <comlite/errorinfo.h>

#include <utility>

namespace comlite {

namespace {
thread_local std::optional<ErrorInfo> currentError;
}

void SetErrorInfo(ErrorInfo info) {
    currentError = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo() {
    return std::exchange(currentError, std::nullopt);
}

// The message from what() is the description, or the source when the description is empty.
AutomationError::AutomationError(HRESULT number, std::string source, std::string description, std::string helpFile,
                                 uint32_t helpContext)
    : std::runtime_error(description.empty() ? source : description), number_(number), source_(std::move(source)),
      description_(std::move(description)), helpFile_(std::move(helpFile)), helpContext_(helpContext) {}

ErrorInfo AutomationError::errorInfo(const Guid& interfaceId) const {
    return ErrorInfo{interfaceId, source_, description_, helpFile_, helpContext_};
}

} // namespace comlite
