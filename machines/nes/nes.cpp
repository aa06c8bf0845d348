/*
 * Builds the console from work RAM, cartridge, 6502, picture processor and sound processor, and
 * ties the processor's read and write hooks to ReadBus and WriteBus. ReadBus and WriteBus split
 * the 64 KiB map into mirrored RAM, picture registers, sound and joypad ports and the cartridge.
 * SetTiming keeps the frame counters, clock, sound clock, line tacts and viewport in step. The
 * sound processor must exist before the first SetTiming, which sets its clock. Joypad bytes are
 * sampled from host keys and the host joystick, then shifted out one bit per read of 4016h or
 * 4017h until a falling strobe edge restarts them.
 */
#include "machines/nes/nes.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"
#include "machines/nes/nes_apu.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_cycle_table.h"
#include "machines/nes/nes_ppu.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

namespace {

// The 64 colours of the picture processor, rows of luminance by columns of
// hue, worked out from the chip's composite output levels; the machine
// description carries the same table.
const char* const NESPalette =
    "6F6F6F,00318A,1B19A7,4202A4,620081,720047,710C00,5D2500,3B3D00,124F00,005800,00550D,004754,000000,000000,"
    "000000,B5B5B5,1E68D8,4C4AFC,7D31F8,A524CC,B92883,B73C2A,9E5800,747600,428D00,169900,00953C,008393,000000,"
    "000000,000000,FFFFFF,70B5FF,9A98FF,C981FF,EF75FF,FF79CE,FF8B7B,E9A62F,C0C200,91D907,69E43D,52E08B,55CFDE,"
    "575757,000000,000000,FFFFFF,C5E1FF,D6D5FF,E9CCFF,F9C7FF,FFC9EB,FFD0CA,F6DBAD,E5E69D,D2EF9F,C3F4B2,BAF2D0,"
    "BBEBF2,BCBCBC,000000,000000";

constexpr int32_t SurfaceBorder = 8;
// Tacts per frame above this would make a clock beyond the counters.
constexpr int32_t MaxTactsPerFrame = 1000000;

}  // namespace

// Fields in order: tacts per frame, first and last shown line, vertical blank line, lines per
// frame, frame rate. NTSC gives 60 x 29780 = 1786800 tacts a second and PAL gives 50 x 35736 =
// 1786800, so both run at StandardClock.
const TNES::TTiming TNES::NTSCTiming = {29780, 0, 239, 242, 262, 60};
const TNES::TTiming TNES::PALTiming = {35736, 0, 239, 244, 312, 50};

// KeyNames, KeyButtons and the default key sets share the settings order. KeyButtons maps each
// entry to its bit in the joypad byte, whose order differs.
const char* const TNES::KeyNames[KeyCount] = {"Up", "Down", "Left", "Right", "A", "B", "Start", "Select"};
const TNES::TButton TNES::KeyButtons[KeyCount] = {ButtonUp, ButtonDown,  ButtonLeft,  ButtonRight,
                                                  ButtonA,  ButtonB,     ButtonStart, ButtonSelect};
const TNES::TJoypadKeys TNES::DefaultKeys1 = {vk::Up, vk::Down, vk::Left, vk::Right, vk::Menu, vk::Control,
                                              vk::Return, vk::Space};
const TNES::TJoypadKeys TNES::DefaultKeys2 = {'E', 'X', 'S', 'D', 'G', 'H', 'T', 'Y'};

// Order matters here: UpdateProcessorPages needs Ram, Cart and Cpu to exist, and SetTiming calls
// Apu->SetClock, so it runs after the sound processor is created.
TNES::TNES() {
  SetFrequency(StandardClock);
  Display()->MainSurface()->SetSize(256, 240, SurfaceBorder, 8);
  Display()->SetColorCount(64);
  // The standard palette is added only when no palette has been loaded yet.
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", NESPalette);
  Sound()->HasSound = true;

  Ram = CreateDevice<TMemory>("RAM");
  Ram->SetSize(2048);
  Cart = CreateDevice<TNES_Cartridge>("Cartridge");
  Cpu = CreateDevice<TMOS6502>("Processor");
  Cpu->CycleTable = NesCycleTable;
  // The console's 6502 has no decimal adder, and its indexed reads and
  // branches pay for the pages they cross.
  Cpu->DecimalMode = false;
  Cpu->PageCrossing = true;
  Cpu->OnReadCode.Bind<&TNES::ReadBus>(this);
  Cpu->OnReadData.Bind<&TNES::ReadBus>(this);
  Cpu->OnWriteData.Bind<&TNES::WriteBus>(this);
  Cpu->DirectPages = true;
  // A mapper bank switch changes the program windows, so the processor's read pages for
  // 8000h-FFFFh are rebuilt.
  Cart->OnBanksChanged.Bind<&TNES::UpdateProcessorPages>(this);
  UpdateProcessorPages();
  Ppu = CreateDevice<TNES_PPU>("PPU", Cart);
  Apu = CreateDevice<TNES_APU>("APU");

  SetTiming(NTSCTiming);
  Display()->SelectPalette(Display()->PaletteIndex());
}

// VBlankScanline must lie above 240 and below LinesPerFrame, which needs at least 242 lines. With
// at most 1000000 tacts and 100 frames, the clock stays within 100 million tacts a second.
bool TNES::IsValidTiming(const TTiming& t) {
  return t.LinesPerFrame >= 242 && t.LinesPerFrame <= 1000 && t.TactsPerFrame >= t.LinesPerFrame &&
         t.TactsPerFrame <= MaxTactsPerFrame && t.FirstScanline >= 0 && t.FirstScanline <= t.LastScanline &&
         t.LastScanline <= 239 && t.VBlankScanline > 240 && t.VBlankScanline < t.LinesPerFrame &&
         t.FrameRate >= 24 && t.FrameRate <= 100;
}

TNES::TTiming TNES::Timing() const {
  return {TactsPerFrame, FirstScanline, LastScanline, VBlankScanline, LinesPerFrame, Display()->FrameRate()};
}

// The frame rate is not compared, so NTSC counters running at 50 frames still report NTSC.
TNES::TStandard TNES::Standard() const {
  auto same = [this](const TTiming& t) {
    return TactsPerFrame == t.TactsPerFrame && FirstScanline == t.FirstScanline && LastScanline == t.LastScanline &&
           VBlankScanline == t.VBlankScanline && LinesPerFrame == t.LinesPerFrame;
  };
  if (same(NTSCTiming)) return TStandard::NTSC;
  if (same(PALTiming)) return TStandard::PAL;
  return TStandard::Custom;
}

// Custom leaves the current timing as it is.
void TNES::SetStandard(TStandard standard) {
  if (standard == TStandard::PAL)
    SetTiming(PALTiming);
  else if (standard == TStandard::NTSC)
    SetTiming(NTSCTiming);
}

void TNES::SetTiming(const TTiming& timing) {
  const TTiming& t = IsValidTiming(timing) ? timing : NTSCTiming;
  TactsPerFrame = t.TactsPerFrame;
  FirstScanline = t.FirstScanline;
  LastScanline = t.LastScanline;
  VBlankScanline = t.VBlankScanline;
  LinesPerFrame = t.LinesPerFrame;
  Display()->SetFrameRate(t.FrameRate);
  // The clock is frame rate times tacts per frame, and the sound processor's step sizes are
  // recomputed from it.
  SetFrequency(t.FrameRate * t.TactsPerFrame);
  Apu->SetClock(Frequency());
  // A frame that gets shorter pulls the current line back to the new line count. LineTacts is
  // rebuilt only after the new counters are stored.
  ScanLine = std::min(ScanLine, LinesPerFrame);
  MakeLineTacts();
  ApplyViewport();
}

// Only the picture lines the timing renders are shown.
void TNES::ApplyViewport() {
  TDrawDevice& display = *Display();
  display.UseViewport = true;
  display.ViewportLeft = 0;
  display.ViewportTop = FirstScanline;
  display.ViewportWidth = 256;
  display.ViewportHeight = LastScanline - FirstScanline + 1;
}

// Each joypad's help reads "Up <key>, Down <key>, ..." in settings order. Each sound buffer's help
// names the four registers of its channel.
void TNES::InitKeyHelp() {
  for (const TJoypadKeys* keys : {&JoypadKeys1, &JoypadKeys2}) {
    std::string text;
    for (int k = 0; k < KeyCount; ++k) {
      if (k) text += ", ";
      text += std::string(KeyNames[k]) + " " + VirtualKeyName((*keys)[static_cast<size_t>(k)]);
    }
    AddKeyHelp(keys == &JoypadKeys1 ? "SNESHelpJoypad1" : "SNESHelpJoypad2", text);
  }
  AddDeviceHelp("SBufferNameNES1", "4000h-4003h");
  AddDeviceHelp("SBufferNameNES2", "4004h-4007h");
  AddDeviceHelp("SBufferNameNES3", "4008h-400Bh");
  AddDeviceHelp("SBufferNameNES4", "400Ch-400Fh");
  AddDeviceHelp("SBufferNameNES5", "4010h-4013h");
}

void TNES::UpdateProcessorPages() {
  uint8_t* ram = Ram->Data();
  for (int page = 0x00; page < 0x20; ++page) {
    // The 2 KiB of RAM repeat every 800h. Page 0Ah, for example, maps to ram + 200h.
    Cpu->ReadPages[size_t(page)] = ram + (page & 7) * 256;
    Cpu->WritePages[size_t(page)] = ram + (page & 7) * 256;
  }
  TMemory& sram = *Cart->BatteryRAM();
  for (int page = 0x60; page < 0x80; ++page) {
    // When the cartridge's battery RAM is smaller than the full size, these pages get no memory.
    uint8_t* bytes = sram.Size() >= TNES_Cartridge::BatteryRAMSize ? sram.Data() + (page - 0x60) * 256 : nullptr;
    Cpu->ReadPages[size_t(page)] = bytes;
    Cpu->WritePages[size_t(page)] = bytes;
  }
  // Writes to the program area go to the mapper.
  for (int page = 0x80; page < 0x100; ++page)
    Cpu->ReadPages[size_t(page)] = Cart->PRGWindow(page >> 4) + (page & 15) * 256;
}

void TNES::Reset() {
  TComputer::Reset();
  Byte4016 = 0;
  Joypad1 = Joypad2 = 0;
  Joypad1Read = Joypad2Read = 0;
  AutoRepeatCounter = 0;
  AutoRepeatPhase = false;
  ScanLine = 0;
}

// The checks run in this order, so after the first two, 2000h-3FFFh goes to the picture registers,
// mirrored every eight bytes (2009h is register 1). 6000h-7FFFh goes to the cartridge and
// 4000h-5FFFh to the ports.
uint8_t TNES::ReadBus(uint16_t address) {
  if (address < 0x2000) return Ram->Data()[address & 0x7FF];
  if (address >= 0x8000) return Cart->ReadPRG(address);
  if (address < 0x4000) return Ppu->ReadRegister(address & 7);
  if (address >= 0x6000) return Cart->CpuRead(address);
  return ReadIO(address);
}

// Everything from 6000h up, program area included, is written through the cartridge.
void TNES::WriteBus(uint16_t address, uint8_t value) {
  if (address < 0x2000)
    Ram->Data()[address & 0x7FF] = value;
  else if (address < 0x4000)
    Ppu->WriteRegister(address & 7, value);
  else if (address >= 0x6000)
    Cart->CpuWrite(address, value);
  else
    WriteIO(address, value);
}

// Renders sound up to the processor's current tact, so samples before a register access still use
// the old register values.
void TNES::CatchUpSound() { Apu->Render(Cpu->LocalTacts, Frequency()); }

uint8_t TNES::ReadIO(uint16_t address) {
  if (address <= 0x4013 || address == 0x4015) {
    CatchUpSound();
    return Apu->ReadRegister(address);
  }
  // The two ports differ only in their signature bit, 19 and 18.
  if (address == 0x4016) return ReadJoypad(Joypad1, Joypad1Read, 19);
  if (address == 0x4017) return ReadJoypad(Joypad2, Joypad2Read, 18);
  // Unmapped port reads return 255.
  return 255;
}

void TNES::WriteIO(uint16_t address, uint8_t value) {
  // 4017h goes to the sound processor's frame counter, not to joypad 2.
  if (address <= 0x4013 || address == 0x4015 || address == 0x4017) {
    CatchUpSound();
    Apu->WriteRegister(address, value);
  } else if (address == 0x4014) {
    SpriteDMA(value);
  } else if (address == 0x4016) {
    // The falling edge of the strobe restarts both serial reads.
    if ((Byte4016 & 1) && !(value & 1)) Joypad1Read = Joypad2Read = 0;
    Byte4016 = value;
  }
}

// 256 bytes of a processor page into sprite memory, at the cost of 512 tacts.
void TNES::SpriteDMA(uint8_t page) {
  const uint16_t start = static_cast<uint16_t>(page << 8);
  // Each byte is read through the processor's data hook, so any page, registers included, can be
  // the source. Each byte is written to picture register 4.
  for (int i = 0; i < 256; ++i) Ppu->WriteRegister(4, Cpu->OnReadData(static_cast<uint16_t>(start + i)));
  Cpu->AddTacts(512);
}

// Eight button bits, then 0s, with a 1 at the position that identifies
// the port (the signature bit).
uint8_t TNES::ReadJoypad(uint8_t buttons, uint8_t& position, uint8_t signature) {
  // Positions 0-7 give the buttons starting with A (bit 0). After that every read returns 0 except
  // the read at the signature position, so port 1 returns 1 on its twentieth read.
  const uint8_t bit = position <= 7 ? (buttons >> position) & 1 : (position == signature ? 1 : 0);
  ++position;
  return bit;
}

uint8_t TNES::SampleJoypad(const TJoypadKeys& keys) const {
  uint8_t buttons = 0;
  for (int k = 0; k < KeyCount; ++k)
    if (IsHostKeyDown(keys[static_cast<size_t>(k)])) buttons |= static_cast<uint8_t>(1 << KeyButtons[k]);
  return buttons;
}

void TNES::SampleJoypads() {
  Joypad1 = SampleJoypad(JoypadKeys1);
  Joypad2 = SampleJoypad(JoypadKeys2);
  // A host joystick plays joypad 1, its button as A.
  const THostJoystick pad = MachineEnvironment().HostJoystick();
  const bool directions[4] = {pad.Up, pad.Down, pad.Left, pad.Right};
  const TButton buttons[4] = {ButtonUp, ButtonDown, ButtonLeft, ButtonRight};
  for (int i = 0; i < 4; ++i)
    if (directions[i]) Joypad1 |= static_cast<uint8_t>(1 << buttons[i]);
  if (pad.Fire) Joypad1 |= 1 << ButtonA;
  if (!AutoRepeatEnabled) return;
  // With the delay at 2, the phase flips on every third call. While the phase is on, held A and B
  // are cleared on both pads, so they pulse.
  if (++AutoRepeatCounter > AutoRepeatDelay) {
    AutoRepeatCounter = 0;
    AutoRepeatPhase = !AutoRepeatPhase;
  }
  if (AutoRepeatPhase) {
    const uint8_t fire = (1 << ButtonA) | (1 << ButtonB);
    Joypad1 &= static_cast<uint8_t>(~fire);
    Joypad2 &= static_cast<uint8_t>(~fire);
  }
}
