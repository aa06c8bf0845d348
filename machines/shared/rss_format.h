#pragma once
// RKSS snapshots of the Radio-86RK family (".rss"): an 18-byte header with
// the model code and the processor's registers, a machine block, an extra
// block, then memory blocks, stored or run-length packed. All words are
// little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machines/shared/rk_format_machine.h"

class TDocumentContext;

struct TRSSSnapshot {
  static constexpr size_t HeaderBytes = 18;
  static constexpr uint8_t Escape = 0xCB;  // 0xCB, v, c: c copies of v

  uint8_t Model = 0;
  uint16_t PC = 0, BC = 0, DE = 0, HL = 0, PSW = 0, SP = 0;
  bool InterruptEnable = false;
  // The machine block, its length word included, at the model's length.
  std::vector<uint8_t> MachineBlock;
  std::string ExtraTag = "NULL";
  uint16_t ExtraBytes = 0;
  std::vector<TRSSMemoryBlock> Memory;

  // Reads and checks a whole file; throws EEmulatorError with a clear
  // message for anything malformed, so nothing is applied from a bad file.
  static TRSSSnapshot Read(const std::vector<uint8_t>& file);
  std::vector<uint8_t> Write() const;

  // The state of a machine that reads RKSS files.
  static TRSSSnapshot Take(TRKFormatMachine& machine);
  // Switches the document to the model's machine, then loads the registers,
  // the machine block and memory into it.
  void Apply(TDocumentContext& context) const;
};

// The machine-block length the format gives a model; 0 for an unknown code.
size_t RSSMachineBlockLength(uint8_t model);

// Run-length packing: runs of four or more bytes, and runs of the escape
// byte itself, become (escape, byte, count); runs longer than 255 are split.
std::vector<uint8_t> RSSPack(const uint8_t* data, size_t size);
// Unpacks a payload into `length` bytes (the output position wrapping at
// the end); throws for a length of 0 or an escape running past the payload.
std::vector<uint8_t> RSSUnpack(const uint8_t* payload, size_t size, size_t length);
