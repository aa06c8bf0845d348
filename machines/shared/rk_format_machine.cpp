/*
 * Gives RKSS snapshots their default way of saving and loading RAM through RKMemory, runs a
 * machine through its monitor's start-up, and keeps the table that maps RKSS model codes to
 * machine class names. Saving cuts each RSSRam range into blocks of at most 32 KB, and loading
 * writes a block back with its address wrapped to the memory size.
 */
#include "machines/shared/rk_format_machine.h"

#include <algorithm>
#include <map>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "cpu/i8080/intel8080.h"
#include "framework/machine.h"

namespace {

// Larger blocks would overflow the 16-bit lengths of a packed block.
constexpr int32_t MaxBlockBytes = 0x8000;

// A function-local static, so the map exists before the first registration even when registrations
// are static objects in other files.
std::map<uint8_t, std::string>& Models() {
  static std::map<uint8_t, std::string> models;
  return models;
}

}  // namespace

std::vector<TRSSMemoryBlock> TRKFormatMachine::RSSSaveMemory() {
  const TMemory& memory = RKMemory();
  std::vector<TRSSMemoryBlock> blocks;
  for (const TRange& range : RSSRam())
    for (int32_t done = 0; done < range.Length; done += MaxBlockBytes) {
      TRSSMemoryBlock block;
      block.Address = static_cast<uint16_t>(range.Address + done);
      const int32_t count = std::min(MaxBlockBytes, range.Length - done);
      block.Bytes.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i)
        block.Bytes[size_t(i)] = memory.GetByte((int32_t(block.Address) + i) % memory.Size());
      blocks.push_back(std::move(block));
    }
  return blocks;
}

void TRKFormatMachine::RSSLoadMemory(const TRSSMemoryBlock& block) {
  TMemory& memory = RKMemory();
  const int32_t size = memory.Size();
  // An empty memory would make the modulo below divide by zero.
  if (size <= 0) return;
  int32_t offset = block.Address % size;
  for (uint8_t value : block.Bytes) {
    memory.SetByte(offset, value);
    if (++offset == size) offset = 0;
  }
}

void RunMonitorStartUp(TComputer& machine, const TIntel8080& cpu) {
  // The family's monitors show their prompts within a tenth of a second.
  const int64_t start_up = machine.Frequency() / 2;
  // The loop runs whole frames, so it may pass Frequency()/2 tacts by up to one frame; once past
  // that point, the call returns at once.
  while (cpu.TotalTacts() < start_up) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
}

TRKFormatMachine* RKFormatMachine(TMachine* machine) { return dynamic_cast<TRKFormatMachine*>(machine); }

void RegisterRSSModel(TRKModel model, const std::string& class_name) { Models()[uint8_t(model)] = class_name; }

void UnregisterRSSModel(TRKModel model) { Models().erase(uint8_t(model)); }

std::string RSSModelClass(uint8_t code) {
  auto it = Models().find(code);
  return it == Models().end() ? std::string() : it->second;
}
