/*
 * Provides the shared part of every machine. Its constructor creates the display and sound
 * devices, loads the host's palettes and rebuilds the surface palette whenever the display
 * changes. Settings save and load the information flag, the diskette folder and each LED's
 * visibility. A frame runs as BeginSlice, then RunSlice one or more times with rising targets,
 * with SliceTacts giving the tacts run and FrameComplete telling whether the frame ended. The
 * slice's instruction budget is shared across those RunSlice calls and cuts off a frame that would
 * never end.
 */
#include "computer/computer.h"

#include <algorithm>
#include <cmath>

#include "framework/debug_log.h"
#include "framework/machine_environment.h"
#include "framework/processor_device.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

TComputer::TComputer() {
  DisketteFolder = MachineEnvironment().FloppiesFolder();
  DisplayDevice = CreateDevice<TDrawDevice>("Display");
  for (auto& [name, text] : MachineEnvironment().PaletteTexts()) DisplayDevice->Palettes.Add(name, text);
  // The lambda captures this, which is why the destructor clears it.
  DisplayDevice->OnChange = [this] { UpdatePalette(); };
  SoundDevice = CreateDevice<TSoundDevice>("Sound");
  TLeds& leds = Leds();
  for (int i = 0; i < leds.Count(); ++i) leds.Item(i).SetUsed(false);
}

TComputer::~TComputer() {
  // The display's change event must not reach a half-destroyed computer.
  DisplayDevice->OnChange = nullptr;
}

const TEmActions& TComputer::KeyHelp() {
  // Filled on first use, when the concrete machine's InitKeyHelp is reachable.
  if (!HelpReady) {
    // Set before InitKeyHelp runs, so a KeyHelp call from inside it returns the rows filled so far
    // instead of recursing.
    HelpReady = true;
    InitKeyHelp();
  }
  return Help;
}

void TComputer::ActiveChanged(bool active) {
  if (OnActiveChanged) OnActiveChanged(active);
}

TLeds& TComputer::Leds() const { return MachineEnvironment().Leds(); }

void TComputer::SaveSettings(TQrWriter& writer) {
  TMachine::SaveSettings(writer);
  writer.WriteBoolean("ShowInformation", ShowInformation);
  writer.WriteString("DisketteFolder", DisketteFolder);
  writer.BeginGroup("Leds");
  TLeds& leds = Leds();
  for (int i = 0; i < leds.Count(); ++i) writer.WriteBoolean(leds.Item(i).Name(), leds.Item(i).Visible());
  writer.EndGroup("Leds");
}

void TComputer::LoadSettings(TQrReader& reader) {
  TMachine::LoadSettings(reader);
  ShowInformation = reader.ReadBoolean("ShowInformation", ShowInformation);
  DisketteFolder = reader.ReadString("DisketteFolder", DisketteFolder);
  reader.BeginGroup("Leds");
  TLeds& leds = Leds();
  leds.BeginLedUpdate();
  for (int i = 0; i < leds.Count(); ++i) {
    TLed& led = leds.Item(i);
    led.SetVisible(reader.ReadBoolean(led.Name(), led.Visible()));
  }
  leds.EndLedUpdate();
  reader.EndGroup("Leds");
}

std::string TComputer::GetDiskGeometryText(int64_t image_size, int32_t& extra) {
  TDiskGeometry g = GetDiskGeometry(image_size);
  extra = 0;
  return std::to_string(g.Sides) + "x" + std::to_string(g.TracksPerSide) + "x" + std::to_string(g.SectorsPerTrack) +
         "x" + std::to_string(g.BytesPerSector);
}

bool TComputer::IsHostKeyDown(uint16_t virtual_key) const {
  return KeyboardFocus && MachineEnvironment().IsHostKeyDown(virtual_key);
}

TRgb TComputer::ApplyMonitor(TRgb colour) const {
  const TDrawDevice& d = *DisplayDevice;
  return ::ApplyMonitor(colour, {d.Brightness(), d.Contrast(), d.Hue(), d.Saturation()});
}

void TComputer::UpdatePalette() {
  TDrawDevice& d = *DisplayDevice;
  TEmSurface& surface = *d.MainSurface();
  const size_t count = static_cast<size_t>(d.ColorCount());
  for (size_t i = 0; i < count && i < d.Colors.size(); ++i) surface.Palette[i] = ApplyMonitor(d.Colors[i]).Packed();
  for (size_t i = count; i < surface.Palette.size(); ++i) surface.Palette[i] = 0;
  surface.PaletteChanged();
}

// At 2 000 000 Hz and 50 frames a second a frame is 40 000 tacts; a frame rate of 0 counts as 1.
int32_t TComputer::FrameTacts() const { return Frequency() / std::max(DisplayDevice->FrameRate(), 1); }

TComputer::TFrameSlice TComputer::BeginSlice(TProcessorDevice& processor, int32_t tacts) {
  const int32_t frame = FrameTacts();
  TFrameSlice slice;
  // TotalTacts of 0 marks power-on, the one frame start that needs no full frame behind it.
  if (processor.LocalTacts >= frame || processor.TotalTacts() == 0) {
    processor.RollOverTacts(frame);
    slice.FrameStart = true;
  }
  // With a 40 000-tact frame and LocalTacts 39 995, a 10-tact step gives Target 40 000, and a
  // 0-tact step still gives 39 996.
  if (tacts >= frame)
    slice.Target = frame;
  else
    slice.Target = static_cast<int32_t>(std::min<int64_t>(int64_t(processor.LocalTacts) + std::max(tacts, 1), frame));
  // Here 4 × 40 000 = 160 000.
  slice.Budget = int64_t(FrameBound) * frame;
  // A clock far behind the target (a corrupt state) starts one frame back.
  if (int64_t(slice.Target) - processor.LocalTacts > slice.Budget) {
    ReportFrameBound("starts", processor.LocalTacts);
    processor.LocalTacts = slice.Target - frame;
  }
  slice.Start = processor.LocalTacts;
  return slice;
}

void TComputer::RunSlice(TProcessorDevice& processor, TFrameSlice& slice, int32_t target) {
  if (processor.LocalTacts >= target) return;
  // Every instruction takes at least a tact: the budget of FrameBound frames
  // of tacts never stops a frame that runs as it should.
  processor.InstructionBudget = std::max<int64_t>(slice.Budget, 0);
  processor.Execute(target);
  // The rest of the budget stays with the slice, so later RunSlice calls for further targets
  // within the same frame share one budget.
  slice.Budget = std::max<int64_t>(processor.InstructionBudget, 0);
  processor.InstructionBudget = TProcessorDevice::Unlimited;
  // Only a slice that spent its whole budget short of the target is cut off there; a budget that
  // runs out just as the target is reached leaves the clock alone.
  if (processor.LocalTacts < target && slice.Budget == 0) {
    ReportFrameBound("ends", processor.LocalTacts);
    processor.LocalTacts = target;
  }
}

void TComputer::ReportFrameBound(const char* what, int64_t tacts) {
  // A broken machine would report every frame: the first few lines tell the story.
  if (++BoundReports > 10) return;
  Log().Write(std::string(ClassName()) + ": the frame " + what + " at tact " + std::to_string(tacts) +
              ", outside its bound of " + std::to_string(FrameBound) + " frames");
}

int32_t TComputer::SliceTacts(const TProcessorDevice& processor, const TFrameSlice& slice) {
  // A clock set back below Start gives 0 instead of a negative count.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(processor.LocalTacts) - slice.Start, 0, INT32_MAX));
}

bool TComputer::FrameComplete(const TProcessorDevice& processor) const { return processor.LocalTacts >= FrameTacts(); }
