/*
 * Runs the 48K Spectrum over one 64 KB block whose offsets equal processor addresses, with ROM at
 * 0000h-3FFFh. The processor calls back into Read48 and Write48 and into the port handlers.
 * RunFrame starts each frame by sampling joysticks, advancing flash and raising the interrupt,
 * then runs the processor and draws the screen up to the reached tact. Writes to screen memory
 * draw the picture up to the current tact before the byte changes, so the part the beam has passed
 * keeps the old contents.
 */
#include "machines/spectrum/zx_spectrum48.h"

#include <algorithm>
#include <vector>

#include "chips/floppy/kr1818vg93.h"
#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/z80/zilog80.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

namespace {

// Black, blue, red, magenta, green, cyan, yellow, white; then the bright set.
const char* const SpectrumPalette =
    "000000,0000C0,C00000,C000C0,00C000,00C0C0,C0C000,C0C0C0,"
    "000000,0000FF,FF0000,FF00FF,00FF00,00FFFF,FFFF00,FFFFFF";

}  // namespace

TZXSpectrum48::TZXSpectrum48() {
  SetFrequency(3494400);
  Display()->MainSurface()->SetSize(256, 192, 8);
  Display()->SetColorCount(16);
  // The palette is added only when the display has none yet.
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", SpectrumPalette);
  Sound()->HasSound = true;
  Ram = CreateDevice<TMemory>("Memory");
  Cpu = CreateDevice<TZilog80>("Processor");
  Cpu->OnReadMemory.Bind<&TZXSpectrum48::Read48>(this);
  Cpu->OnWriteMemory.Bind<&TZXSpectrum48::Write48>(this);
  Cpu->OnReadPort.Bind<&TZXSpectrum48::ReadPort>(this);
  Cpu->OnWritePort.Bind<&TZXSpectrum48::WritePort>(this);
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Ay = CreateDevice<TAY8910>("AY8910");
  Ay->SetClock(1750000);
  Dac = CreateDevice<TCovox>("Covox");
  // No Spectrum port reaches the controller: it takes part in reset and
  // in the saved state only.
  Fdc = CreateDevice<TKR1818VG93>("FDC");
  Fdc->RevolutionsPerSecond = 5;
  Cassette = CreateDevice<TTape>("Tape");
  Cassette->SampleRate = 44100;
  // 64 KB with 16 KB of ROM at offset 0, so block offset and processor address coincide.
  SetMemoryLayout(0x10000, 0, 0x4000);
  Display()->SelectPalette(Display()->PaletteIndex());
  // A set bit means released, so FFh in every half-row means no key is down.
  Keys.fill(0xFF);
}

void TZXSpectrum48::SetMemoryLayout(int32_t block_size, int32_t rom_offset, int32_t rom_bytes) {
  Ram->SetSize(block_size);
  RomOffset = rom_offset;
  RomBytes = rom_bytes;
}

void TZXSpectrum48::InitKeyHelp() {
  AddKeyHelp("SZXHelpCapsShift", "Shift");
  AddKeyHelp("SZXHelpSymbolShift", "Ctrl");
  AddKeyHelp("SZXHelpDelete", "Backspace");
  AddKeyHelp("SZXHelpCursor", "Left, Up, Right, Down");
  AddKeyHelp("SZXHelpJoystick", "Left, Up, Right, Down, Insert, Delete, Num 5");
  AddDeviceHelp("SBufferNameSpeaker", "OUT (FEh)");
  AddDeviceHelp("SZXHelpAY", "OUT (FFFDh), OUT (BFFDh)");
  AddDeviceHelp("SBufferNameCovox", "OUT (FBh), OUT (DDh)");
}

void TZXSpectrum48::ReadRomImage(int32_t file_offset) {
  // The image is read whole, then the model's part of it copied in, so a
  // short or missing file leaves the rest of the area as it was.
  std::vector<uint8_t> image(static_cast<size_t>(file_offset + RomBytes));
  uint8_t* area = Ram->Data() + RomOffset;
  std::copy(area, area + RomBytes, image.begin() + file_offset);
  TMachineEnvironment& environment = MachineEnvironment();
  if (!environment.ReadMonitorFile(image.data(), image.size()) &&
      !environment.ReadRomFile("ROM", image.data(), image.size()))
    return;
  std::copy(image.begin() + file_offset, image.end(), area);
}

void TZXSpectrum48::LoadRom() { ReadRomImage(); }

void TZXSpectrum48::Reset() {
  TComputer::Reset();
  Keys.fill(0xFF);
  // Clearing the held keys keeps a key pressed before the reset from being released later as
  // something else.
  HeldKeys.fill({});
  // Virtual, so the paged models also set up their TR-DOS trap here.
  LoadRom();
  BorderColor = 0;
  FlashCount = 0;
  FlashState = false;
  DrawTact = 0;
}

uint8_t TZXSpectrum48::Read48(uint16_t address) {
  // The only contention modelled: one tact for every access to 4000h-7FFFh.
  if ((address & 0xC000) == 0x4000) Cpu->AddTacts(1);
  // Block offset equals address, so the 64 KB block is read directly.
  return Ram->GetByte(address);
}

void TZXSpectrum48::Write48(uint16_t address, uint8_t value) {
  // ROM is never written.
  if (address < 0x4000) return;
  if (address < 0x8000) {
    Cpu->AddTacts(1);
    // 4000h-5AFFh is the 6912 bytes of pixels and attributes, drawn up to now before one of them
    // changes.
    if (address < 0x5B00) UpdateScreen(false);
  }
  Ram->SetByte(address, value);
}

uint8_t TZXSpectrum48::ReadMemory(uint16_t address) { return Read48(address); }
void TZXSpectrum48::WriteMemory(uint16_t address, uint8_t value) { Write48(address, value); }

void TZXSpectrum48::SampleJoysticks() {
  TJoystick state;
  state.Left = IsHostKeyDown(37);
  state.Up = IsHostKeyDown(38);
  state.Right = IsHostKeyDown(39);
  state.Down = IsHostKeyDown(40);
  state.Fire = IsHostKeyDown(45) || IsHostKeyDown(101) || IsHostKeyDown(46);
  // A real joystick works beside the keys, also without keyboard focus.
  const THostJoystick pad = MachineEnvironment().HostJoystick();
  state.Left |= pad.Left;
  state.Right |= pad.Right;
  state.Up |= pad.Up;
  state.Down |= pad.Down;
  state.Fire |= pad.Fire;
  // All eight slots get the same state, so Kempston (slot 0) and Fuller (slot 1) read alike.
  Joysticks.fill(state);
}

void TZXSpectrum48::AdvanceFlash() {
  // Starting from 0, the 51st call takes the count to 51, resets it and toggles the state, so
  // flash changes every 51 frames.
  if (++FlashCount > 50) {
    FlashCount = 0;
    FlashState = !FlashState;
  }
}

void TZXSpectrum48::PrepareSurface() { Display()->MainSurface()->SetSize(256, 192, 8); }

int32_t TZXSpectrum48::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  // These steps happen only at the start of a frame, before any of it runs, so the interrupt is
  // pending from its first tact.
  if (slice.FrameStart) {
    PrepareSurface();
    DrawTact = 0;
    SampleJoysticks();
    AdvanceFlash();
    Cpu->Interrupt();
  }
  RunSlice(*Cpu, slice);
  // Draws up to the reached tact, or the rest of the picture once the frame is complete.
  UpdateScreen(FrameComplete(*Cpu));
  // Returns what SliceTacts reports for the slice just run.
  return SliceTacts(*Cpu, slice);
}

void TZXSpectrum48::EndFrame() {
  // Sound buffers are closed only after the whole frame has run, not after a partial slice.
  if (!FrameComplete(*Cpu)) return;
  Beeper->EndFrame();
  Ay->EndFrame();
  Dac->EndFrame();
}

TDiskGeometry TZXSpectrum48::GetDiskGeometry(int64_t image_size) {
  // 256 x 16 x 80 x 2 equals 655360; any other size gets the default geometry.
  if (image_size == 655360) return {256, 16, 80, 2};
  return {};
}

void TZXSpectrum48::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteBoolean("SoundAYEnabled", SoundAYEnabled);
  writer.WriteByte("BorderColor", BorderColor);
  writer.WriteBinary("Keys", Keys.data(), static_cast<int32_t>(Keys.size()));
  writer.WriteInteger("FlashCount", FlashCount);
  writer.WriteBoolean("FlashState", FlashState);
}

void TZXSpectrum48::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  SoundAYEnabled = reader.ReadBoolean("SoundAYEnabled", SoundAYEnabled);
  // Masked to the three border bits that WriteULA keeps.
  BorderColor = reader.ReadByte("BorderColor", BorderColor) & 7;
  reader.ReadBinary("Keys", Keys.data(), static_cast<int32_t>(Keys.size()));
  // Clamped to the 0-50 range that AdvanceFlash keeps.
  FlashCount = std::clamp(reader.ReadInteger("FlashCount", FlashCount), 0, 50);
  FlashState = reader.ReadBoolean("FlashState", FlashState);
}
