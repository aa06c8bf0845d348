// The console's saved state and settings. Timings read from a file are
// checked like the settings window checks them; an unusable one falls back
// to NTSC.
#include <algorithm>

#include "cpu/mos6502/mos6502.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_cartridge.h"

namespace {

// Frame rate of a line count: 312 lines are the 50 Hz standard.
int32_t FrameRateFor(int32_t lines_per_frame) { return lines_per_frame >= 312 ? 50 : 60; }

void SaveKeys(TQrWriter& writer, const char* group, const TNES::TJoypadKeys& keys) {
  writer.BeginGroup(group);
  for (int k = 0; k < TNES::KeyCount; ++k) writer.WriteInteger(TNES::KeyNames[k], keys[static_cast<size_t>(k)]);
  writer.EndGroup(group);
}

void LoadKeys(TQrReader& reader, const char* group, TNES::TJoypadKeys& keys) {
  reader.BeginGroup(group);
  for (int k = 0; k < TNES::KeyCount; ++k) {
    uint16_t& key = keys[static_cast<size_t>(k)];
    key = static_cast<uint16_t>(std::clamp(reader.ReadInteger(TNES::KeyNames[k], key), 0, 0xFFFF));
  }
  reader.EndGroup(group);
}

}  // namespace

void TNES::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteInteger("HitY", HitY);
  writer.WriteInteger("ScanLine", ScanLine);
  writer.WriteByte("Joypad1", Joypad1);
  writer.WriteByte("Joypad2", Joypad2);
  writer.WriteByte("Joypad1Read", Joypad1Read);
  writer.WriteByte("Joypad2Read", Joypad2Read);
  writer.WriteInteger("AutoRepeatCounter", AutoRepeatCounter);
  writer.WriteBoolean("AutoRepeatPhase", AutoRepeatPhase);
}

void TNES::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  HitY = reader.ReadInteger("HitY", HitY);
  ScanLine = std::clamp(reader.ReadInteger("ScanLine", ScanLine), 0, LinesPerFrame);
  Joypad1 = reader.ReadByte("Joypad1", Joypad1);
  Joypad2 = reader.ReadByte("Joypad2", Joypad2);
  Joypad1Read = reader.ReadByte("Joypad1Read", Joypad1Read);
  Joypad2Read = reader.ReadByte("Joypad2Read", Joypad2Read);
  AutoRepeatCounter = std::clamp(reader.ReadInteger("AutoRepeatCounter", AutoRepeatCounter), 0, AutoRepeatDelay);
  AutoRepeatPhase = reader.ReadBoolean("AutoRepeatPhase", AutoRepeatPhase);
  // The cartridge's blocks have their sizes now: its pages are checked
  // against them and its mapper's banks rebuilt.
  Cart->AfterLoad();
  UpdateProcessorPages();
  // A frame position far outside the frame would run the processor for
  // ages before the next frame starts.
  Cpu->LocalTacts = std::clamp(Cpu->LocalTacts, 0, TactsPerFrame + 1024);
}

void TNES::SaveSettings(TQrWriter& writer) {
  TComputer::SaveSettings(writer);
  writer.WriteInteger("TactsPerFrame", TactsPerFrame);
  writer.WriteInteger("FirstScanline", FirstScanline);
  writer.WriteInteger("LastScanline", LastScanline);
  writer.WriteInteger("VBlankScanline", VBlankScanline);
  writer.WriteBoolean("AutoRepeatEnabled", AutoRepeatEnabled);
  writer.WriteInteger("AutoRepeatDelay", AutoRepeatDelay);
  writer.WriteByte("Byte4016", Byte4016);
  SaveKeys(writer, "JoypadKeys1", JoypadKeys1);
  SaveKeys(writer, "JoypadKeys2", JoypadKeys2);
  // The line count tells a custom timing made from PAL from one made from NTSC.
  writer.WriteInteger("LinesPerFrame", LinesPerFrame);
}

void TNES::LoadSettings(TQrReader& reader) {
  TComputer::LoadSettings(reader);
  TTiming timing{};
  timing.TactsPerFrame = reader.ReadInteger("TactsPerFrame", TactsPerFrame);
  timing.FirstScanline = reader.ReadInteger("FirstScanline", FirstScanline);
  timing.LastScanline = reader.ReadInteger("LastScanline", LastScanline);
  timing.VBlankScanline = reader.ReadInteger("VBlankScanline", VBlankScanline);
  AutoRepeatEnabled = reader.ReadBoolean("AutoRepeatEnabled", AutoRepeatEnabled);
  AutoRepeatDelay = std::clamp(reader.ReadInteger("AutoRepeatDelay", AutoRepeatDelay), 0, 1000);
  AutoRepeatCounter = std::min(AutoRepeatCounter, AutoRepeatDelay);
  Byte4016 = reader.ReadByte("Byte4016", Byte4016);
  LoadKeys(reader, "JoypadKeys1", JoypadKeys1);
  LoadKeys(reader, "JoypadKeys2", JoypadKeys2);
  // Files without the line count: the standard whose tact count they carry.
  const int32_t default_lines = timing.TactsPerFrame == PALTiming.TactsPerFrame ? PALTiming.LinesPerFrame
                                                                                 : NTSCTiming.LinesPerFrame;
  timing.LinesPerFrame = reader.ReadInteger("LinesPerFrame", default_lines);
  timing.FrameRate = FrameRateFor(timing.LinesPerFrame);
  SetTiming(timing);
}
