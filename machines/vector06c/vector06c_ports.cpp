// The Vector-06C's ports (the low byte of the port address) and the hooks
// of its two 8255s.
#include "chips/floppy/kr1818vg93.h"
#include "chips/intel/intel8255.h"
#include "chips/intel/kr512vi1.h"
#include "chips/intel/sound_intel8253.h"
#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/i8080/intel8080.h"
#include "machines/vector06c/vector06c.h"

// Runs before every access to ports 18h-1Ch. It flags the floppy as in use and brings the
// controller up to FloppyTime(), so the register then read or written reflects the time that has
// passed.
void TVector06C::TouchFloppy() {
  FddAccessed = true;
  Fdc->Update(FloppyTime());
}

// Port 0Eh reads the first "P" joystick and 0Fh the second; a disabled joystick reads FFh. The six
// flags are walked in the order they are declared, which must match Bits.
uint8_t TVector06C::ReadPadPort(uint8_t port) const {
  const bool first = port == 0x0E;
  if (!(first ? FirstJoystick_P_Enabled : SecondJoystick_P_Enabled)) return 0xFF;
  const bool* pad = first ? &FirstJoystick_P_Left : &SecondJoystick_P_Left;
  // Left, Right, Up, Down, Button1, Button2 as the fields lie. Each pressed
  // control masks the value with its bit, so "up" alone reads 04h.
  static constexpr uint8_t Bits[6] = {PadLeft, PadRight, PadUp, PadDown, PadButton1, PadButton2};
  uint8_t value = 0xFF;
  // Pressed controls clear each other's bits: left and up together give 02h & 04h = 00h. With
  // nothing pressed the port reads FFh.
  for (int i = 0; i < 6; ++i)
    if (pad[i]) value &= Bits[i];
  return value;
}

// Port pairs 00h-03h and 04h-07h reach the two 8255s in reverse order, so port 00h is register 3
// and port 03h is register 0. Unmapped ports read FFh.
uint8_t TVector06C::PortIn(uint8_t port) {
  switch (port) {
    case 0x00: return Ppi1->ReadPort(3);
    case 0x01: return Ppi1->ReadPort(2);
    case 0x02: return Ppi1->ReadPort(1);
    case 0x03: return Ppi1->ReadPort(0);
    case 0x04: return Ppi2->ReadPort(3);
    case 0x05: return Ppi2->ReadPort(2);
    case 0x06: return Ppi2->ReadPort(1);
    case 0x07: return Ppi2->ReadPort(0);
    case 0x08:
      // The timer is first advanced to the processor's current tact, so the value read is the one
      // at the moment of the IN.
      Timer->SoundAdvanceTo(Cpu->LocalTacts, Frequency());
      return Timer->ReadControl();
    case 0x09:
    case 0x0A:
    case 0x0B:
      Timer->SoundAdvanceTo(Cpu->LocalTacts, Frequency());
      // Port 09h reads counter 2 and port 0Bh reads counter 0.
      return Timer->ReadCounter(0x0B - port);
    case 0x0E:
    case 0x0F: return ReadPadPort(port);
    case 0x14: return Ay->ReadData();
    case 0x15: return Ay->CurrentRegister();
    case 0x18: TouchFloppy(); return Fdc->ReadData();
    case 0x19: TouchFloppy(); return Fdc->ReadSector();
    case 0x1A: TouchFloppy(); return Fdc->ReadTrack();
    case 0x1B: TouchFloppy(); return Fdc->ReadStatus();
    case 0x1C: TouchFloppy(); return Fdc->ReadControl();
    case 0x21: return Rtc->ReadData();
    default: return 0xFF;
  }
}

void TVector06C::PortOut(uint8_t port, uint8_t value) {
  switch (port) {
    case 0x00: Ppi1->WriteControl(value); break;
    case 0x01: Ppi1->WritePort(2, value); break;
    case 0x02: Ppi1->WritePort(1, value); break;
    case 0x03: Ppi1->WritePort(0, value); break;
    case 0x04: Ppi2->WriteControl(value); break;
    case 0x05: Ppi2->WritePort(2, value); break;
    case 0x06: Ppi2->WritePort(1, value); break;
    case 0x07: Ppi2->WritePort(0, value); break;
    case 0x08:
      Timer->SoundAdvanceTo(Cpu->LocalTacts, Frequency());
      Timer->WriteControl(value);
      break;
    case 0x09:
    case 0x0A:
    case 0x0B:
      Timer->SoundAdvanceTo(Cpu->LocalTacts, Frequency());
      Timer->WriteCounter(0x0B - port, value);
      break;
    case 0x0C:
    case 0x0D:
    case 0x0E:
    // All four ports write the palette. The entry is chosen by the low nibble of PPI1 port B, not
    // by the port number.
    case 0x0F: WritePalette(value); break;
    case 0x10: WriteRAMDiskControl(value); break;
    case 0x14:
      // The chip is brought up to the current tact first, so the tacts before the write still
      // sound with the old register value.
      Ay->UpdateTo(Cpu->LocalTacts, Frequency());
      Ay->WriteData(value);
      break;
    case 0x15: Ay->SelectRegister(value); break;
    case 0x18: TouchFloppy(); Fdc->WriteData(value); break;
    case 0x19: TouchFloppy(); Fdc->WriteSector(value); break;
    case 0x1A: TouchFloppy(); Fdc->WriteTrack(value); break;
    case 0x1B: TouchFloppy(); Fdc->WriteCommand(value); break;
    case 0x1C:
      TouchFloppy();
      Fdc->SelectDrive(0);
      // Drive 0 is always selected. Bit 2 set picks side 0 and bit 2 clear picks side 1, and every
      // write turns the motor on.
      Fdc->SelectSide((value & 0x04) ? 0 : 1);
      Fdc->MotorOn();
      break;
    case 0x20: Rtc->WriteAddress(value); break;
    case 0x21: Rtc->WriteData(value); break;
    default: break;
  }
}

// A write returns early only when both the current and the drawn palette already hold the value.
// The frame is drawn up to now only when the value differs from OldColors, the colours the beam is
// still using.
void TVector06C::WritePalette(uint8_t value) {
  const size_t index = Ppi1->B & 0x0F;
  if (value == ColorsIndexes[index] && value == OldColors[index]) return;
  ColorsIndexes[index] = value;
  if (Video_PaletteChange && value != OldColors[index]) {
    NewPosition = Cpu->LocalTacts;
    DrawUpTo();
  }
  SettingsChanged();
}

// PPI1: A the keyboard scan lines and the scroll, B the keyboard columns
// and the border and mode, C the modifier keys, tape, speaker and RUS/LAT.
void TVector06C::PPI1Read(TIntel8255* ppi, int32_t index) {
  // Each cleared bit of port A selects one scan line, and the selected rows are ANDed. For
  // example, A = FEh selects row 0; with Return (row 0, bit 2) down, B reads FBh.
  if (index == 1 && ppi->IsInputB()) {
    uint8_t value = 0xFF;
    for (int row = 0; row < 8; ++row)
      if ((ppi->A & (1 << row)) == 0) value &= KeyboardRows[static_cast<size_t>(row)];
    ppi->B = value;
  } else if (index == 2 && ppi->IsInputCHigh()) {
    uint8_t high = 0xFF;
    if (Key_SS_Pressed) high &= ~0x20;
    if (Key_US_Pressed) high &= ~0x40;
    if (Key_RusLat_Pressed) high &= ~0x80;
    if (Cassette->State == TTape::Playing && !Cassette->Paused) {
      // The loading noise is heard through the speaker.
      const bool level = Cassette->LevelAt(TapeTime());
      // The tape's level is also sent to the speaker at the tact of this read.
      Beeper->SetLevel(level, Cpu->LocalTacts, Frequency());
      if (!level) high &= ~0x10;
    }
    ppi->SetPortCHigh(high >> 4);
  }
}

void TVector06C::PPI1Write(TIntel8255* ppi, int32_t index) {
  switch (index) {
    case 0:
      // The scroll register is taken at the frame start; a write in the
      // first 40 lines still reaches this frame.
      if (Cpu->LocalTacts < ScrollWriteLimit && OffsetY != ppi->A) {
        OffsetY = ppi->A;
        SettingsChanged();
      }
      break;
    case 1: {
      // Example: B = 1Ah gives border 10 with the 512-dot mode on.
      Border = ppi->B & 0x0F;
      Mode512 = (ppi->B & 0x10) != 0;
      // The new values are compared with the settings still being drawn, so a write that restores
      // them costs no drawing.
      if (Border == OldBorder && Mode512 == OldMode512) break;
      if (Video_ModeChange) {
        NewPosition = Cpu->LocalTacts;
        DrawUpTo();
      }
      SettingsChanged();
      break;
    }
    // Port C writes: bit 0 drives the speaker and the tape being recorded, and bit 3 lights
    // RUS/LAT.
    default: {
      const bool level = (ppi->C & 0x01) != 0;
      Beeper->SetLevel(level, Cpu->LocalTacts, Frequency());
      RusLatIndicator = (ppi->C & 0x08) != 0;
      if (Cassette->State == TTape::Recording) Cassette->Record(level, TapeTime());
      break;
    }
  }
}

// PPI2, the printer port: the USPID joystick on A; the EPROM, the mouse or
// a "P" joystick on B; the second AY through B and C.
uint8_t TVector06C::PrinterPortB() const {
  const uint8_t c = Ppi2->C;
  // A loaded EPROM takes precedence over mouse and joysticks. Its byte is visible only while C bit
  // 7 is set. The address is (C & 7Fh) × 256 + A, so C = 81h with A = 10h reads 0110h, wrapped by
  // the EPROM size.
  if (EPROMEnabled && Eprom->Size() > 0) {
    if ((c & 0x80) == 0) return 0xFF;
    return Eprom->GetByte(((c & 0x7F) * 256 + Ppi2->A) % Eprom->Size());
  }
  // As on ports 0E and 0F each pressed control masks the value with its
  // bit; here button 2 answers on bit 6 and button 1 on bit 7.
  auto pad = [](bool left, bool right, bool up, bool down, bool button1, bool button2) {
    uint8_t value = 0xFF;
    if (right) value &= PadRight;
    if (left) value &= PadLeft;
    if (up) value &= PadUp;
    if (down) value &= PadDown;
    if (button2) value &= 0x40;
    if (button1) value &= 0x80;
    return value;
  };
  // The mouse comes first. Otherwise bits 5-6 of C pick a joystick: 40h the first, 20h the second,
  // and any other value reads FFh.
  if (Mouse_Enabled) return pad(Mouse_Left, Mouse_Right, Mouse_Up, Mouse_Down, Mouse_Button1, Mouse_Button2);
  if (FirstJoystick_P_Enabled && (c & 0x60) == 0x40)
    return pad(FirstJoystick_P_Left, FirstJoystick_P_Right, FirstJoystick_P_Up, FirstJoystick_P_Down,
               FirstJoystick_P_Button1, FirstJoystick_P_Button2);
  if (SecondJoystick_P_Enabled && (c & 0x60) == 0x20)
    return pad(SecondJoystick_P_Left, SecondJoystick_P_Right, SecondJoystick_P_Up, SecondJoystick_P_Down,
               SecondJoystick_P_Button1, SecondJoystick_P_Button2);
  return 0xFF;
}

void TVector06C::PPI2Read(TIntel8255* ppi, int32_t index) {
  if (index == 0 && ppi->IsInputA()) {
    // Unlike the other pads, the USPID bits are active high, in bits 3-7, and the port reads 00h
    // when idle.
    uint8_t value = 0;
    if (Joystick_USPID_Enabled) {
      if (Joystick_USPID_Button) value |= 0x08;
      if (Joystick_USPID_Left) value |= 0x10;
      if (Joystick_USPID_Down) value |= 0x20;
      if (Joystick_USPID_Right) value |= 0x40;
      if (Joystick_USPID_Up) value |= 0x80;
    }
    ppi->A = value;
  } else if (index == 1 && ppi->IsInputB()) {
    ppi->B = PrinterPortB();
  }
}

// The second AY is driven through the printer port. Writing B while C equals 4 writes data, while
// C equals 6 it selects a register, and writing C = 8 resets the chip. Other values of C do
// nothing, and with RSoundEnabled off every write is ignored.
void TVector06C::PPI2Write(TIntel8255* ppi, int32_t index) {
  if (!RSoundEnabled) return;
  if (index == 1) {
    if (ppi->C == 4) {
      SecondAy->UpdateTo(Cpu->LocalTacts, Frequency());
      SecondAy->WriteData(ppi->B);
    } else if (ppi->C == 6) {
      SecondAy->SelectRegister(ppi->B);
    }
  } else if (index == 2 && ppi->C == 8) {
    SecondAy->Reset();
  }
}
