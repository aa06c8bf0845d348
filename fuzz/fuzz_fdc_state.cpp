// Loads arbitrary bytes as the saved state of a floppy controller, then runs
// commands on it. Written sectors are never stored back into image files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/floppy/kr1818vg93.h"
#include "framework/machine.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"

namespace {
// The seed state names this image: 2 cylinders, 2 sides, 16 sectors of 256 bytes.
const char* const ImagePath = "/tmp/varnix-fuzz-fdc.img";

class TFdcMachine : public TMachine {
 public:
  TFdcMachine() {
    Fdc = CreateDevice<TKR1818VG93>("FDC");
    for (int i = 0; i < 4; ++i) Fdc->Disk(i).PersistWrites = false;
  }
  const char* ClassName() const override { return "TFdcMachine"; }
  TKR1818VG93* Fdc;
};

// The image the seed names counts as the user's own, so commands may write it.
class TFuzzEnvironment : public TMachineEnvironment {
 public:
  bool DiskImageTrusted(const std::string& file_name) override { return file_name == ImagePath; }
};

bool MakeImage() {
  static TFuzzEnvironment environment;
  SetMachineEnvironment(&environment);
  std::vector<uint8_t> image(2 * 2 * 16 * 256);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 31);
  WriteWholeFile(ImagePath, image.data(), image.size());
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = MakeImage();
  (void)ready;
  try {
    TMemoryStream in(data, size);
    TFdcMachine machine;
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    TKR1818VG93& fdc = *machine.Fdc;
    int64_t now = fdc.NextEventTime();
    for (uint8_t command : {uint8_t(0), uint8_t(0x80), uint8_t(0xC0), uint8_t(0xF0), uint8_t(0xA0), uint8_t(0x14)}) {
      if (command) fdc.WriteCommand(command);
      for (int step = 0; step < 1000; ++step) {
        now += 250000;
        fdc.Update(now);
        if (step & 1)
          fdc.ReadData();
        else
          fdc.WriteData(uint8_t(step));
        fdc.ReadStatus();
      }
      fdc.WriteCommand(0xD0);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
