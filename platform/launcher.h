#pragma once
// Starts another program by absolute path, detached, without a shell and without waiting for it.

#include <string>

namespace orvex {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const std::string& absolutePath) = 0;
};

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const std::string& absolutePath) override;
};

} // namespace orvex
