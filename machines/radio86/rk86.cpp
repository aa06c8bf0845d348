/*
 * Builds the Radio-86RK on the shared RK base, with both 8255s mapped and an 8257 supplying the
 * screen window from channel 2. The RAM size is a switch: SetMemorySize32 moves RamTop at once,
 * Reset loads the matching monitor image, and both the saved state and the RSS snapshot carry the
 * size. Devices decode only between RamTop and F800. With 16 KB, the area 4000-7FFF therefore
 * reads FFh and ignores writes.
 */
#include "machines/radio86/rk86.h"

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {
const TRKComputer::TKeyboardWiring Keyboard{TRKLayout::Radio86, 0, 1, 0x20, 0x40, 0x80, false, "SLedSS"};
constexpr int32_t RomAddress = 0xF800, RomSize = 0x800;
}  // namespace

TRK86::TRK86() : TRKComputer(Keyboard) {
  SetupComputer(Clock);
  auto* cpu = CreateDevice<TIntel8080>("Processor");
  auto* ram = CreateDevice<TMemory>("Memory");
  auto* ppi1 = CreateDevice<TIntel8255>("PPI1");
  Ppi2 = CreateDevice<TIntel8255>("PPI2");
  auto* crt = CreateDevice<TIntel8275>("CRT");
  AttachDMA(CreateDevice<TIntel8257>("DMA"));
  auto* speaker = CreateDevice<TSpeaker>("Speaker");
  AttachDevices(cpu, ram, ppi1, crt, speaker);
  cpu->OnReadByte.Bind<&TRK86::ReadByte>(this);
  cpu->OnWriteByte.Bind<&TRK86::WriteByte>(this);
  BindSpeakerToInterruptFlag();
}

void TRK86::SetMemorySize32(bool ram32) {
  Ram32 = ram32;
  // ReadByte, WriteByte and RSSRam all compare against RamTop, so the new size applies from the
  // next access. The monitor already in memory stays until Reset.
  RamTop = ram32 ? 0x8000 : 0x4000;
}

void TRK86::Reset() {
  TRKComputer::Reset();
  LoadRom(Ram32 ? "ROM32" : "ROM16", RomAddress, RomSize);
}

// RAM, the monitor, the two 8255s; the CRT and DMA registers cannot be read.
uint8_t TRK86::ReadByte(uint16_t address) {
  if (address < RamTop || address >= RomAddress) return Bytes[address];
  // Only 8000-8003 decode here, unlike the Partner's whole page: 8004 falls through and reads FFh.
  if ((address & 0xFFFC) == 0x8000) return KeyboardPPI()->ReadPort(address & 3);
  if ((address & 0xFFFC) == 0xA000) return Ppi2->ReadPort(address & 3);
  return 0xFF;
}

void TRK86::WriteByte(uint16_t address, uint8_t value) {
  if (address < RamTop) {
    Bytes[address] = value;
    return;
  }
  switch (address & 0xFFFC) {
    case 0x8000: KeyboardPPI()->WritePort(address & 3, value); return;
    case 0xA000: Ppi2->WritePort(address & 3, value); return;
    default: break;
  }
  switch (address) {
    // Only these exact addresses reach the CRT, and C000 and D000 are equivalent. C002, for
    // example, is ignored.
    case 0xC000: case 0xD000: CRT()->WriteParameter(value); return;
    case 0xC001: case 0xD001: CRT()->WriteCommand(value); return;
    // The low nibble gives the 8257 register: E004 and F004 become 4, E008 and F008 become 8. The
    // F00x addresses still lie below the monitor at F800, so they reach this switch.
    case 0xE004: case 0xE005: case 0xE008: case 0xF004: case 0xF005: case 0xF008:
      DMA()->WriteRegister(address & 0x0F, value);
      return;
    default: return;
  }
}

void TRK86::InitKeyHelp() {
  AddKeyHelp("SRKHelpRusLat", "Alt");
  AddKeyHelp("SRKHelpSS", "Shift");
  AddKeyHelp("SRKHelpUS", "Ctrl");
  AddKeyHelp("SRKHelpSTR", "Page Up");
  AddKeyHelp("SRKHelpAR2", "Escape");
  AddKeyHelp("SRKHelpPS", "Page Down");
}

void TRK86::SaveState(TQrWriter& writer) {
  TRKComputer::SaveState(writer);
  writer.WriteBoolean("MemorySize32", Ram32);
}

void TRK86::LoadState(TQrReader& reader) {
  TRKComputer::LoadState(reader);
  // The flag is applied through SetMemorySize32 so that RamTop follows it. No monitor image is
  // read again here.
  SetMemorySize32(reader.ReadBoolean("MemorySize32", Ram32));
}

// The Radio-86RK's machine block ends in values this format always holds:
// the CRT's reset parameters, the DMA mode and screen, and cursor data.
void TRK86::RSSSaveMachineBlock(std::vector<uint8_t>& block) {
  // The base fills bytes 2-11 first and returns early for a block under 12 bytes. The fixed tail
  // then covers bytes 12 to 39, stopping at the block's end, so a short block takes only part of
  // it and one under 13 bytes takes none.
  TRKComputer::RSSSaveMachineBlock(block);
  static const uint8_t tail[] = {0x4D, 0x1D, 0x99, 0x93, 0xA4, 0xD0, 0x76, 0x23, 0x09, 0x27, 1, 0, 1, 0, 1, 0,
                                 0,    0,    0,    0,    0,    0,    0x26, 0x66, 0x90, 0, 0, 0};
  for (size_t i = 0; i < sizeof tail && 12 + i < block.size(); ++i) block[12 + i] = tail[i];
}
