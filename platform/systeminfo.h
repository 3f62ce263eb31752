#pragma once
// The operating system's short name. The program only ever asks whether it is "WinXP".

#include <string>

namespace orvex {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::string osShortName() const = 0;
};

class LinuxSystemInfo final : public SystemInfo {
public:
    std::string osShortName() const override { return "Linux"; }
};

} // namespace orvex
