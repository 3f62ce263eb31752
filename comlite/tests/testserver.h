#pragma once
// The test component's identifiers and members, shared by the component and its tests.

#include <comlite/guid.h>
#include <comlite/types.h>

namespace testserver {

inline constexpr comlite::Guid kLibId = comlite::Guid::literal("{3F2A1C7E-0B5D-4E8A-9C61-2D7E4B0A9F13}");
inline constexpr comlite::Guid kClsid = comlite::Guid::literal("{8E4D2B19-6A3C-47F0-B2E5-91C0D7A3F468}");
inline constexpr comlite::Guid kIid = comlite::Guid::literal("{C15A7E02-94BD-4F36-8D2A-0E6F3B9C1D75}");
inline constexpr comlite::Guid kEventsIid = comlite::Guid::literal("{5D0B8F31-2C7A-4E19-A6D4-7F3E9B2C0A58}");
inline constexpr char kProgId[] = "Comlite.Counter.1";
inline constexpr char kIndependentProgId[] = "Comlite.Counter";

// Add(a, optional b = 1) -> a + b
inline constexpr comlite::DISPID kAdd = 1;
// Name property get and put; a put raises the Renamed event with the new name.
inline constexpr comlite::DISPID kName = 2;
// Fail() raises error kFailNumber.
inline constexpr comlite::DISPID kFail = 3;
inline constexpr comlite::HRESULT kFailNumber = static_cast<comlite::HRESULT>(0x80040007u);
inline constexpr comlite::DISPID kRenamed = 1;

} // namespace testserver
