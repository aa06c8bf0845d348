#pragma once
// The 80-bit extended float of the state formats: 64-bit significand with an
// explicit integer bit, 15-bit exponent (bias 16383) and the sign.
#include <cstdint>

using TExtended = long double;

void ExtendedToBytes(TExtended value, uint8_t out[10]);
TExtended ExtendedFromBytes(const uint8_t in[10]);
