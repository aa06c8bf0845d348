// Puts arbitrary bytes into a BK-0011M floppy drive as an image (padded to
// the smallest accepted size when the first byte is even) and calls the
// disk driver's entry points with parameters taken from the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/bk/bk0011m.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TBK0011M"));
  static const std::string path = "/tmp/varnix_fuzz_bk_disk_" + std::to_string(::getpid()) + ".img";
  if (size < 16) return 0;
  auto& machine = static_cast<TBK0011M&>(*built);
  TBKFloppy& floppy = *machine.Floppy();
  try {
    std::vector<uint8_t> image(data + 16, data + size);
    if (!(data[0] & 1) && image.size() < TBKFloppy::MinimumImage) image.resize(TBKFloppy::MinimumImage);
    WriteWholeFile(path, image.data(), image.size());
    const int32_t drive = data[1] & 3;
    floppy.InsertImage(drive, path);
    TK1801VM1& cpu = *machine.Processor();
    uint8_t* memory = machine.Memory()->Data();
    const uint16_t p = 02000;
    for (int i = 0; i < 060; ++i) memory[p + i] = data[2 + i % 14];
    cpu.R[0] = static_cast<uint16_t>(data[2] | data[3] << 8);
    cpu.R[1] = static_cast<uint16_t>(data[4] | data[5] << 8);
    cpu.R[2] = static_cast<uint16_t>(data[6] | data[7] << 8);
    cpu.R[3] = static_cast<uint16_t>(data[8] & 1 ? p : data[8] | data[9] << 8);
    static const uint16_t entries[] = {0160000, 0160002, 0160004, 0160006, 0160010, 0160012, 0160154, 0160014};
    cpu.SetPC(entries[data[10] & 7]);
    uint16_t opcode = 0;
    machine.FetchTrap(opcode);
    floppy.Eject(drive);  // writes back a changed image
  } catch (const std::exception&) {
  }
  return 0;
}
