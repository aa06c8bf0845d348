// The BIOS disk call "SWI 17h" served by the emulator: A selects the
// operation, X points at the parameter block (drive, track, side, sector,
// buffer address high byte first), A returns 0 or 64.
#include <array>

#include "cpu/m6800/motorola6800.h"
#include "machines/pyldin/pyldin601.h"

namespace {

constexpr uint8_t DiskCallCode = 0x17;
enum : uint8_t { ReadOperation = 1, WriteOperation = 2, VerifyOperation = 3, FormatOperation = 4 };

}  // namespace

void TPyldin601::ShowDiskActivity(const char* letter) {
  if (TLed* disk = Leds().Find("SLedFDD")) {
    disk->SetUsed(true);
    disk->Rename(letter);
    disk->SetState(true);
  }
}

void TPyldin601::DiskCall(TMotorola6800& processor, bool& proceed) {
  if (ReadMemory(processor.PC) != DiskCallCode) return;
  ++processor.PC;
  proceed = false;
  processor.AddTacts(DiskCallTacts);

  const uint16_t block = processor.X;
  // The block may lie in the BIOS: it is read through the bus.
  auto parameter = [&](int offset) { return ReadMemory(static_cast<uint16_t>(block + offset)); };
  // Whole bytes are checked: drive 2 or side 2 is refused, not folded onto 0.
  const uint8_t drive = parameter(0), track = parameter(1), side = parameter(2), sector = parameter(3);
  const uint16_t buffer = static_cast<uint16_t>(parameter(4) << 8 | parameter(5));
  const uint8_t operation = processor.A;
  if (operation < ReadOperation || operation > FormatOperation) {
    processor.A = 0;
    return;
  }
  static const char* const letters[] = {"", "R", "W", "S", "F"};
  ShowDiskActivity(letters[operation]);
  // Sector 0 lies before every track: reads and writes of it answer 64. A
  // verify of sector 0 checks only that the track is there, which is how the
  // DOS probes a disk's tracks.
  const bool any_sector = operation == FormatOperation || (operation == VerifyOperation && sector == 0);
  if (drive > 1 || track >= 80 || side > 1 || (!any_sector && (sector < 1 || sector > 18))) {
    processor.A = TPyldinDiskSlot::NotReady;
    return;
  }
  TPyldinDiskSlot& slot = Disks[drive];
  slot.FloppyPause = FloppyPause;
  std::array<uint8_t, TPyldinDiskSlot::SectorBytes> data{};
  uint8_t result = 0;
  switch (operation) {
    case VerifyOperation:
      processor.B = 0;
      if (sector == 0) {
        result = slot.HasTrack(track, side) ? 0 : TPyldinDiskSlot::NotReady;
        break;
      }
      [[fallthrough]];
    case ReadOperation:
      result = slot.ReadSector(track, side, sector, data.data());
      if (result == 0)
        for (size_t i = 0; i < data.size(); ++i) RamBytes[static_cast<uint16_t>(buffer + i)] = data[i];
      break;
    case WriteOperation:
      for (size_t i = 0; i < data.size(); ++i) data[i] = RamBytes[static_cast<uint16_t>(buffer + i)];
      result = slot.WriteSector(track, side, sector, data.data());
      break;
    default:
      result = slot.FormatTrack(track, side);
      break;
  }
  processor.A = result;
}
