#pragma once
// Text helpers shared by the framework: ASCII case rules, number texts and
// the rounding multiply-divide that turns tact positions into sample positions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string UpperCase(std::string_view text);  // ASCII letters only
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool StartsWithText(std::string_view text, std::string_view prefix);
std::string Trim(std::string_view text);  // blanks (character 32) at both ends
std::vector<std::string> Split(std::string_view text, char separator);

// Integer text: leading blanks, optional sign, decimal digits or hexadecimal
// after "$", "x" or "0x". Values outside 32 bits (64 for the wide form) are
// not integers.
std::optional<int32_t> ParseInteger(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
// Decimal floating-point text with "." and an optional exponent.
std::optional<long double> ParseFloat(std::string_view text);

// General format with the given significant digits: fixed notation when the
// value fits, scientific ("1.5E20", "1E-6") otherwise. Point is always ".".
std::string FormatGeneral(long double value, int digits);

// a * b / c with a 64-bit product, rounded to nearest, halves away from zero.
int64_t MulDiv(int64_t a, int64_t b, int64_t c);

std::string IntToHex(uint32_t value, int digits);  // upper-case, zero-padded
