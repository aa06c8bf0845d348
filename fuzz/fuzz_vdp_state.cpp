// Loads arbitrary bytes as the saved state of the video chip and its video
// memory, then draws the picture, reads the screen cells and works the ports.
#include <cstddef>
#include <cstdint>

#include "chips/memory/memory.h"
#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "machines/coleco/vdp.h"
#include "output/em_surface.h"

namespace {
// A bare machine with video memory and the chip, the memory sized to TVDP::MemorySize before the
// chip, which takes it by reference, is built.
class TVdpMachine : public TMachine {
 public:
  TVdpMachine() {
    Memory = CreateDevice<TMemory>("VideoMemory");
    Memory->SetSize(TVDP::MemorySize);
    Chip = CreateDevice<TVDP>("TMS9928A", *Memory);
  }
  const char* ClassName() const override { return "TVdpMachine"; }
  TMemory* Memory;
  TVDP* Chip;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for all inputs, at the chip's surface size.
  static TEmSurface surface = [] {
    TEmSurface s;
    s.SetSize(TVDP::SurfaceWidth, TVDP::SurfaceHeight, 8);
    return s;
  }();
  try {
    TMemoryStream in(data, size);
    TVdpMachine machine;
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    TVDP& chip = *machine.Chip;
    chip.RaiseFrameFlag();
    chip.Draw(surface);
    // Each cell of every text row is read, across the column count the chip reports.
    for (int32_t row = 0; row < TVDP::TextRows; ++row)
      for (int32_t column = 0; column < chip.TextColumns(); ++column) chip.CellPattern(row, column);
    // Sixty-four rounds of data write, data read and control write; the control byte is i*37 cut
    // to a byte, e.g. i = 7 gives 259, so 3, so the bytes spread over the whole range.
    for (int i = 0; i < 64; ++i) {
      chip.WriteData(static_cast<uint8_t>(i));
      chip.ReadData();
      chip.WriteControl(static_cast<uint8_t>(i * 37));
    }
    chip.ReadStatus();
    // Drawn again after the port traffic, so registers set through the ports reach drawing too.
    chip.Draw(surface);
  } catch (const std::exception&) {
  }
  return 0;
}
