/*
 * Runs a firmware-free test machine. The constructor routes the scripted processor's port writes
 * to PortWrite. Each frame, RunFrame restarts the program and the pixel cursor, runs the slice,
 * then DrawTo fills the surface up to the processor's tact. A border write first draws everything
 * the beam has passed, so the colour change lands mid-picture. Speaker writes reach the TSpeaker
 * with their tact.
 */
#include "machines/test/test_computer.h"

#include "chips/sound/speaker.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/test/script_processor.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

VARNIX_REGISTER_MACHINE(TTestComputer);

namespace {

// Black, blue, red, magenta, green, cyan, yellow, white; then the bright set.
const char* const TestPalette =
    "000000,0000C0,C00000,C000C0,00C000,00C0C0,C0C000,C0C0C0,"
    "000000,0000FF,FF0000,FF00FF,00FF00,00FFFF,FFFF00,FFFFFF";

}  // namespace

TTestComputer::TTestComputer() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(ScreenWidth, ScreenHeight, 8);
  Display()->SetColorCount(16);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", TestPalette);
  Sound()->HasSound = true;
  Cpu = CreateDevice<TScriptProcessor>("Processor");
  Cpu->SetPortWrite(this, PortWrite);
  // Blue from tact 0, red from 32 * 625 + 88 * 4 = 20 352, which is already an instruction
  // boundary.
  Cpu->Program = {{0, PortBorder, 1}, {BorderChangeTact, PortBorder, 2}};
  Cpu->SetTone(PortSpeaker, Clock, ToneHz);
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Display()->SelectPalette(0);
}

void TTestComputer::InitKeyHelp() { AddDeviceHelp("SBufferNameSpeaker", "440 Hz"); }

uint8_t TTestComputer::PatternPixel(int32_t x, int32_t y) {
  if (y < PaperHeight / 2) return static_cast<uint8_t>(x / 4);  // sixteen colour bars
  if (x == (y - PaperHeight / 2) * 3) return 14;                   // a yellow slope
  return ((x / 4) ^ (y / 4)) & 1 ? 15 : 0;                         // a checkerboard
}

void TTestComputer::Reset() {
  TComputer::Reset();
  BorderColor = 0;
  NextPixel = 0;
}

void TTestComputer::PortWrite(void* self, uint8_t port, uint8_t value) {
  auto* machine = static_cast<TTestComputer*>(self);
  switch (port) {
    case PortBorder:
      // Drawing first lets every pixel the beam has passed keep the old colour.
      machine->DrawTo(machine->Cpu->LocalTacts);
      machine->BorderColor = value & 15;
      break;
    case PortSpeaker:
      machine->Beeper->SetLevel(value & 1, machine->Cpu->LocalTacts, machine->Frequency());
      break;
    default:
      break;
  }
}

void TTestComputer::DrawTo(int32_t frame_tact) {
  TEmSurface& screen = *Display()->MainSurface();
  const int32_t pixels = ScreenWidth * ScreenHeight;
  while (NextPixel < pixels) {
    const int32_t y = NextPixel / ScreenWidth, x = NextPixel % ScreenWidth;
    if (y * LineTacts + x * PixelTacts >= frame_tact) break;
    const bool paper = x >= PaperLeft && x < PaperLeft + PaperWidth && y >= PaperTop && y < PaperTop + PaperHeight;
    screen.SetPixel(x, y, paper ? PatternPixel(x - PaperLeft, y - PaperTop) : BorderColor);
    ++NextPixel;
  }
}

int32_t TTestComputer::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) {
    NextPixel = 0;
    Cpu->Interrupt();
  }
  RunSlice(*Cpu, slice);
  // A finished frame is drawn out to its end, so each pixel is set once per frame.
  DrawTo(FrameComplete(*Cpu) ? FrameTacts() : Cpu->LocalTacts);
  return SliceTacts(*Cpu, slice);
}

void TTestComputer::EndFrame() {
  // A slice that stops mid-frame leaves the speaker's buffer open.
  if (FrameComplete(*Cpu)) Beeper->EndFrame();
}

void TTestComputer::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteByte("Border", BorderColor);
}

void TTestComputer::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  // The mask keeps a value from a state file within the 16-colour palette.
  BorderColor = reader.ReadByte("Border", BorderColor) & 15;
}
