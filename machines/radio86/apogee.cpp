/*
 * Builds the Apogee on the RK framework. The constructor creates the processor, memory, keyboard
 * 8255, 8275, sound timer and speaker, and routes every memory access of the processor through
 * ReadByte and WriteByte. Reads give memory below EB00h and from F000h up, the keyboard ports at
 * ED00h-ED03h, and FFh elsewhere. Writes go to memory below EB00h or to a device. The speaker
 * follows bit 0 of KbdMode whenever port C is written, and each completed frame finishes the
 * timer's sound before the base frame ends.
 */
#include "machines/radio86/apogee.h"

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8275.h"
#include "chips/intel/sound_intel8253.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/i8080/intel8080.h"
#include "output/draw_device.h"

namespace {
const TRKComputer::TKeyboardWiring Keyboard{TRKLayout::Radio86, 0, 1, 0x20, 0x40, 0x80, false, "SLedSS"};
constexpr int32_t RamTop = 0xEB00, RomAddress = 0xF000, RomSize = 0x1000;
}  // namespace

TApogee::TApogee() : TRKComputer(Keyboard) {
  SetupComputer(Clock);
  auto* cpu = CreateDevice<TIntel8080>("Processor");
  auto* ram = CreateDevice<TMemory>("Memory");
  auto* ppi1 = CreateDevice<TIntel8255>("PPI1");
  auto* crt = CreateDevice<TIntel8275>("CRT");
  Pit = CreateDevice<TSoundIntel8253>("PIT");
  // The timer counts at TimerClock, not at the processor clock.
  Pit->InputFrequency = TimerClock;
  auto* speaker = CreateDevice<TSpeaker>("Speaker");
  AttachDevices(cpu, ram, ppi1, crt, speaker);
  cpu->OnReadByte.Bind<&TApogee::ReadByte>(this);
  cpu->OnWriteByte.Bind<&TApogee::WriteByte>(this);
}

void TApogee::Reset() {
  TRKComputer::Reset();
  // The monitor is loaded after the base reset, so it is put back at F000h on every reset.
  LoadRom("ROM", RomAddress, RomSize);
}

TRKComputer::TScreenWindow TApogee::ScreenWindow() const {
  if (Processor()->InterruptFlag) return {0xCD6C, 4992};
  return {0xE1D0, 2340};
}

uint8_t TApogee::ReadByte(uint16_t address) {
  // The monitor is read from the same array. Writes there are dropped because WriteByte stores
  // only below EB00h.
  if (address < RamTop || address >= RomAddress) return Bytes[address];
  if ((address & 0xFFFC) == 0xED00) return KeyboardPPI()->ReadPort(address & 3);
  return 0xFF;
}

void TApogee::WriteByte(uint16_t address, uint8_t value) {
  if (address < RamTop) {
    Bytes[address] = value;
    return;
  }
  switch (address & 0xFFFC) {
    case 0xEC00:
      // The samples up to this moment are made with the old counts.
      Pit->SoundAdvanceTo(Processor()->LocalTacts, Frequency());
      Pit->Write(address & 3, value);
      return;
    case 0xED00: KeyboardPPI()->WritePort(address & 3, value); return;
    default: break;
  }
  // Only these two addresses reach the 8275. Other writes from EB00h up are ignored.
  if (address == 0xEF00) {
    CRT()->WriteParameter(value);
  } else if (address == 0xEF01) {
    CRT()->WriteCommand(value);
  }
}

void TApogee::KeyboardPortCWritten() { Speaker()->SetLevel(KbdMode & 1, Processor()->LocalTacts, Frequency()); }

void TApogee::EndFrame() {
  if (!FrameComplete(*Processor())) return;
  Pit->SoundFinishFrame(1, Display()->FrameRate());
  TRKComputer::EndFrame();
}
