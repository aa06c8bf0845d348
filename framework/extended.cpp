/*
 * Converts between long double and the ten-byte little-endian extended layout. On x86 hosts long
 * double already has that layout, so its first ten bytes are copied. Elsewhere the fields are
 * built and read arithmetically.
 */
#include "framework/extended.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
static_assert(LDBL_MANT_DIG == 64, "x87 long double expected");

void ExtendedToBytes(TExtended value, uint8_t out[10]) { std::memcpy(out, &value, 10); }

TExtended ExtendedFromBytes(const uint8_t in[10]) {
  TExtended value = 0;
  std::memcpy(&value, in, 10);
  return value;
}
#else
// Portable conversion for hosts whose long double is not the x87 format.
void ExtendedToBytes(TExtended value, uint8_t out[10]) {
  std::memset(out, 0, 10);
  uint16_t sign = std::signbit(value) ? 0x8000 : 0;
  uint16_t exponent = 0;
  uint64_t significand = 0;
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    significand = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    significand = 0x8000000000000000ull;
  } else if (value != 0) {
    int e = 0;
    long double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
    // frexp gives m in [0.5, 1), so m·2^64 puts the explicit integer bit at bit 63. Example: 1.0
    // gives m 0.5 and e 1, hence significand 2^63 and exponent 16383.
    significand = static_cast<uint64_t>(std::ldexp(m, 64));
    exponent = static_cast<uint16_t>(e - 1 + 16383);
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(significand >> (8 * i));
  uint16_t top = sign | exponent;
  out[8] = static_cast<uint8_t>(top);
  out[9] = static_cast<uint8_t>(top >> 8);
}

TExtended ExtendedFromBytes(const uint8_t in[10]) {
  uint64_t significand = 0;
  for (int i = 0; i < 8; ++i) significand |= static_cast<uint64_t>(in[i]) << (8 * i);
  uint16_t top = static_cast<uint16_t>(in[8] | (in[9] << 8));
  int exponent = top & 0x7FFF;
  long double value;
  if (exponent == 0x7FFF)
    value = (significand << 1) ? NAN : INFINITY;
  else
    value = std::ldexp(static_cast<long double>(significand), exponent - 16383 - 63);
  return (top & 0x8000) ? -value : value;
}
#endif
