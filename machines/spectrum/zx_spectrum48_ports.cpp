// Port decoding shared by every model: the ULA at FEh, joysticks, AY, Covox.
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/z80/zilog80.h"
#include "machines/spectrum/zx_spectrum48.h"

// Decodes the I/O ports all models share. Writes to FEh drive tape recording, the beeper and the
// border. Covox and the AY are decoded from the other address bits. Reads combine keyboard
// half-rows with the tape level and serve the Kempston, Fuller and AY ports; any unclaimed port
// reads FFh.
long double TZXSpectrum48::TapeTime() const {
  return static_cast<long double>(Cpu->TotalTacts()) / static_cast<long double>(Frequency());
}

void TZXSpectrum48::WriteULA(uint8_t value) {
  // Bit 3 (MIC) goes to the tape only while it records, timed in seconds by TapeTime.
  if (Cassette->State == TTape::Recording) Cassette->Record((value & 0x08) != 0, TapeTime());
  Beeper->SetLevel((value & 0x10) != 0, Cpu->LocalTacts, Frequency());
  BorderColor = value & 7;
}

void TZXSpectrum48::WriteSoundPort(uint16_t port, uint8_t value) {
  // FEh is tested first. Next, any port with A2 low goes to the Covox before the AY decoding is
  // reached.
  if ((port & 0xFF) == 0xFE) {
    WriteULA(value);
  } else if ((port & 0xFF) == 0xDD || (port & 0x04) == 0) {
    Dac->Write(value, Cpu->LocalTacts, Frequency());
  } else if ((port & 0xC002) == 0xC000 && SoundAYEnabled) {
    Ay->SelectRegister(value);
  } else if ((port & 0xC002) == 0x8000 && SoundAYEnabled) {
    Ay->UpdateTo(Cpu->LocalTacts, Frequency());
    Ay->WriteData(value);
  }
}

void TZXSpectrum48::WritePort(uint16_t port, uint8_t value) { WriteSoundPort(port, value); }

uint8_t TZXSpectrum48::ReadULA(uint16_t port) {
  // Every low line of A8-A15 adds its half-row by AND. Bit 6 starts clear and is set only by the
  // tape: port FEFEh gives Keys[0] & BFh, and 00FEh ANDs all eight rows.
  uint8_t result = (port & 0x100) ? 0xBF : (Keys[0] & 0xBF);
  for (int k = 1; k < 8; ++k)
    if ((port & (0x100 << k)) == 0) result &= Keys[static_cast<size_t>(k)];
  if (Cassette->State == TTape::Playing && !Cassette->Paused) {
    // The loading noise is heard through the beeper.
    const bool level = Cassette->LevelAt(TapeTime());
    Beeper->SetLevel(level, Cpu->LocalTacts, Frequency());
    if (level) result |= 0x40;
  }
  return result;
}

bool TZXSpectrum48::ReadCommonPort(uint16_t port, uint8_t& value) {
  // The AY register read shares the select port's decoding and gives FFh when the AY is off.
  if ((port & 0xC002) == 0xC000) {
    value = SoundAYEnabled ? Ay->ReadData() : 0xFF;
    return true;
  }
  const TJoystick& kempston = Joysticks[0];
  const TJoystick& fuller = Joysticks[1];
  switch (port & 0xFF) {
    case 0x1F:
      // Kempston is active high: right, left, down, up and fire occupy bits 0-4.
      value = static_cast<uint8_t>(kempston.Right | kempston.Left << 1 | kempston.Down << 2 | kempston.Up << 3 |
                                   kempston.Fire << 4);
      return true;
    case 0x7F:
      // Fuller is active low: a pressed direction or fire clears its bit.
      value = 0xFF;
      if (fuller.Left) value &= ~0x04;
      if (fuller.Right) value &= ~0x08;
      if (fuller.Up) value &= ~0x01;
      if (fuller.Down) value &= ~0x02;
      if (fuller.Fire) value &= ~0x80;
      return true;
    case 0xFE:
      value = ReadULA(port);
      return true;
    default:
      break;
  }
  // Only the full port 00FFh: the screen is drawn up to the current tact, then FFh is returned.
  if (port == 0x00FF) {
    UpdateScreen(false);
    value = 0xFF;
    return true;
  }
  return false;
}

uint8_t TZXSpectrum48::ReadPort(uint16_t port) {
  // Ports nobody claims read FFh.
  uint8_t value = 0xFF;
  ReadCommonPort(port, value);
  return value;
}
