#pragma once
// One flat block of RAM or ROM bytes. Paging is the machine's business: it
// maps processor addresses to offsets inside the block.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/device.h"

class TMemory : public TDevice {
 public:
  // Saved sizes above this are refused as damaged input.
  static constexpr int32_t MaxSize = 16 * 1024 * 1024;

  TMemory(TMachine* machine, std::string name);

  int32_t Size() const { return BlockSize; }
  // Keeps the first min(old, new) bytes, then resets (so a block that clears
  // on reset comes back filled with FillByte). Throws for a negative size or
  // one above MaxSize.
  void SetSize(int32_t new_size);
  void Clear();
  bool IsAllZero() const;

  // Offsets are the caller's responsibility: 0 <= offset < Size().
  uint8_t GetByte(int32_t offset) const { return Bytes[offset]; }
  void SetByte(int32_t offset, uint8_t value) { Bytes[offset] = value; }
  // The little-endian word at byte offset 2 * index.
  uint16_t GetWord(int32_t index) const {
    return static_cast<uint16_t>(Bytes[2 * index] | Bytes[2 * index + 1] << 8);
  }
  void SetWord(int32_t index, uint16_t value) {
    Bytes[2 * index] = static_cast<uint8_t>(value);
    Bytes[2 * index + 1] = static_cast<uint8_t>(value >> 8);
  }
  // For bulk transfers (ROM images, snapshots) with the same offsets.
  uint8_t* Data() { return Bytes.get(); }
  const uint8_t* Data() const { return Bytes.get(); }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  bool KeepSizeOnLoad = true;
  uint8_t FillByte = 0;
  bool ClearOnReset = true;

 private:
  int32_t BlockSize = 0;
  std::unique_ptr<uint8_t[]> Bytes;
};
