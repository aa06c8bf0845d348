#include "machines/c64/commodore64.h"

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6510.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "machines/c64/cia1.h"
#include "machines/c64/cia2.h"
#include "machines/c64/vic.h"
#include "output/draw_device.h"

VARNIX_REGISTER_MACHINE(TCommodore64);

namespace {

// Black, white, red, cyan, purple, green, blue, yellow, orange, brown, light
// red, dark grey, grey, light green, light blue, light grey.
const char* const DefaultPalette =
    "000000,FFFFFF,8B3F36,75C8CE,8E45A6,5FAE4A,3A34A0,D6DB72,"
    "8E5A25,574000,BD6E64,4E4E4E,787878,A6EB8E,7A6FD9,A8A8A8";

constexpr int32_t Page = 0x1000;

}  // namespace

TCommodore64::TCommodore64() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(TVIC::Width, TVIC::Height, 8);
  Display()->SetColorCount(16);
  Display()->SetFrameRate(FramesPerSecond);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("SC64PaletteVarnix", DefaultPalette);

  Cpu = CreateDevice<TMOS6510>("Processor");
  Cpu->OnReadData.Bind<&TCommodore64::ReadMemory>(this);
  Cpu->OnReadCode.Bind<&TCommodore64::ReadMemory>(this);
  Cpu->OnWriteData.Bind<&TCommodore64::WriteMemory>(this);
  Ram = CreateDevice<TMemory>("Memory");
  Ram->SetSize(0x10000);
  RamBytes = Ram->Data();
  Vic = CreateDevice<TVIC>("VIC");
  Vic->Ram = RamBytes;
  Vic->CharRom = CharRom.data();
  Vic->Surface = Display()->MainSurface();
  Cia1 = CreateDevice<TCIA1>("CIA1");
  Cia2 = CreateDevice<TCIA2>("CIA2");

  Display()->SelectPalette(Display()->PaletteIndex());
  UpdateBanks();
}

void TCommodore64::LoadRoms() {
  TMachineEnvironment& environment = MachineEnvironment();
  environment.ReadRomFile("BASIC", BasicRom.data(), BasicRom.size());
  environment.ReadRomFile("CHARS", CharRom.data(), CharRom.size());
  environment.ReadRomFile("KERNEL", KernalRom.data(), KernalRom.size());
}

void TCommodore64::Reset() {
  TComputer::Reset();
  LoadRoms();
  UpdateBanks();
  Cpu->A = Cpu->X = Cpu->Y = 0;
  Cpu->S = 0xFF;
  Cpu->P = 0x20;
  // The KERNAL's own reset vector: each firmware set starts where it says.
  Cpu->PC = static_cast<uint16_t>(KernalRom[0x1FFC] | KernalRom[0x1FFD] << 8);
  Vic->SetBank(Cia2->VideoBank());
}

// p = (NOT direction) OR data: a line the port does not drive reads high.
void TCommodore64::UpdateBanks() {
  // The cassette sense line (bit 4) is an input with nothing pressing PLAY.
  RamBytes[1] |= static_cast<uint8_t>(~RamBytes[0] & 0x10);
  const uint8_t p = static_cast<uint8_t>(~RamBytes[0] | RamBytes[1]);
  Kernal = (p & 2) != 0;
  Basic = (p & 3) == 3;
  Characters = (p & 3) != 0;
  IO = (p & 7) > 4;
  for (int32_t page = 0; page < 16; ++page) ReadMap[page] = RamBytes + page * Page;
  if (Basic) {
    ReadMap[0xA] = BasicRom.data();
    ReadMap[0xB] = BasicRom.data() + Page;
  }
  if (IO)
    ReadMap[0xD] = nullptr;
  else if (Characters)
    ReadMap[0xD] = CharRom.data();
  if (Kernal) {
    ReadMap[0xE] = KernalRom.data();
    ReadMap[0xF] = KernalRom.data() + Page;
  }
}

uint8_t TCommodore64::ReadMemory(uint16_t address) {
  if (const uint8_t* page = ReadMap[address >> 12]) return page[address & (Page - 1)];
  return ReadIO(address);
}

void TCommodore64::WriteMemory(uint16_t address, uint8_t value) {
  if ((address >> 12) == 0xD && IO) {
    WriteIO(address, value);
    return;
  }
  // Under the ROMs the RAM takes the write.
  RamBytes[address] = value;
  if (address < 2) UpdateBanks();
}

// D000h-DFFFh with I/O visible, by 1 KiB (the video chip and colour RAM) or
// 256 bytes (the interface adapters); the sound chip and the expansion area read 0.
uint8_t TCommodore64::ReadIO(uint16_t address) {
  switch ((address >> 8) & 0x0F) {
    case 0x0: case 0x1: case 0x2: case 0x3: return Vic->Read(address & 0x3F);
    case 0x8: case 0x9: case 0xA: case 0xB: return Vic->ReadColor(address);
    case 0xC: return Cia1->Read(address & 15);
    case 0xD: return Cia2->Read(address & 15);
    default: return 0;
  }
}

void TCommodore64::WriteIO(uint16_t address, uint8_t value) {
  switch ((address >> 8) & 0x0F) {
    case 0x0: case 0x1: case 0x2: case 0x3: Vic->Write(address & 0x3F, value); break;
    case 0x8: case 0x9: case 0xA: case 0xB: Vic->WriteColor(address, value); break;
    case 0xC: Cia1->Write(address & 15, value); break;
    case 0xD:
      Cia2->Write(address & 15, value);
      // Port A's low lines choose the video chip's bank.
      if ((address & 15) == TCIA::PortA || (address & 15) == TCIA::DirectionA) Vic->SetBank(Cia2->VideoBank());
      break;
    default: break;
  }
}

// Raster line by raster line: the processor runs a line's tacts, the video
// chip draws the line, the interface adapters count, then the interrupt
// lines are sampled. IRQ is a level: it is offered after every line while
// CIA1 or the video chip holds it, and taken once I is clear.
int32_t TCommodore64::RunFrame(int32_t tacts) {
  const TFrameSlice slice = BeginSlice(*Cpu, tacts);
  while (Cpu->LocalTacts < slice.Target) {
    Cpu->Execute(TVIC::TactsPerLine, true);
    const int32_t counted = Vic->LineStep();
    Cia1->Advance(counted);
    Cia2->Advance(counted);
    if (Cia2->Pending) {
      Cia2->Pending = false;
      Cpu->NMI();
    } else if (Cia1->Requesting() || Vic->Requesting()) {
      Cpu->IRQ();
    }
  }
  return SliceTacts(*Cpu, slice);
}

bool TCommodore64::QueueKeys(const std::string& petscii) {
  const int32_t queued = RamBytes[KeyQueueLength];
  if (queued < 0 || queued + static_cast<int32_t>(petscii.size()) > KeyQueueSize) return false;
  for (size_t i = 0; i < petscii.size(); ++i)
    RamBytes[KeyQueue + queued + static_cast<int32_t>(i)] = static_cast<uint8_t>(petscii[i]);
  RamBytes[KeyQueueLength] = static_cast<uint8_t>(queued + static_cast<int32_t>(petscii.size()));
  return true;
}

void TCommodore64::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  // Derived from what was loaded: the memory map, the video bank, no keys held.
  UpdateBanks();
  Vic->SetBank(Cia2->VideoBank());
  Cia1->ReleaseKeys();
}
