#pragma once
// A colour as the machines and palette files see it: three 8-bit components.
#include <cstdint>

struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TRgb&) const = default;
  // The surface palette's form: (R shl 16) or (G shl 8) or B.
  uint32_t Packed() const { return (uint32_t(R) << 16) | (uint32_t(G) << 8) | B; }
  static TRgb FromPacked(uint32_t value) {
    return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  }
};
