// Loads arbitrary bytes as the saved state of the SN76489, then renders
// frames of sound around register writes.
#include <cstddef>
#include <cstdint>

#include "chips/sound/sn76489.h"
#include "computer/computer.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {
// A bare computer holding only the sound chip, so a loaded state reaches nothing but that chip.
class TSoundMachine : public TComputer {
 public:
  TSoundMachine() {
    SetFrequency(3579545);
    Sound()->HasSound = true;
    Chip = CreateDevice<TSN76489>("SN76489");
    Sound()->Setup(22050, 441);
  }
  const char* ClassName() const override { return "TSoundMachine"; }
  TSN76489* Chip;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream in(data, size);
    TSoundMachine machine;
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    TSN76489& chip = *machine.Chip;
    // Two frames of eight renders, at tacts 0, 8000 up to 56000, each followed by a write of an
    // input byte shifted by the frame: frame 1 writes data[1] to data[8], taken modulo size.
    for (int frame = 0; frame < 2; ++frame) {
      for (int i = 0; i < 8; ++i) {
        chip.Render(i * 8000, machine.Frequency());
        // With no input the writes are i*29 cut to a byte, e.g. i = 7 gives 203.
        chip.Write(static_cast<uint8_t>(size > 0 ? data[(i + frame) % size] : i * 29));
      }
      chip.EndFrame();
      // Every sample of the frame must stay within 0 to 65535; one outside traps at once rather
      // than throwing.
      for (int32_t k = 0; k < chip.Buffer()->Count(); ++k)
        if (chip.Buffer()->Get(k) < 0 || chip.Buffer()->Get(k) > 65535) __builtin_trap();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
