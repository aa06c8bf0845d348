/*
 * The Agat-7 machine core builds its devices and serves the 6502's bus. Addresses below C000h go
 * to the segment pager, and the rest go through ReadHigh and WriteHigh, which apply the
 * language-card flags, the I/O page and the D000h window. LanguageCard, and SetSegment for segment
 * 6, end in UpdateWindow, so WindowBase follows both the page and the half chosen. RunFrame cuts
 * each frame into slices that can raise interrupts and draws the screen once the frame is
 * complete. LoadState clamps every saved value and works NextSlice out again from the processor's
 * tacts.
 */
#include "machines/agat/agat7.h"

#include <algorithm>

#include "chips/floppy/floppy_drive.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/virtual_keys.h"
#include "machines/agat/agat_floppy.h"
#include "output/draw_device.h"
#include "output/glyph_recogniser.h"
#include "output/sound_device.h"

VARNIX_REGISTER_MACHINE(TAgat7);

namespace {

// Black, red, green, yellow, blue, magenta, cyan, grey, then the bright
// ones: index = brightness x 8 + blue x 4 + green x 2 + red.
const char* const DefaultPalette =
    "000000,B02020,20A020,B0A020,2030C0,A030B0,20A0B0,B0B0B0,"
    "505050,FF5050,50FF50,FFFF50,5070FF,FF60FF,50FFFF,FFFFFF";

// Bus regions: the pager below C000h, the I/O page to CFFFh, the window to DFFFh, the pager's
// segment 7 from E000h, and the ROM from F800h while its reads are enabled.
constexpr uint16_t IOPage = 0xC000, WindowStart = 0xD000, Segment7 = 0xE000, RomStart = 0xF800;

}  // namespace

TAgat7::TAgat7() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(ScreenWidth, ScreenHeight, 8);
  Display()->SetColorCount(16);
  // The default palette is added only when no palette was loaded.
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("SAgatPaletteVarnix", DefaultPalette);
  Glyphs = Display()->CreateSurface();
  // Holds 256 glyphs of 8 x 8 pixels side by side, one byte a pixel.
  Glyphs->SetSize(256 * 8, 8, 8);
  Sound()->HasSound = true;

  Cpu = CreateDevice<TMOS6502>("Processor");
  Cpu->OnReadCode.Bind<&TAgat7::BusRead>(this);
  Cpu->OnReadData.Bind<&TAgat7::BusRead>(this);
  Cpu->OnWriteData.Bind<&TAgat7::BusWrite>(this);
  Ram = CreateDevice<TMemory>("Memory");
  Ram->SetSize(RamBytes);
  // Kept for direct access by the window and the screen; taken after SetSize.
  RamData = Ram->Data();
  Rom = CreateDevice<TMemory>("ROM");
  Rom->SetSize(RomBytes);
  Rom->Enabled = false;  // firmware, not state
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Cassette = CreateDevice<TTape>("Tape");
  Cassette->SampleRate = 44100;
  Controller = CreateDevice<TAgatFloppy>("Floppy");  // its two drives follow it

  for (const char* led : {"SLedRUS", "SLedLAT", "SLedREG", "SLedFDD_A", "SLedFDD_B"})
    if (TLed* found = Leds().Find(led)) found->SetUsed(true);
  Pager.SetBlock(Ram);
  // Segment i starts on page i, so 0000h-BFFFh is the first 48 KiB of RAM.
  for (int32_t i = 0; i < SegmentCount; ++i) SetSegment(i, i);
  UpdateWindow();
  Display()->SelectPalette(Display()->PaletteIndex());
}

TAgat7::~TAgat7() = default;

void TAgat7::Reset() {
  TComputer::Reset();
  MachineEnvironment().ReadRomFile("ROM", Rom->Data(), RomBytes);
  // Cleared first so that nothing of a previous font remains where the read leaves bytes
  // unwritten.
  FontData.fill(0);
  MachineEnvironment().ReadRomFile("FONT", FontData.data(), FontData.size());
  BuildGlyphs();
  Key = 0;
  RUSLed = false;
  TimedInterruptEnabled = false;
  for (int32_t i = 0; i < SegmentCount; ++i) SetSegment(i, i);
  TextBlinkCount = 0;
  TextBlink = false;
  Page = 0;
  Mode = 0;
  // After a reset the window shows the upper half, the ROM is readable and the RAM is both
  // readable and writable.
  UpperWindow = RomReads = RamReads = RamWrites = true;
  AppleMode = false;
  UpdateWindow();
  NextSlice = 0;
  // No mode matches -1, so the next frame draws the whole screen.
  ShownMode = -1;
  // This must come after the flags above: with RomReads set, FFFCh-FFFDh are read from the ROM
  // just loaded.
  Cpu->PC = static_cast<uint16_t>(BusRead(0xFFFC) | BusRead(0xFFFD) << 8);
}

// ---- The bus ----

uint8_t TAgat7::BusRead(uint16_t address) {
  if (address < IOPage) return Pager.Read(address);
  return ReadHigh(address);
}

void TAgat7::BusWrite(uint16_t address, uint8_t value) {
  if (address < IOPage)
    Pager.Write(address, value);
  else
    WriteHigh(address, value);
}

uint8_t TAgat7::ReadHigh(uint16_t address) {
  // The ROM is checked before RamReads. With the ROM off, F800h and above fall through to segment
  // 7.
  if (address >= RomStart && RomReads) return Rom->GetByte(address - RomStart);
  if (address < WindowStart) return ReadIO(address & 0x0FFF);
  // For example, LanguageCard(1) turns RAM reads off, so D000h-F7FFh read FFh while F800h still
  // reads the ROM.
  if (!RamReads) return 0xFF;
  // Example: with segment 6 on page 3 and the upper half chosen, WindowBase is 7000h, and D123h
  // reads RAM byte 7123h.
  if (address < Segment7) return RamData[WindowBase + (address & 0x0FFF)];
  return Pager.Read(address);
}

// With writes enabled, the RAM under the ROM takes them too.
void TAgat7::WriteHigh(uint16_t address, uint8_t value) {
  if (address < WindowStart) {
    WriteIO(address & 0x0FFF, value);
    return;
  }
  // Writes to F800h and above reach RAM whenever RamWrites is set, even while the ROM is being
  // read.
  if (!RamWrites) return;
  if (address < Segment7)
    RamData[WindowBase + (address & 0x0FFF)] = value;
  else
    Pager.Write(address, value);
}

void TAgat7::SetSegment(int32_t index, int32_t page) {
  // There are 16 pages of 8 KiB, covering the 128 KiB of RAM.
  Segments[static_cast<size_t>(index)] = page & 0x0F;
  Pager.Map(index, (page & 0x0F) * SegmentBytes, true);
  // Segment 6 backs the D000h window, so WindowBase must follow it.
  if (index == 6) UpdateWindow();
}

// The D000h window shows the upper half of segment 6's page, or its lower
// half (hidden under the I/O page otherwise).
void TAgat7::UpdateWindow() { WindowBase = Segments[6] * SegmentBytes + (UpperWindow ? 0x1000 : 0); }

// ---- The I/O page ----

bool TAgat7::CommonIO(int32_t n) {
  // The index is the 16-byte group, so C020h gives 02h, and C700h-C7FFh give 70h-7Fh.
  switch (n >> 4) {
    case 0x01: Key &= 0x7F; return true;  // the key is taken
    case 0x02:
      if (Cassette->State == TTape::Recording)
        Cassette->Record(!Cassette->LastLevel, TExtended(Cpu->TotalTacts()) / Frequency());
      TimedInterruptEnabled = false;
      return true;
    // Any access, read or write, flips the speaker.
    case 0x03: Beeper->SetLevel(!Beeper->Value(), Cpu->LocalTacts, Frequency()); return true;
    case 0x04: TimedInterruptEnabled = true; return true;
    // Only C050h-C057h are taken, with no effect; C058h-C05Fh fall through to the read and write
    // switches.
    case 0x05: return n <= 0x057;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F:
      SelectScreen(static_cast<uint8_t>(n & 0xFF));
      return true;
    default: return false;
  }
}

uint8_t TAgat7::ReadIO(int32_t n) {
  // A common-part access reads as FFh.
  if (CommonIO(n)) return 0xFF;
  switch (n >> 4) {
    case 0x00: return Key;
    case 0x06:
      // Bit 7 is clear while the Russian register is on.
      if (n == 0x063) return RUSLed ? 0x00 : 0x80;
      if (n == 0x060) {
        if (Cassette->State != TTape::Playing) return 0;
        // The tape is sampled at the processor's total time in seconds.
        return Cassette->LevelAt(TExtended(Cpu->TotalTacts()) / Frequency()) ? 0x80 : 0x00;
      }
      return 0xFF;
    case 0x08: return LanguageCardStatus();
    case 0x0B:
      // The controller is caught up to the present before its register is touched.
      AdvanceFloppy();
      return Controller->ReadRegister(n & 0x0F);
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17: {
      // Example: with page 5 in segment 2, a read of C120h-C12Fh returns 25h.
      const int32_t s = (n >> 4) & 0x0F;
      return static_cast<uint8_t>(s * 16 + Segments[static_cast<size_t>(s)]);
    }
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
    case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
      // C300h-C3FFh read the controller's ROM by the low address byte.
      return Controller->ReadROM(n & 0xFF);
    default: return 0xFF;
  }
}

void TAgat7::WriteIO(int32_t n, uint8_t value) {
  if (CommonIO(n)) return;
  switch (n >> 4) {
    case 0x08: LanguageCard(n & 0x0F); break;
    case 0x0B:
      AdvanceFloppy();
      Controller->WriteRegister(n & 0x0F, value);
      break;
    // The address carries the page: C1s0h + page selects it for segment s.
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
      // Example: a write to C135h puts page 5 in segment 3 (6000h-7FFFh).
      SetSegment((n >> 4) & 0x0F, n & 0x0F);
      break;
    default: break;
  }
}

void TAgat7::LanguageCard(int32_t l) {
  UpperWindow = (l & 8) == 0;
  // ROM reads, RAM reads, RAM writes for l = 0..3; 4..15 change only the window.
  static constexpr bool Switch[4][3] = {{false, true, false}, {true, false, true}, {false, true, true}, {false, true, true}};
  // Example: l = 9 chooses the lower half and keeps all three flags.
  if (l < 4) {
    RomReads = Switch[l][0];
    RamReads = Switch[l][1];
    RamWrites = Switch[l][2];
  }
  UpdateWindow();
}

uint8_t TAgat7::LanguageCardStatus() const {
  // Reset's state, with all three flags on, matches no switch and reads FFh; l = 0 reads 2, l = 1
  // reads 1, and l = 2 or 3 read 3.
  uint8_t status = 0xFF;
  if (RomReads && !RamReads && RamWrites)
    status = 1;
  else if (!RomReads && RamReads && !RamWrites)
    status = 2;
  else if (!RomReads && RamReads && RamWrites)
    status = 3;
  return UpperWindow ? status : static_cast<uint8_t>(status | 8);
}

// Any access to C700h-C7FFh: the low address byte v picks the mode and the
// page, h = v shr 4 and l = v and 0Fh.
void TAgat7::SelectScreen(uint8_t v) {
  const int32_t h = v >> 4, l = v & 0x0F;
  // (l - 2) / 4 picks one of four 2 KiB quarters of the page.
  const bool quarter = l == 2 || l == 6 || l == 10 || l == 14;  // a 2 KiB text page
  switch (v) {
    case 0x00: case 0x08: case 0x20: case 0x28: case 0x40: case 0x48: case 0x68:
      Mode = FourColourMode;
      // Example: v = 48h shows the 16 KiB from 8000h.
      Page = h * SegmentBytes;
      return;
    case 0x60:
      Mode = FourColourMode;
      Page = 0xD000;
      return;
    case 0x83: case 0x8B: case 0xA3: case 0xAB: case 0xC3: case 0xCB: case 0xE3: case 0xEB:
      // Only the mode changes; the page stays as it was.
      Mode = TextMode;
      return;
    default: break;
  }
  if (h < 8) {
    if (l == 1 || l == 9) {
      Mode = SixteenColourMode;
      // Example: v = 59h gives a sixteen-colour screen from page 13 x 2000h = 1A000h.
      Page = (l == 9 ? h + 8 : h) * SegmentBytes;
    } else if (l == 3 || l == 11) {
      Mode = MonochromeMode;
      Page = (l == 11 ? h + 8 : h) * SegmentBytes;
    } else if (quarter) {
      Mode = ColourTextMode;
      // Example: v = 36h gives colour text from 6000h + 800h = 6800h.
      Page = h * SegmentBytes + (l - 2) / 4 * 2048;
    }
  } else if (quarter) {
    Mode = WideTextMode;
    // Example: v = 9Ah gives wide text from 2000h + 2 x 800h = 3000h. Values matching no case
    // leave mode and page unchanged.
    Page = (h - 8) * SegmentBytes + (l - 2) / 4 * 2048;
  }
}

// The controller's time is in microseconds of the processor's total time.
void TAgat7::AdvanceFloppy() { Controller->Advance(TExtended(Cpu->TotalTacts()) * 1000000 / Frequency()); }

// ---- Frames ----

void TAgat7::UpdateIndicators() {
  TLeds& leds = Leds();
  leds.BeginLedUpdate();
  auto set = [&leds](const char* name, bool lit) {
    if (TLed* led = leds.Find(name)) led->SetState(lit);
  };
  set("SLedRUS", RUSLed);
  set("SLedLAT", !RUSLed);
  set("SLedREG", IsHostKeyDown(vk::Shift));
  set("SLedFDD_A", Controller->Drive(0)->Motor);
  set("SLedFDD_B", Controller->Drive(1)->Motor);
  leds.EndLedUpdate();
}

// The frame starts with an NMI and is cut into 13 slices, each starting
// with an IRQ request (refused while I is set); both only while the timed
// interrupts are enabled. A step-mode call runs part of the frame.
int32_t TAgat7::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) {
    UpdateIndicators();
    NextSlice = 0;
    if (TimedInterruptEnabled) Cpu->NMI();
  }
  // The tacts between two IRQs, at least 1. Slice n begins at n x part local tacts.
  const int32_t part = std::max(FrameTacts() / SlicesPerFrame, 1);
  while (Cpu->LocalTacts < slice.Target) {
    // NextSlice survives between step-mode calls, so a partial run never offers the same IRQ
    // twice.
    if (NextSlice < SlicesPerFrame && Cpu->LocalTacts >= NextSlice * part) {
      if (TimedInterruptEnabled) Cpu->IRQ();
      ++NextSlice;
    }
    // Each run stops at the next slice boundary so that its IRQ comes on time.
    const int32_t end = NextSlice < SlicesPerFrame ? std::min(NextSlice * part, slice.Target) : slice.Target;
    RunSlice(*Cpu, slice, end);
  }
  // Drawing waits for a completed frame, never after a partial step.
  if (FrameComplete(*Cpu)) DrawScreen();
  return SliceTacts(*Cpu, slice);
}

void TAgat7::EndFrame() {
  // The speaker closes its frame only when the whole frame has run.
  if (FrameComplete(*Cpu)) Beeper->EndFrame();
}

TDiskImages TAgat7::GetDiskImages() {
  return {{Controller->Image(0).FileName, Controller->Image(1).FileName}};
}

void TAgat7::SetDiskImages(const TDiskImages& images) {
  // Names beyond the controller's two drives are ignored.
  for (size_t i = 0; i < images.FileNames.size() && i < TAgatFloppy::DriveCount; ++i)
    Controller->InsertImage(static_cast<int32_t>(i), images.FileNames[i]);
}

// ---- State ----

int32_t TAgat7::ScreenBytes(int32_t mode) {
  switch (mode) {
    case MonochromeMode: case SixteenColourMode: return 0x2000;
    case FourColourMode: return 0x4000;
    default: return 0x800;
  }
}

void TAgat7::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteByte("Key", Key);
  writer.WriteBoolean("RUSLed", RUSLed);
  writer.WriteBoolean("TimedInterruptEnabled", TimedInterruptEnabled);
  for (int32_t i = 0; i < SegmentCount; ++i)
    writer.WriteInteger("Segment" + std::to_string(i), Segments[static_cast<size_t>(i)]);
  writer.WriteInteger("TextBlinkCount", TextBlinkCount);
  writer.WriteBoolean("TextBlink", TextBlink);
  writer.WriteInteger("VideoPage", Page);
  writer.WriteInteger("VideoMode", Mode);
  // The keys carry the accessor names, not the field names.
  writer.WriteBoolean("FirstHalf", UpperWindow);
  writer.WriteBoolean("ROMEnabled", RomReads);
  writer.WriteBoolean("ReadEnabled", RamReads);
  writer.WriteBoolean("WriteEnabled", RamWrites);
  writer.WriteBoolean("AppleMode", AppleMode);
}

// Every value is brought into range: a segment is one of the 16 pages, the
// mode one of six and the screen lies inside the RAM.
void TAgat7::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  Key = reader.ReadByte("Key", Key);
  RUSLed = reader.ReadBoolean("RUSLed", RUSLed);
  TimedInterruptEnabled = reader.ReadBoolean("TimedInterruptEnabled", TimedInterruptEnabled);
  for (int32_t i = 0; i < SegmentCount; ++i) {
    const int32_t page = reader.ReadInteger("Segment" + std::to_string(i), Segments[static_cast<size_t>(i)]);
    // The page is applied through SetSegment, so the pager follows; the window is rebuilt below.
    SetSegment(i, std::clamp(page, 0, 15));
  }
  TextBlinkCount = std::clamp(reader.ReadInteger("TextBlinkCount", TextBlinkCount), 0, BlinkFrames);
  TextBlink = reader.ReadBoolean("TextBlink", TextBlink);
  const int32_t page = reader.ReadInteger("VideoPage", Page);
  Mode = std::clamp(reader.ReadInteger("VideoMode", Mode), 0, ModeCount - 1);
  // The page is clamped after the mode so that the whole screen fits in RAM. For example, a
  // four-colour page is at most 1C000h.
  Page = std::clamp(page, 0, RamBytes - ScreenBytes(Mode));
  UpperWindow = reader.ReadBoolean("FirstHalf", UpperWindow);
  RomReads = reader.ReadBoolean("ROMEnabled", RomReads);
  RamReads = reader.ReadBoolean("ReadEnabled", RamReads);
  RamWrites = reader.ReadBoolean("WriteEnabled", RamWrites);
  AppleMode = reader.ReadBoolean("AppleMode", AppleMode);
  // This comes after the segments and UpperWindow are both loaded.
  UpdateWindow();
  // A state saved in the middle of a frame has offered the IRQs of the slices begun.
  const int32_t part = std::max(FrameTacts() / SlicesPerFrame, 1);
  // Example: with part at 1538 and 4000 local tacts, NextSlice is 3, as slices 0-2 have begun.
  NextSlice = std::clamp(Cpu->LocalTacts / part + 1, 0, SlicesPerFrame);
  // At or before the frame's start no slice has begun, so the NMI frame's first IRQ is still to
  // come.
  if (Cpu->LocalTacts <= 0) NextSlice = 0;
  // The loaded screen is drawn in full at the next frame.
  ShownMode = -1;
}
