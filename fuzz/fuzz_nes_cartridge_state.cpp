// Loads arbitrary bytes as the saved state of a 128 KiB mapper-1 cartridge
// (page tables, mapper number, mirroring, mapper registers and the serial
// loader), then reads every program and pattern address, completes a serial
// load and runs a frame. Page offsets must land inside their blocks.
#include "chips/memory/memory.h"
#include "fuzz/nes_fuzz_context.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_ppu.h"

namespace {
void RequirePagesInside(const TNES_Cartridge& cartridge) {
  for (int32_t offset : cartridge.PRGPages) Require(offset >= 0 && offset < cartridge.PRG()->Size());
  for (int32_t offset : cartridge.CHRPages) Require(offset >= 0 && offset < cartridge.CHR()->Size());
  Require(cartridge.MirrorMode >= MirrorHorizontal && cartridge.MirrorMode <= MirrorFourScreens);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TNES& nes = FuzzConsole();
  TNES_Cartridge& cartridge = *nes.Cartridge();
  if (!LoadFuzzState(cartridge, data, size)) return 0;
  cartridge.AfterLoad();
  RequirePagesInside(cartridge);
  Require(cartridge.ShiftCount < 5);
  for (uint32_t address = 0x6000; address < 0x10000; ++address) nes.ReadBus(static_cast<uint16_t>(address));
  for (uint16_t address = 0; address < 0x3000; ++address) nes.PPU()->ReadVideo(address);
  for (uint16_t address : {uint16_t(0x8000), uint16_t(0xA000), uint16_t(0xC000), uint16_t(0xE000)})
    for (int bit = 0; bit < 5; ++bit) nes.WriteBus(address, static_cast<uint8_t>(0x1F >> bit));
  RequirePagesInside(cartridge);
  RunFuzzFrame(nes);
  return 0;
}
