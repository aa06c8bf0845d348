// Loads arbitrary bytes as the state of the Agat floppy controller and its
// drives, with a disk image of the fuzzer's own in drive 1, then turns the
// disk and reads the registers: no value may walk past the stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chips/floppy/floppy_drive.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "machines/agat/agat7.h"
#include "machines/agat/agat_floppy.h"
#include "machines/agat/agat_floppy_image.h"

namespace {

const std::string& DiskFile() {
  static const std::string name = [] {
    const std::string path = "/tmp/fuzz_agat_floppy_" + std::to_string(getpid()) + ".dsk";
    std::vector<uint8_t> bytes(TAgatFloppyImage::SectorDataBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    WriteWholeFile(path, bytes.data(), bytes.size());
    return path;
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TAgat7"));
  auto& machine = static_cast<TAgat7&>(*built);
  TAgatFloppy& fdc = *machine.Floppy();
  try {
    fdc.InsertImage(0, DiskFile());
    TMemoryStream in(data, size);
    // The controller first, then its drives, as the machine's state holds them.
    for (TDevice* device : {static_cast<TDevice*>(&fdc), static_cast<TDevice*>(fdc.Drive(0)), static_cast<TDevice*>(fdc.Drive(1))}) {
      in.Seek(0);
      if (HasBinaryStateHeader(in)) {
        TQrGroupBinaryReader reader(&in);
        device->LoadState(reader);
      } else {
        TQrGroupTextReader reader(&in);
        device->LoadState(reader);
      }
    }
    if (fdc.Image(0).Empty()) fdc.InsertImage(0, DiskFile());
    TExtended time = 0;
    for (int i = 0; i < 64; ++i) {
      fdc.Advance(time += 37 * (i % 5));
      for (int n = 0; n < 16; ++n) fdc.ReadRegister(n);
      fdc.WriteRegister(i & 15, static_cast<uint8_t>(size ? data[i % size] : i));
    }
  } catch (const std::exception&) {
  }
  return 0;
}
