// The error record: six set-once fields, Clear and RaiseCurrent.

#include "library.h"
#include "texts.h"

#include <comlite/errorinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <sys/utsname.h>

namespace duplixor {

namespace {

// A platform id that names none of the three families a prefix names: this system's errors get no prefix.
constexpr uint32_t kOtherPlatform = 0xFFFFFFFF;

std::optional<OsVersion> unameVersion() {
    utsname name{};
    if (::uname(&name) != 0)
        return std::nullopt;
    OsVersion version{kOtherPlatform, 0, 0};
    std::sscanf(name.release, "%u.%u", &version.major, &version.minor);
    return version;
}

std::atomic<DuplixError::VersionProvider> versionProvider{&unameVersion};

// The prefix of a raised WINDOWS_ERROR's description; nullopt when the version cannot be had.
std::optional<std::string> systemPrefix() {
    const auto version = versionProvider.load()();
    if (!version)
        return std::nullopt;
    const char* family = nullptr;
    switch (version->platformId) {
    case 0:
        family = texts::kWin32sPrefix;
        break;
    case 1:
        family = texts::kWin9xPrefix;
        break;
    case 2:
        family = texts::kWinNtPrefix;
        break;
    default:
        return std::string();
    }
    return family + std::to_string(version->major) + "." + std::to_string(version->minor) + texts::kVersionEnd;
}

template <typename T> T readLocked(std::mutex& mutex, const T& field) {
    std::lock_guard lock(mutex);
    return field;
}

template <typename T> void setOnce(std::mutex& mutex, T& field, const T& value) {
    std::lock_guard lock(mutex);
    if (field == T{})
        field = value;
}

} // namespace

ERROR_TYPE_CONSTANTS DuplixError::ErrorType() const {
    return readLocked(mutex_, errorType_);
}

void DuplixError::ErrorType(ERROR_TYPE_CONSTANTS type) {
    setOnce(mutex_, errorType_, type);
}

std::string DuplixError::Description() const {
    return readLocked(mutex_, description_);
}

int32_t DuplixError::HelpContextID() const {
    return readLocked(mutex_, helpContextId_);
}

std::string DuplixError::HelpFile() const {
    return readLocked(mutex_, helpFile_);
}

int32_t DuplixError::Number() const {
    return readLocked(mutex_, number_);
}

std::string DuplixError::Source() const {
    return readLocked(mutex_, source_);
}

void DuplixError::SetDescription(const std::string& text) {
    setOnce(mutex_, description_, text);
}

void DuplixError::SetHelpContextID(int32_t id) {
    setOnce(mutex_, helpContextId_, id);
}

void DuplixError::SetHelpFile(const std::string& path) {
    setOnce(mutex_, helpFile_, path);
}

void DuplixError::SetNumber(int32_t number) {
    setOnce(mutex_, number_, number);
}

void DuplixError::SetSource(const std::string& source) {
    setOnce(mutex_, source_, source);
}

bool DuplixError::SetFromErr(const RuntimeFailure& failure) {
    SetNumber(failure.number);
    SetSource(failure.source);
    SetHelpContextID(failure.helpContext);
    SetHelpFile(failure.helpFile);
    SetDescription(failure.description);
    ErrorType(INTERNAL_DLL_ERROR);
    return true;
}

bool DuplixError::Clear() {
    std::lock_guard lock(mutex_);
    errorType_ = NO_ERROR;
    description_.clear();
    helpContextId_ = 0;
    helpFile_.clear();
    number_ = 0;
    source_.clear();
    return true;
}

void DuplixError::SetVersionProvider(VersionProvider provider) {
    versionProvider = provider ? provider : &unameVersion;
}

void DuplixError::RaiseCurrent() {
    std::string prefix;
    switch (ErrorType()) {
    case NO_ERROR: {
        std::lock_guard lock(mutex_);
        number_ = 0;
        prefix = texts::kNoErrorPrefix;
        break;
    }
    case INTERNAL_DLL_ERROR:
        prefix = texts::kInternalPrefix;
        break;
    case WINDOWS_ERROR: {
        errno = 0;
        const auto system = systemPrefix();
        if (!system) {
            const int code = errno;
            detail::record(WINDOWS_ERROR, code, texts::kVersionFailed,
                           std::string(texts::kDuplixErrorClass) + texts::kRaiseCurrentProc);
            return;
        }
        prefix = *system;
        break;
    }
    }
    std::unique_lock lock(mutex_);
    if (number_ == std::numeric_limits<int32_t>::max()) {
        lock.unlock();
        detail::recordFailure(detail::runtimeFailure(detail::kErrOverflow, texts::kDuplixErrorClass));
        return;
    }
    throw comlite::AutomationError(number_ + 1, source_, prefix + description_, helpFile_,
                                   static_cast<uint32_t>(helpContextId_));
}

} // namespace duplixor
