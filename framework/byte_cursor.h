#pragma once
// Bounded little-endian reads over a whole in-memory binary state stream;
// reading past the end is the stream's read error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/errors.h"

class TByteCursor {
 public:
  explicit TByteCursor(const std::vector<uint8_t>& data) : Data(data) {}
  bool AtEnd() const { return Pos >= Data.size(); }
  size_t Left() const { return Data.size() - Pos; }
  const uint8_t* Take(size_t count) {
    if (count > Left()) throw EReadError();
    const uint8_t* p = Data.data() + Pos;
    Pos += count;
    return p;
  }
  uint64_t Little(size_t count) {
    const uint8_t* p = Take(count);
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
  }
  // A signed 32-bit length that must fit what remains.
  size_t Length() {
    int32_t length = static_cast<int32_t>(static_cast<uint32_t>(Little(4)));
    if (length < 0 || size_t(length) > Left()) throw EReadError();
    return size_t(length);
  }

 private:
  const std::vector<uint8_t>& Data;
  size_t Pos = 0;
};
