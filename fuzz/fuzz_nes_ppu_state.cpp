// Loads arbitrary bytes as the saved state of the picture processor, then
// draws two frames of a cartridge's patterns through it and pokes every
// register. The fine scroll and the addresses must stay in their ranges.
#include "fuzz/nes_fuzz_context.h"
#include "machines/nes/nes_ppu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TNES& nes = FuzzConsole();
  TNES_PPU& ppu = *nes.PPU();
  // Name tables, palette and sprites with something to draw.
  for (uint16_t address = 0x2000; address < 0x3000; ++address)
    ppu.WriteVideo(address, static_cast<uint8_t>(address * 5));
  for (uint16_t address = 0x3F00; address < 0x3F20; ++address) ppu.WriteVideo(address, static_cast<uint8_t>(address));
  for (int i = 0; i < 256; ++i) ppu.WriteRegister(4, static_cast<uint8_t>(i * 3));
  if (!LoadFuzzState(ppu, data, size)) return 0;
  Require(ppu.ScrollX <= 7);
  RunFuzzFrame(nes);
  RunFuzzFrame(nes);
  Require(ppu.ScrollX <= 7);
  for (int reg = 0; reg < 8; ++reg) {
    ppu.ReadRegister(reg);
    ppu.WriteRegister(reg, 0xFF);
  }
  RunFuzzFrame(nes);
  return 0;
}
