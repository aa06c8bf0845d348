#include "machines/coleco/coleco_vision.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "chips/sound/sn76489.h"
#include "cpu/z80/zilog80.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/coleco/vdp.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

VARNIX_REGISTER_MACHINE(TColecoVision);

namespace {

// Transparent (shown black), black, medium and light green, dark and light
// blue, dark red, cyan, medium and light red, dark and light yellow, dark
// green, magenta, grey, white: the chip's colours as this program shows them
// when the description brings no palette.
const char* const StandardPalette =
    "000000,000000,2AC03C,60D86C,5048E8,7C74F8,C04C40,48D4EC,"
    "E45448,F8786C,C8BC4C,DCC880,2CA034,C05CB8,C8C8C8,FFFFFF";

}  // namespace

TColecoVision::TColecoVision() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(TVDP::SurfaceWidth, TVDP::SurfaceHeight, 8);
  Display()->SetColorCount(TVDP::ColorCount);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", StandardPalette);
  Display()->SetFrameRate(50);
  Sound()->HasSound = true;

  RamBlock = CreateDevice<TMemory>("RAM");
  RamBlock->SetSize(RamSize);
  RomBlock = CreateDevice<TMemory>("ROM");
  RomBlock->SetSize(RomSize);
  RomBlock->Enabled = false;  // firmware: read again at every reset, never saved
  CartridgeBlock = CreateDevice<TMemory>("Cartridge");
  CartridgeBlock->FillByte = 0xFF;  // an empty socket
  CartridgeBlock->ClearOnReset = false;
  CartridgeBlock->SetSize(CartridgeSize);
  CartridgeBlock->Clear();
  VideoBlock = CreateDevice<TMemory>("VideoMemory");
  VideoBlock->SetSize(TVDP::MemorySize);

  Cpu = CreateDevice<TZilog80>("Processor");
  Cpu->OnReadMemory.Bind<&TColecoVision::ReadMemory>(this);
  Cpu->OnWriteMemory.Bind<&TColecoVision::WriteMemory>(this);
  Cpu->OnReadPort.Bind<&TColecoVision::ReadPort>(this);
  Cpu->OnWritePort.Bind<&TColecoVision::WritePort>(this);

  Psg = CreateDevice<TSN76489>("SN76489");
  Psg->SetClock(Clock);

  Video = CreateDevice<TVDP>("TMS9928A", *VideoBlock);
  Video->OnInterrupt.Bind<&TColecoVision::RaiseInterrupt>(this);

  Display()->SelectPalette(Display()->PaletteIndex());
}

void TColecoVision::InitKeyHelp() {
  AddKeyHelp("SColecoHelpKeypad1", "0-9, =, -");
  AddKeyHelp("SColecoHelpStick1", "Left, Up, Right, Down, Tab, Space");
  AddKeyHelp("SColecoHelpKeypad2", "Num 0-9, Num -, Num *");
  AddKeyHelp("SColecoHelpStick2", "H, U, J, N, Z, X");
  AddDeviceHelp("SBufferNameSN76489", "OUT (FFh)");
  AddDeviceHelp("SColecoHelpVDP", "IN/OUT (BEh), IN/OUT (BFh)");
}

void TColecoVision::LoadRom() {
  // A missing file leaves the block as reset left it.
  MachineEnvironment().ReadRomFile("ROM", RomBlock->Data(), static_cast<size_t>(RomSize));
}

void TColecoVision::Reset() {
  // Every device resets; the cartridge block keeps its image.
  TComputer::Reset();
  LoadRom();
  JoystickMode = false;
  Controllers = {0xFFFF, 0xFFFF};
  Cpu->SetSP(0xF000);
  Cpu->IFF1 = true;
  Cpu->SetPC(0);
}

void TColecoVision::InsertCartridge(const std::vector<uint8_t>& image) {
  CartridgeBlock->Clear();
  std::copy_n(image.begin(), std::min<size_t>(image.size(), CartridgeSize), CartridgeBlock->Data());
}

uint8_t TColecoVision::ReadMemory(uint16_t address) {
  switch (address >> 13) {
    case 0:
      return RomBlock->GetByte(address);
    case 1:
    case 2:
      return 0xFF;  // the expansion area
    case 3:
      return RamBlock->GetByte(address & (RamSize - 1));
    default:
      return CartridgeBlock->GetByte(address & (CartridgeSize - 1));
  }
}

void TColecoVision::WriteMemory(uint16_t address, uint8_t value) {
  switch (address >> 13) {
    case 0:
      if (WritingROMEnabled) RomBlock->SetByte(address, value);
      break;
    case 1:
    case 2:
      break;
    case 3:
      RamBlock->SetByte(address & (RamSize - 1), value);
      break;
    default:
      if (WritingCartEnabled) CartridgeBlock->SetByte(address & (CartridgeSize - 1), value);
      break;
  }
}

// The port map decodes the top three bits of the low address byte.
uint8_t TColecoVision::ReadPort(uint16_t port) {
  switch ((port >> 5) & 7) {
    case 5:  // A0h-BFh
      return (port & 1) ? Video->ReadStatus() : Video->ReadData();
    case 7: {  // E0h-FFh: the controller that address bit 1 selects
      Controllers = {ControllerValue(0), ControllerValue(1)};
      const uint16_t value = Controllers[(port & 2) ? 1 : 0];
      return static_cast<uint8_t>((JoystickMode ? value >> 8 : value) & 0x7F);
    }
    default:
      return 0xFF;
  }
}

void TColecoVision::WritePort(uint16_t port, uint8_t value) {
  switch ((port >> 5) & 7) {
    case 4:  // 80h-9Fh
      JoystickMode = false;
      break;
    case 5:  // A0h-BFh
      if (port & 1)
        Video->WriteControl(value);
      else
        Video->WriteData(value);
      break;
    case 6:  // C0h-DFh
      JoystickMode = true;
      break;
    case 7:  // E0h-FFh
      Psg->Render(Cpu->LocalTacts, Frequency());
      Psg->Write(value);
      break;
    default:
      break;
  }
}

void TColecoVision::RaiseInterrupt() {
  // Taken once the instruction that wrote the register has finished.
  Cpu->RequestNonMaskableInterrupt();
}

void TColecoVision::SetNMI60Hertz(bool on) {
  Sixty = on;
  // The driver notices the new rate and has the sound output adapt.
  Display()->SetFrameRate(on ? 60 : 50);
}

int32_t TColecoVision::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart && Video->RaiseFrameFlag()) Cpu->NonMaskableInterrupt();
  Cpu->Execute(slice.Target);
  if (FrameComplete(*Cpu)) Video->Draw(*Display()->MainSurface());
  return SliceTacts(*Cpu, slice);
}

void TColecoVision::EndFrame() {
  if (!FrameComplete(*Cpu)) return;
  Psg->EndFrame();
}

void TColecoVision::SaveSettings(TQrWriter& writer) {
  TComputer::SaveSettings(writer);
  writer.WriteBoolean("WritingCartEnabled", WritingCartEnabled);
  writer.WriteBoolean("WritingROMEnabled", WritingROMEnabled);
  writer.WriteBoolean("NMI60Hertz", Sixty);
  SaveHandKeys(writer);
}

void TColecoVision::LoadSettings(TQrReader& reader) {
  TComputer::LoadSettings(reader);
  WritingCartEnabled = reader.ReadBoolean("WritingCartEnabled", WritingCartEnabled);
  WritingROMEnabled = reader.ReadBoolean("WritingROMEnabled", WritingROMEnabled);
  SetNMI60Hertz(reader.ReadBoolean("NMI60Hertz", Sixty));
  LoadHandKeys(reader);
}
