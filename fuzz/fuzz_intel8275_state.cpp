// Loads arbitrary bytes as the saved state of an 8275, then takes commands
// and draws screens of every size the loaded geometry allows.
#include <algorithm>

#include "fuzz/intel_fuzz_context.h"
#include "output/draw_device.h"

namespace {
// Each bound must hold right after loading and again after every burst of commands, whatever the
// loaded bytes said.
void CheckRanges(const TIntel8275& crt) {
  Require(crt.ScreenWidth() >= 1 && crt.ScreenWidth() <= 128);
  Require(crt.ScreenHeight() >= 1 && crt.ScreenHeight() <= 64);
  Require(crt.SymbolHeight() >= 1 && crt.SymbolHeight() <= 16);
  Require(crt.CursorMode() >= 0 && crt.CursorMode() <= 3);
  Require(crt.ParameterCount() >= 0 && crt.ParameterCount() <= 4);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TIntel8275& crt = *machine.Crt;
  if (!LoadFuzzState(crt, data, size)) return 0;
  CheckRanges(crt);
  const TEmSurface& surface = *machine.Display()->MainSurface();
  // Start addresses at zero, at the top of the 16-bit range and below zero.
  for (int32_t start : {0, 0xFFFF, -5}) {
    crt.RenderText(*machine.Memory, 6, 100000, start, 8);
    // Width is capped at 80 columns of 6 pixels: 100 columns still gives 480 pixels, 40 gives 240.
    Require(surface.Width() == 6 * std::min(crt.ScreenWidth(), 80));
    Require(surface.Height() == 8 * crt.ScreenHeight());
  }
  // Extreme arguments, including a negative last one, must not break drawing.
  crt.RenderText(*machine.Memory, 99, 5, 0x1000, -3);
  // Six parameters, two more than the count allows; values run 0, 51 … 255.
  for (uint8_t p = 0; p < 6; ++p) crt.WriteParameter(static_cast<uint8_t>(p * 51));
  CheckRanges(crt);
  crt.WriteCommand(0x80);
  crt.WriteParameter(0xFF);
  crt.WriteParameter(0xFF);
  crt.RenderText(*machine.Memory, 6, 100000, 0, 8);
  CheckRanges(crt);
  return 0;
}
