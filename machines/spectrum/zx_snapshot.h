#pragma once
// A Spectrum snapshot as read from a file, checked whole before anything of
// the running machine changes; then applied to the model it names.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TDocumentContext;
class TMachine;
class TStream;
class TZXSpectrum48;

struct TZXSnapshot {
  std::string MachineClass = "TZXSpectrum48";
  uint16_t AF = 0, BC = 0, DE = 0, HL = 0, AF1 = 0, BC1 = 0, DE1 = 0, HL1 = 0, IX = 0, IY = 0, SP = 0, PC = 0;
  uint8_t I = 0, R = 0, IM = 1;
  bool IFF1 = false, IFF2 = false;
  uint8_t Border = 0;
  // 48K SNA: PC is on the stack and is popped once memory is in.
  bool PopPC = false;
  // Paging ports of the 128-type models, written through the machine.
  bool HasPort7FFD = false;
  uint8_t Port7FFD = 0;
  bool HasPort1FFD = false;
  uint8_t Port1FFD = 0;
  bool HasAY = false;  // the sixteen registers are written
  bool SelectAY = false;  // then the register selected last is selected
  std::array<uint8_t, 16> AYRegisters{};
  uint8_t AYSelected = 0;
  // Bytes for the memory block, at block offsets; writes below MinOffset
  // (the 48K ROM) are dropped.
  struct TBlock {
    int32_t Offset;
    std::vector<uint8_t> Bytes;
  };
  std::vector<TBlock> Blocks;
  int32_t MinOffset = 0;

  // Switches the document to the model, then sets registers, paging, sound
  // chip and memory. Throws when the model is not a Spectrum.
  TZXSpectrum48& Apply(TDocumentContext& context) const;
};

// The current machine as a Spectrum, or null.
TZXSpectrum48* CurrentSpectrum(TDocumentContext& context);
// Throws EEmulatorError with the translated message and details.
[[noreturn]] void ZXFormatError(const std::string& identifier, const std::string& details = {});
// The whole stream, refused when it is larger than any file of the format.
std::vector<uint8_t> ReadZXFile(TStream& stream, int64_t max_size);

// Memory as the processor sees it, read and written without contention or
// other side effects; ROM below 4000h is never written.
uint8_t ZXPeek(const TZXSpectrum48& machine, uint16_t address);
// count bytes from address on (wrapping at FFFFh) into out.
void ZXReadMemory(const TZXSpectrum48& machine, uint16_t address, uint8_t* out, size_t count);
void ZXPokeRam(TZXSpectrum48& machine, uint16_t address, uint8_t value);
// The paging of a 128-type model, or null for the 48K-type models.
const std::array<int32_t, 4>* ZXBanks(const TZXSpectrum48& machine);

inline uint16_t ZXWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
inline void ZXPutWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}
