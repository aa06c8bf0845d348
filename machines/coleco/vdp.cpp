// The ports, registers and status of the video chip.
#include "machines/coleco/vdp.h"

#include "framework/errors.h"

TVDP::TVDP(TMachine* machine, std::string name, TMemory& video_memory)
    : TDevice(machine, std::move(name)), VideoMemory(video_memory) {
  if (VideoMemory.Size() < MemorySize) throw EEmulatorError("TVDP: the video memory is smaller than 16 KiB");
}

uint8_t TVDP::ReadData() {
  const uint8_t result = Latch;
  Latch = Vram(VramAddress);
  VramAddress = (VramAddress + 1) & (MemorySize - 1);
  First = true;
  return result;
}

void TVDP::WriteData(uint8_t value) {
  VideoMemory.SetByte(VramAddress, value);
  VramAddress = (VramAddress + 1) & (MemorySize - 1);
  Latch = value;
  First = true;
}

uint8_t TVDP::ReadStatus() {
  const uint8_t result = StatusRegister;
  // Reading clears the three flags; the fifth-sprite number stays.
  StatusRegister &= 0x1F;
  First = true;
  return result;
}

void TVDP::WriteControl(uint8_t value) {
  if (First) {
    FirstValue = value;
    First = false;
    return;
  }
  First = true;
  switch (value >> 6) {
    case 0:  // read address: the chip fetches the first byte ahead
      VramAddress = static_cast<uint16_t>((FirstValue + value * 256) & (MemorySize - 1));
      Latch = Vram(VramAddress);
      VramAddress = (VramAddress + 1) & (MemorySize - 1);
      break;
    case 1:  // write address
      VramAddress = static_cast<uint16_t>(((value * 256) & (MemorySize - 1)) | FirstValue);
      break;
    case 2: {  // register
      uint8_t& reg = Registers[value & 7];
      const bool enabling = (value & 7) == 1 && !(reg & 0x20) && (FirstValue & 0x20);
      reg = FirstValue;
      if (enabling && (StatusRegister & FrameFlag)) OnInterrupt();
      break;
    }
    default:
      break;
  }
}

bool TVDP::RaiseFrameFlag() {
  // The sprite flags of the frame just drawn stay until the status is read.
  const bool was_up = (StatusRegister & FrameFlag) != 0;
  StatusRegister |= FrameFlag;
  return !was_up && (Registers[1] & 0x20);
}

int TVDP::Mode() const {
  return ((Registers[0] & 0x02) ? 4 : 0) + ((Registers[1] & 0x10) ? 2 : 0) + ((Registers[1] & 0x08) ? 1 : 0);
}

void TVDP::Reset() {
  TDevice::Reset();
  First = true;
  FirstValue = 0;
  VramAddress = 0;
  Latch = 0;
  Registers.fill(0);
  StatusRegister = 0;
}
