/*
 * Builds the Microsha on the shared RK base. The constructor creates the 8080, 8275, memory, two
 * 8255s and speaker, passes all but the second 8255 to AttachDevices, and routes every processor
 * memory access through ReadByte and WriteByte. Reset lets the base clear the keyboard and set PC
 * before the monitor image is read over F800-FFFF. Between RAM and ROM, only the keyboard 8255 and
 * the CRT decode; any other address reads FFh and ignores writes.
 */
#include "machines/radio86/microsha.h"

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/i8080/intel8080.h"

namespace {
const TRKComputer::TKeyboardWiring Keyboard{TRKLayout::Microsha, 1, 0, 0x80, 0x40, 0x20, false, "SLedSS"};
constexpr int32_t RamTop = 0x8000, RomAddress = 0xF800, RomSize = 0x800;
}  // namespace

TMicrosha::TMicrosha() : TRKComputer(Keyboard) {
  SetupComputer(Clock);
  auto* cpu = CreateDevice<TIntel8080>("Processor");
  auto* crt = CreateDevice<TIntel8275>("CRT");
  auto* ram = CreateDevice<TMemory>("Memory");
  auto* ppi1 = CreateDevice<TIntel8255>("PPI1");
  Ppi2 = CreateDevice<TIntel8255>("PPI2");
  auto* speaker = CreateDevice<TSpeaker>("Speaker");
  AttachDevices(cpu, ram, ppi1, crt, speaker);
  cpu->OnReadByte.Bind<&TMicrosha::ReadByte>(this);
  cpu->OnWriteByte.Bind<&TMicrosha::WriteByte>(this);
  BindSpeakerToInterruptFlag();
}

void TMicrosha::Reset() {
  TRKComputer::Reset();
  LoadRom("ROM", RomAddress, RomSize);
}

uint8_t TMicrosha::ReadByte(uint16_t address) {
  // RAM below 8000 and the monitor from F800 up are read straight from the shared 64 KB array. A
  // write at F800 or above matches none of WriteByte's cases, so the monitor bytes cannot be
  // changed by the program.
  if (address < RamTop || address >= RomAddress) return Bytes[address];
  // Masking off the low two bits makes C000-C003 the four 8255 registers: C002 selects register 2,
  // port C.
  if ((address & 0xFFFC) == 0xC000) return KeyboardPPI()->ReadPort(address & 3);
  return 0xFF;
}

void TMicrosha::WriteByte(uint16_t address, uint8_t value) {
  if (address < RamTop) {
    Bytes[address] = value;
    return;
  }
  if ((address & 0xFFFC) == 0xC000) {
    KeyboardPPI()->WritePort(address & 3, value);
  } else if (address == 0xD000) {
    CRT()->WriteParameter(value);
  } else if (address == 0xD001) {
    CRT()->WriteCommand(value);
  }
}

void TMicrosha::InitKeyHelp() {
  AddKeyHelp("SRKHelpRusLat", "Alt");
  AddKeyHelp("SRKHelpSS", "Shift");
  AddKeyHelp("SRKHelpUS", "Ctrl");
  AddKeyHelp("SRKHelpSTR", "Escape");
  AddKeyHelp("SRKHelpAR2", "Num 5");
  AddKeyHelp("SRKHelpPS", "Page Down");
}
