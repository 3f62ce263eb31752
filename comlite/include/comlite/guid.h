#pragma once
// A 128-bit identifier of a class, interface or type library, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <comlite/export.h>

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace comlite {

struct COMLITE_API Guid {
    // The 16 bytes in the order the text shows them.
    std::array<uint8_t, 16> bytes{};

    // Reads the braced form (hex digits in either case); nullopt for anything else.
    static constexpr std::optional<Guid> parse(std::string_view text);
    // A guid written in the source: a malformed text does not compile.
    static consteval Guid literal(std::string_view text);

    // The braced form with upper-case hex digits.
    std::string toString() const;

    bool isNull() const { return *this == Guid{}; }
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace detail

constexpr std::optional<Guid> Guid::parse(std::string_view text) {
    constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != kShape.size())
        return std::nullopt;
    Guid g;
    size_t byte = 0;
    for (size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] != 'X') {
            if (text[i] != kShape[i])
                return std::nullopt;
            continue;
        }
        const int high = detail::hexDigit(text[i]);
        const int low = detail::hexDigit(text[++i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        g.bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
    }
    return g;
}

consteval Guid Guid::literal(std::string_view text) {
    const std::optional<Guid> g = parse(text);
    if (!g)
        throw "malformed guid literal";
    return *g;
}

// The identifier of the base interface every object answers to.
inline constexpr Guid IID_IUnknown = Guid::literal("{00000000-0000-0000-C000-000000000046}");
// The identifier of the automation interface.
inline constexpr Guid IID_IDispatch = Guid::literal("{00020400-0000-0000-C000-000000000046}");

} // namespace comlite
