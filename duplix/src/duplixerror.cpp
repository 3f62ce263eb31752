// The error record: six set-once fields, Clear and RaiseCurrent.

#include "errorrecord.h"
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
    // A platform id that matches no case in systemPrefix, so a version read from uname gives an
    // empty prefix. If the release does not start with two numbers, major and minor stay 0; for
    // example, "6.1.0" gives 6 and 1.
    OsVersion version{kOtherPlatform, 0, 0};
    std::sscanf(name.release, "%u.%u", &version.major, &version.minor);
    return version;
}

// The provider is atomic so that setVersionProvider and RaiseCurrent can run on different threads.
std::atomic<detail::VersionProvider> versionProvider{&unameVersion};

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
    // The copy that is returned is made before the guard releases the lock.
    std::lock_guard lock(mutex);
    return field;
}

template <typename T> void setOnce(std::mutex& mutex, T& field, const T& value) {
    std::lock_guard lock(mutex);
    // The default value counts as "unset", so the first non-default value stays until Clear. For
    // example, SetNumber(5) followed by SetNumber(7) keeps 5, and setting the default value is a
    // no-op.
    if (field == T{})
        field = value;
}

} // namespace

DuplixError::DuplixError() : state_(std::make_unique<State>()) {}

DuplixError::~DuplixError() = default;

ERROR_TYPE_CONSTANTS DuplixError::ErrorType() const {
    return readLocked(state_->mutex, state_->errorType);
}

void DuplixError::ErrorType(ERROR_TYPE_CONSTANTS type) {
    setOnce(state_->mutex, state_->errorType, type);
}

std::string DuplixError::Description() const {
    return readLocked(state_->mutex, state_->description);
}

int32_t DuplixError::HelpContextID() const {
    return readLocked(state_->mutex, state_->helpContextId);
}

std::string DuplixError::HelpFile() const {
    return readLocked(state_->mutex, state_->helpFile);
}

int32_t DuplixError::Number() const {
    return readLocked(state_->mutex, state_->number);
}

std::string DuplixError::Source() const {
    return readLocked(state_->mutex, state_->source);
}

bool DuplixError::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->errorType = NO_ERROR;
    state_->description.clear();
    state_->helpContextId = 0;
    state_->helpFile.clear();
    state_->number = 0;
    state_->source.clear();
    return true;
}

namespace detail {

void ErrorRecord::SetDescription(const std::string& text) {
    setOnce(error_.state_->mutex, error_.state_->description, text);
}

void ErrorRecord::SetHelpContextID(int32_t id) {
    setOnce(error_.state_->mutex, error_.state_->helpContextId, id);
}

void ErrorRecord::SetHelpFile(const std::string& path) {
    setOnce(error_.state_->mutex, error_.state_->helpFile, path);
}

void ErrorRecord::SetNumber(int32_t number) {
    setOnce(error_.state_->mutex, error_.state_->number, number);
}

void ErrorRecord::SetSource(const std::string& source) {
    setOnce(error_.state_->mutex, error_.state_->source, source);
}

bool ErrorRecord::SetFromErr(const RuntimeFailure& failure) {
    SetNumber(failure.number);
    SetSource(failure.source);
    SetHelpContextID(failure.helpContext);
    SetHelpFile(failure.helpFile);
    SetDescription(failure.description);
    // This goes through setOnce as well, so a type set earlier is kept.
    error_.ErrorType(INTERNAL_DLL_ERROR);
    return true;
}

void setVersionProvider(VersionProvider provider) {
    // Passing a null provider restores the uname provider.
    versionProvider = provider ? provider : &unameVersion;
}

} // namespace detail

void DuplixError::RaiseCurrent() {
    std::string prefix;
    switch (ErrorType()) {
    case NO_ERROR: {
        std::lock_guard lock(state_->mutex);
        state_->number = 0;
        prefix = texts::kNoErrorPrefix;
        break;
    }
    case INTERNAL_DLL_ERROR:
        prefix = texts::kInternalPrefix;
        break;
    case WINDOWS_ERROR: {
        // errno is zeroed so that the code recorded below comes from the version lookup alone.
        errno = 0;
        const auto system = systemPrefix();
        if (!system) {
            const int code = errno;
            detail::record(WINDOWS_ERROR, code, texts::kVersionFailed,
                           std::string(texts::kDuplixErrorClass) + texts::kRaiseCurrentProc);
            // When no version can be had, a new error is recorded and nothing is thrown.
            return;
        }
        prefix = *system;
        break;
    }
    }
    std::unique_lock lock(state_->mutex);
    // The thrown number is the stored number plus one; for example, NO_ERROR stores 0 and throws
    // 1. The maximum is refused so that this addition cannot overflow.
    if (state_->number == std::numeric_limits<int32_t>::max()) {
        // The lock is released first, because recordFailure may take this record's mutex through
        // setOnce.
        lock.unlock();
        detail::recordFailure(detail::runtimeFailure(detail::kErrOverflow, texts::kDuplixErrorClass));
        return;
    }
    throw comlite::AutomationError(state_->number + 1, state_->source, prefix + state_->description, state_->helpFile,
                                   static_cast<uint32_t>(state_->helpContextId));
}

} // namespace duplixor
