/*
 * Builds the Partner 01.01 on the shared RK base, with an 8257 attached so the screen window comes
 * from its channel 2. ReadByte serves RAM below 8000 and the 4 KB monitor from F000 directly; of
 * the I/O pages only the keyboard 8255 can be read. WriteByte decodes whole 256-byte pages, so
 * every address in D800-DBFF reaches its device. The page register is written there, set to 80h at
 * Reset and saved with the state.
 */
#include "machines/radio86/partner.h"

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {
const TRKComputer::TKeyboardWiring Keyboard{TRKLayout::Radio86, 0, 1, 0x20, 0x40, 0x10, true, "SLedNR"};
constexpr int32_t RamTop = 0x8000, RomAddress = 0xF000, RomSize = 0x1000;
}  // namespace

TPartner::TPartner() : TRKComputer(Keyboard) {
  SetupComputer(Clock);
  auto* cpu = CreateDevice<TIntel8080>("Processor");
  auto* ram = CreateDevice<TMemory>("Memory");
  auto* ppi1 = CreateDevice<TIntel8255>("PPI1");
  Ppi2 = CreateDevice<TIntel8255>("PPI2");
  auto* crt = CreateDevice<TIntel8275>("CRT");
  AttachDMA(CreateDevice<TIntel8257>("DMA"));
  auto* speaker = CreateDevice<TSpeaker>("Speaker");
  AttachDevices(cpu, ram, ppi1, crt, speaker);
  cpu->OnReadByte.Bind<&TPartner::ReadByte>(this);
  cpu->OnWriteByte.Bind<&TPartner::WriteByte>(this);
  BindSpeakerToInterruptFlag();
}

void TPartner::Reset() {
  TRKComputer::Reset();
  Page = 0x80;
  LoadRom("ROM", RomAddress, RomSize);
}

uint8_t TPartner::ReadByte(uint16_t address) {
  if (address < RamTop || address >= RomAddress) return Bytes[address];
  // Any address in D900-D9FF reaches the 8255, with the low two bits picking the register: D9F6
  // reads register 2, port C.
  if ((address & 0xFF00) == 0xD900) return KeyboardPPI()->ReadPort(address & 3);
  return 0xFF;
}

void TPartner::WriteByte(uint16_t address, uint8_t value) {
  if (address < RamTop) {
    Bytes[address] = value;
    return;
  }
  switch (address & 0xFF00) {
    case 0xD800:
      // Only bit 0 separates the CRT's two registers, so D801 and D8FF both reach the command
      // register.
      if (address & 1)
        CRT()->WriteCommand(value);
      else
        CRT()->WriteParameter(value);
      return;
    case 0xD900: KeyboardPPI()->WritePort(address & 3, value); return;
    case 0xDA00: Page = value; return;
    case 0xDB00: {
      // Only the low nibble counts, so DB14 gives register 4. Just 4, 5 and 8 (channel 2's address
      // and count, and the mode) are passed on; the other registers are dropped.
      const int32_t reg = address & 0x0F;
      if (reg == 4 || reg == 5 || reg == 8) DMA()->WriteRegister(reg, value);
      return;
    }
    default: return;
  }
}

void TPartner::SaveState(TQrWriter& writer) {
  TRKComputer::SaveState(writer);
  writer.WriteByte("Page", Page);
}

void TPartner::LoadState(TQrReader& reader) {
  TRKComputer::LoadState(reader);
  Page = reader.ReadByte("Page", Page);
}
