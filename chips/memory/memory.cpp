/*
 * Keeps the block's bytes in one heap array of BlockSize bytes, resized by SetSize and filled with
 * FillByte on reset when ClearOnReset is set. SaveState writes the size and then either a Zero
 * flag for an all-zero block or the raw bytes. LoadState adopts the saved size unless
 * KeepSizeOnLoad is set, in which case it keeps the current size and reads at most that many
 * bytes.
 */
#include "chips/memory/memory.h"

#include <algorithm>
#include <cstring>

#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

TMemory::TMemory(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TMemory::SetSize(int32_t new_size) {
  // An unchanged size returns before Reset, so the contents survive.
  if (new_size == BlockSize) return;
  if (new_size < 0 || new_size > MaxSize) throw EEmulatorError("TMemory: size out of range");
  auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(new_size));
  if (Bytes) std::memcpy(bytes.get(), Bytes.get(), static_cast<size_t>(std::min(BlockSize, new_size)));
  Bytes = std::move(bytes);
  BlockSize = new_size;
  Reset();
}

void TMemory::Clear() {
  if (BlockSize > 0) std::memset(Bytes.get(), FillByte, static_cast<size_t>(BlockSize));
}

bool TMemory::IsAllZero() const {
  // An empty block counts as all zero and saves with the Zero flag.
  return std::all_of(Bytes.get(), Bytes.get() + BlockSize, [](uint8_t b) { return b == 0; });
}

void TMemory::Reset() {
  if (ClearOnReset) Clear();
  TDevice::Reset();
}

void TMemory::SaveState(TQrWriter& writer) {
  writer.WriteInteger("Size", BlockSize);
  if (IsAllZero())
    writer.WriteBoolean("Zero", true);
  else
    writer.WriteBinary("Data", Bytes.get(), BlockSize);
}

void TMemory::LoadState(TQrReader& reader) {
  int32_t saved_size = reader.ReadInteger("Size", BlockSize);
  bool zero = reader.ReadBoolean("Zero", false);
  // A damaged document must not resize the block to nonsense.
  bool size_usable = saved_size >= 0 && saved_size <= MaxSize;
  if (!KeepSizeOnLoad) {
    if (size_usable) SetSize(saved_size);
    if (zero) {
      if (BlockSize > 0) std::memset(Bytes.get(), 0, static_cast<size_t>(BlockSize));
    } else if (BlockSize >= 1) {
      reader.ReadBinary("Data", Bytes.get(), BlockSize);
    }
    return;
  }
  if (zero) {
    if (BlockSize > 0) std::memset(Bytes.get(), 0, static_cast<size_t>(BlockSize));
    return;
  }
  // With the size kept, a saved 1024-byte block loaded into 4096 bytes reads 1024 and leaves the
  // rest untouched.
  int32_t count = std::min(BlockSize, size_usable ? saved_size : BlockSize);
  if (count > 0) reader.ReadBinary("Data", Bytes.get(), count);
}
