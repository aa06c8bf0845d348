/*
 * Implements the machinery shared by the RK-family machines: display and sound setup, the keyboard
 * matrix behind the first 8255, the indicators, frame running and text rendering through the 8275,
 * typed-key mapping, and the state and RKSS machine blocks. A derived constructor calls
 * SetupComputer, creates its devices, passes them to AttachDevices and binds its own memory
 * handlers. The base then reads the font and uses Cpu, Ram, Bytes, Ppi1, Crt and Beeper in all
 * later calls. Machines differ through the TKeyboardWiring given at construction and the virtual
 * ScreenWindow, KeyboardPortMode and RSSMemorySize.
 */
#include "machines/shared/rk_computer.h"

#include <algorithm>

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/shared/firmware.h"
#include "machines/shared/rk_screen_text.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

namespace {

// These are the pixel size of a text cell given to RenderText. At 6 by 8 pixels, the 468 by 240
// surface holds 78 characters by 30 rows.
constexpr int32_t CharWidth = 6, CharHeight = 8;

bool IsShift(uint16_t key) { return key == vk::Shift || key == vk::LShift || key == vk::RShift; }
bool IsCtrl(uint16_t key) { return key == vk::Control || key == vk::LControl || key == vk::RControl; }
bool IsAlt(uint16_t key) { return key == vk::Menu || key == vk::LMenu || key == vk::RMenu; }

}  // namespace

// Every matrix line starts released (bit 1 = key up); Reset and LoadState fill it the same way.
TRKComputer::TRKComputer(const TKeyboardWiring& wiring) : Wiring(wiring) { KeyRows.fill(0xFF); }

void TRKComputer::SetupComputer(int32_t clock) {
  SetFrequency(clock);
  Display()->MainSurface()->SetSize(468, 240, 8);
  Display()->SetColorCount(2);
  // The standard palette is added only when none exists, so palettes already present are kept. The
  // selected index is then applied.
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", "000000,FFFFFF");
  Display()->SelectPalette(Display()->PaletteIndex());
  Sound()->HasSound = true;
}

void TRKComputer::AttachDevices(TIntel8080* cpu, TMemory* ram, TIntel8255* keyboard_ppi, TIntel8275* crt,
                                TSpeaker* speaker) {
  Cpu = cpu;
  Ram = ram;
  // Memory covers the whole 64 KB space, so any 16-bit address indexes Bytes directly in the
  // machines' ReadByte and WriteByte. Bytes is taken only after the resize.
  Ram->SetSize(0x10000);
  Bytes = Ram->Data();
  Ppi1 = keyboard_ppi;
  Ppi1->OnPortRead.Bind<&TRKComputer::KeyboardPortRead>(this);
  Ppi1->OnPortWrite.Bind<&TRKComputer::KeyboardPortWritten>(this);
  Crt = crt;
  Crt->AttachDisplay(Display());
  // The FONT image is read once, here, as soon as the CRT is attached; Reset reads only the
  // monitor image.
  LoadFont();
  Beeper = speaker;
  TLeds& leds = Leds();
  // Only the indicators this machine drives are marked used. The Shift indicator's name comes from
  // the wiring, such as SLedSS or SLedNR.
  for (const char* name : {"SLedRUS", "SLedLAT", Wiring.ShiftLed, "SLedUS"})
    if (TLed* led = leds.Find(name)) led->SetUsed(true);
}

void TRKComputer::LoadFont() {
  std::array<uint8_t, TIntel8275::FontBytes> font;
  ReadFirmware("FONT", font.data(), font.size(), Reported);
  Crt->BuildGlyphs(font.data(), font.size());
}

void TRKComputer::BindSpeakerToInterruptFlag() {
  Cpu->OnEnableInterrupts.Bind<&TRKComputer::SpeakerOn>(this);
  Cpu->OnDisableInterrupts.Bind<&TRKComputer::SpeakerOff>(this);
}

// The interrupt-enable flag drives the speaker: enabling interrupts sets the level high and
// disabling sets it low, each stamped with the processor's LocalTacts.
void TRKComputer::SpeakerOn() { Beeper->SetLevel(true, Cpu->LocalTacts, Frequency()); }
void TRKComputer::SpeakerOff() { Beeper->SetLevel(false, Cpu->LocalTacts, Frequency()); }

void TRKComputer::LoadRom(const std::string& name, int32_t address, int32_t size) {
  // Nothing checks the bounds, so address + size must stay within the 64 KB array. F800 + 800h and
  // F000 + 1000h both end exactly at 10000h.
  ReadFirmware(name, Bytes + address, static_cast<size_t>(size), Reported);
}

void TRKComputer::Reset() {
  TComputer::Reset();
  KeyRows.fill(0xFF);
  HeldCells.fill({});
  // KbdMode returns to FFh, with every modifier bit up (1) and the output nibble high.
  KbdMode = 0xFF;
  // With the samples cleared, the RUS/LAT indicators change only after the output bit has been
  // seen at the same value over three frames.
  RusSamples.fill(0);
  Cpu->PC = 0xF800;
}

// The keyboard 8255 is read: the key port answers the keys of the selected
// scan lines, port C the modifier keys.
void TRKComputer::KeyboardPortRead(TIntel8255* ppi, int32_t index) {
  if (index == Wiring.KeyPort) {
    const uint8_t scan = Wiring.ScanPort == 0 ? ppi->A : ppi->B;
    uint8_t keys = 0xFF;
    for (int32_t line = 0; line < 8; ++line)
      if (!(scan >> line & 1)) keys &= KeyRows[size_t(line)];
    (index == 0 ? ppi->A : ppi->B) = keys;
  } else if (index == 2) {
    // Port C answers the whole KbdMode: the modifier bits kept by SetKey and the output nibble the
    // CPU last wrote.
    ppi->C = KbdMode;
  }
}

void TRKComputer::KeyboardPortWritten(TIntel8255* ppi, int32_t index) {
  if (index != 2) return;
  // Only the low nibble is the CPU's output; the high nibble keeps the modifier bits. Writing 00h
  // to port C with no modifier down therefore leaves KbdMode at F0h.
  KbdMode = static_cast<uint8_t>((KbdMode & 0xF0) | (ppi->C & 0x0F));
  KeyboardPortCWritten();
}

// The RUS/LAT output must hold for three frames before the indicators
// follow it, so the monitor's blinking of the bit does not flicker them.
void TRKComputer::UpdateIndicators() {
  TLeds& leds = Leds();
  leds.BeginLedUpdate();
  // Bit 3 of KbdMode is the RUS/LAT output. With RusOutputInverted, a low output gives 1, so
  // RusLit means Russian in either wiring.
  const uint8_t bit = static_cast<uint8_t>(((KbdMode >> 3) & 1) ^ (Wiring.RusOutputInverted ? 1 : 0));
  // The new sample is compared with the previous two; only three equal readings in a row change
  // RusLit and the RUS/LAT indicators.
  if (bit == RusSamples[0] && bit == RusSamples[1]) {
    RusLit = bit != 0;
    if (TLed* led = leds.Find("SLedRUS")) led->SetState(RusLit);
    if (TLed* led = leds.Find("SLedLAT")) led->SetState(!RusLit);
  }
  RusSamples[1] = RusSamples[0];
  RusSamples[0] = bit;
  // Each modifier indicator lights while its bit in KbdMode is 0.
  if (TLed* led = leds.Find(Wiring.ShiftLed)) led->SetState(!(KbdMode & Wiring.ShiftBit));
  if (TLed* led = leds.Find("SLedUS")) led->SetState(!(KbdMode & Wiring.CtrlBit));
  leds.EndLedUpdate();
}

int32_t TRKComputer::RunFrame(int32_t tacts) {
  // A frame may run in several slices. The indicators update only at the frame's first slice, and
  // the picture only when the frame completes.
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) UpdateIndicators();
  RunSlice(*Cpu, slice);
  if (FrameComplete(*Cpu)) {
    const TScreenWindow screen = ScreenWindow();
    if (screen.Count > 0) {
      // The text comes from the window the machine reports. With an empty window, the surface is
      // cleared and the CRT drops its remembered picture.
      Crt->RenderText(*Ram, CharWidth, screen.Count, screen.Start, CharHeight);
    } else {
      Display()->MainSurface()->Clear();
      Crt->ForgetPicture();
    }
  }
  return SliceTacts(*Cpu, slice);
}

void TRKComputer::EndFrame() {
  // The speaker's frame ends only after a complete frame, just as RunFrame draws the picture only
  // then.
  if (FrameComplete(*Cpu)) Beeper->EndFrame();
}

TRKComputer::TScreenWindow TRKComputer::DMAScreenWindow() const {
  TScreenWindow screen;
  // There is no window without a DMA controller or with channel 2 off.
  if (!Dma || !Dma->ChannelEnabled(2)) return screen;
  screen.Start = Dma->Start2();
  // A start at or above 8000h leaves Count at its default, and the window is cut at 8000h: start
  // 7F00h with count 0300h gives count 0100h.
  if (screen.Start < 0x8000) screen.Count = std::min<int32_t>(Dma->Count2(), 0x8000 - screen.Start);
  return screen;
}

std::vector<std::string> TRKComputer::ScreenText() {
  const TScreenWindow screen = ScreenWindow();
  // Columns are capped at the 8275's MaxColumns even when the programmed width is larger.
  const int32_t columns = std::min(Crt->ScreenWidth(), TIntel8275::MaxColumns);
  return RKScreenText(*Ram, screen.Start, screen.Count, columns, Crt->ScreenHeight());
}

void TRKComputer::SetKey(uint16_t key, bool down) {
  if (IsShift(key) || IsCtrl(key) || IsAlt(key)) {
    // Each modifier has its own KbdMode bit from the wiring, held at 0 while the key is down. Alt
    // here is an ordinary held bit, not the release toggle of the Micro-80 keyboard.
    const uint8_t bit = IsShift(key) ? Wiring.ShiftBit : IsCtrl(key) ? Wiring.CtrlBit : Wiring.AltBit;
    KbdMode = static_cast<uint8_t>(down ? KbdMode & ~bit : KbdMode | bit);
    return;
  }
  // Keys above FFh have no slot in HeldCells and are ignored.
  if (key > 0xFF) return;
  TRKKeyCell& held = HeldCells[key];
  if (down) {
    if (held.Valid()) return;  // auto-repeat
    // The cell is chosen with RusLit, the mode the indicators show, and remembered so the release
    // clears that same cell.
    held = RKKeyCell(Wiring.Layout, key, RusLit);
    if (held.Valid()) KeyRows[size_t(held.Line)] &= static_cast<uint8_t>(~(1 << held.Bit));
    return;
  }
  if (!held.Valid()) return;
  const TRKKeyCell cell = held;
  held = {};
  // Another host key may press the same cell (Russian mode): it stays down.
  for (const TRKKeyCell& other : HeldCells)
    if (other.Valid() && other.Line == cell.Line && other.Bit == cell.Bit) return;
  KeyRows[size_t(cell.Line)] |= static_cast<uint8_t>(1 << cell.Bit);
}

void TRKComputer::KeyDown(uint16_t& key, TShiftState) { SetKey(key, true); }
void TRKComputer::KeyUp(uint16_t& key, TShiftState) { SetKey(key, false); }

// The monitors of the family decode the keys alike: a letter key gives the
// Latin capital (with SS the Cyrillic letter), SS turns the digit and sign
// keys into the signs above them.
std::optional<TTypedKey> TRKComputer::TypedKey(char character) const {
  const char c = character;
  // 'a' (61h) becomes key 41h, the same unshifted key as 'A'.
  if (c >= 'a' && c <= 'z') return TTypedKey{uint16_t(c - 32), false};
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return TTypedKey{uint16_t(c), false};
  static const struct {
    char Character;
    uint16_t Key;
    bool Shift;
  } table[] = {
      {' ', vk::Space, false},      {'\n', vk::Return, false},     {'\t', vk::Tab, false},
      {'\b', vk::Back, false},      {'!', '1', true},              {'"', '2', true},
      {'#', '3', true},             {'$', '4', true},              {'%', '5', true},
      {'&', '6', true},             {'\'', '7', true},             {'(', '8', true},
      {')', '9', true},             {':', vk::Multiply, false},    {'*', vk::Multiply, true},
      {';', vk::Oem1, false},       {'+', vk::Oem1, true},         {',', vk::OemComma, false},
      {'<', vk::OemComma, true},    {'-', vk::OemPlus, false},     {'=', vk::OemPlus, true},
      {'.', vk::OemPeriod, false},  {'>', vk::OemPeriod, true},    {'/', vk::Oem2, false},
      {'?', vk::Oem2, true},        {'@', vk::Oem7, false},        {'[', vk::Oem4, false},
      {'\\', vk::Oem5, false},      {']', vk::Oem6, false},        {'^', vk::Oem3, false},
  };
  // A character found in none of these cases, such as '{' or '~', gives no key.
  for (const auto& entry : table)
    if (entry.Character == c) return TTypedKey{entry.Key, entry.Shift};
  return std::nullopt;
}

void TRKComputer::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteByte("KbdMode", KbdMode);
}

void TRKComputer::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  KbdMode = reader.ReadByte("KbdMode", KbdMode);
  // Keys are not saved: the loaded machine starts with none held.
  KeyRows.fill(0xFF);
  HeldCells.fill({});
}

// Bytes 2..11 of the machine block, as the Radio-86RK's: memory size, the
// DMA's screen channel, the CRT's rows and columns, KbdMode and the cursor.
void TRKComputer::RSSSaveMachineBlock(std::vector<uint8_t>& block) {
  // A block under 12 bytes is left untouched; bytes 0 and 1 are never written here.
  if (block.size() < 12) return;
  block[2] = RSSMemorySize();
  // Without a DMA controller, both start and count are written as 0.
  const uint16_t start = Dma ? Dma->Start2() : 0, count = Dma ? Dma->Count2() : 0;
  block[3] = static_cast<uint8_t>(start);
  block[4] = static_cast<uint8_t>(start >> 8);
  block[5] = static_cast<uint8_t>(count);
  block[6] = static_cast<uint8_t>(count >> 8);
  block[7] = static_cast<uint8_t>(Crt->ScreenHeight());
  block[8] = static_cast<uint8_t>(Crt->ScreenWidth());
  block[9] = KbdMode;
  // The CRT's cursor is 1-based and the block's is 0-based. A cursor at 0 is clamped to 0 rather
  // than wrapping to FFh.
  block[10] = static_cast<uint8_t>(std::max(Crt->CursorX() - 1, 0));
  block[11] = static_cast<uint8_t>(std::max(Crt->CursorY() - 1, 0));
}

void TRKComputer::RSSLoadMachineBlock(const std::vector<uint8_t>& block) {
  if (block.size() < 12) return;
  if (Dma) {
    // Start and count are stored low byte first: bytes 00h and 70h give 7000h.
    Dma->Start[2] = static_cast<uint16_t>(block[3] | block[4] << 8);
    Dma->Count[2] = static_cast<uint16_t>(block[5] | block[6] << 8);
    // A machine built for the snapshot has its screen channel still off.
    if (!Dma->ChannelEnabled(2)) Dma->Mode = 0xA4;
  }
  // A block without a screen size (other writers) keeps the controller's.
  if (block[7] != 0 && block[8] != 0) Crt->SetScreenSize(block[8], block[7]);
  KbdMode = block[9];
  // The cursor is stored back 1-based, the inverse of the save.
  Crt->SetCursor(block[10] + 1, block[11] + 1);
  // The snapshot does not hold the 8255: give it the monitor's directions,
  // without touching the latches, so the keyboard is read as before.
  Ppi1->Control = KeyboardPortMode() & 0x7F;
}
