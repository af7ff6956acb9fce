#pragma once
// The lunar year table: one 4-byte row per Gregorian year 1901..2050, written by
// gen_lunar_table.py into lunaryeartable.cpp.
//
// A row describes the lunar months overlapping its Gregorian year, starting with
// the month in progress on 1 January (slot 0):
//   byte 0     bit 7 set: slot 0 is the 12th lunar month, clear: the 11th;
//              bits 0..6: the lunar day of 1 January (1..30)
//   bytes 1,2  16-bit mask, byte 1 high: bit (15 - k) set when slot k has 30 days
//   byte 3     number of the month followed by a leap month in slots 1..15, or 0

#include <array>
#include <cstdint>

namespace zelkor::client {

using LunarYearRow = std::array<std::uint8_t, 4>;

inline constexpr int kLunarFirstYear = 1901;
inline constexpr int kLunarLastYear = 2050;
inline constexpr int kLunarYearCount = kLunarLastYear - kLunarFirstYear + 1;
inline constexpr int kLunarSlotCount = 16;

extern const std::array<LunarYearRow, kLunarYearCount> kLunarYearTable;

} // namespace zelkor::client
