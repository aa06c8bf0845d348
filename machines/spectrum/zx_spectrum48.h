#pragma once
// The ZX Spectrum 48K and the base of every Spectrum model: one flat memory
// block, a Z80 fed by the machine's four callbacks, the ULA screen drawn
// lazily as the processor's tact counter advances, the keyboard matrix read
// through port FEh, beeper and Covox. The 128-type models override paging.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "output/glyph_recogniser.h"

class TAY8910;
class TCovox;
class TKR1818VG93;
class TMemory;
class TSpeaker;
class TTape;
class TZilog80;

class TZXSpectrum48 : public TComputer {
 public:
  TZXSpectrum48();
  const char* ClassName() const override { return "TZXSpectrum48"; }

  // Spectrum keys by their matrix position: half-row index (A8..A15) and bit.
  struct TZXKey {
    uint8_t Row;
    uint8_t Bit;
  };
  static constexpr TZXKey CapsShift{0, 0}, SymbolShift{7, 1};

  virtual void LoadRom();
  virtual uint8_t ReadMemory(uint16_t address);
  virtual void WriteMemory(uint16_t address, uint8_t value);
  virtual uint8_t ReadPort(uint16_t port);
  virtual void WritePort(uint16_t port, uint8_t value);
  // Draws the screen bytes whose fetch tact the beam has passed; with
  // to_end_of_frame the rest of the frame's picture.
  virtual void UpdateScreen(bool to_end_of_frame);

  void ControlNotify(int32_t a, int32_t b) override;
  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void EndFrame() override;
  TDiskGeometry GetDiskGeometry(int64_t image_size) override;
  void InitKeyHelp() override;
  // The 32 x 24 characters of the displayed screen, read with the character
  // set of the model's 48 BASIC page.
  std::vector<std::string> ScreenText() override;

  TZilog80* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TSpeaker* Speaker() const { return Beeper; }
  TAY8910* AY() const { return Ay; }
  TCovox* Covox() const { return Dac; }
  TKR1818VG93* FDC() const { return Fdc; }
  TTape* Tape() const { return Cassette; }

  // Presses (down) or releases a key of the matrix.
  void SetKey(TZXKey key, bool down);
  bool IsKeyDown(TZXKey key) const { return (Keys[key.Row] & (1 << key.Bit)) == 0; }

  bool SoundAYEnabled = true;
  uint8_t BorderColor = 0;
  std::array<uint8_t, 8> Keys{};
  int32_t FlashCount = 0;
  bool FlashState = false;
  int32_t ScreenMode = 0x4000;
  int32_t TactsPerLine = 224;
  int32_t FirstScreenLine = 64;
  int32_t ScreenStartTact = 14336;
  int32_t DrawTact = 0;

  struct TJoystick {
    bool Left = false, Right = false, Up = false, Down = false, Fire = false;
  };
  std::array<TJoystick, 8> Joysticks{};

 protected:
  // Size of the memory block and the position and length of the ROM area.
  void SetMemoryLayout(int32_t block_size, int32_t rom_offset, int32_t rom_bytes);
  // Reads the description's firmware image into the ROM area, skipping the
  // first file_offset bytes of the image.
  void ReadRomImage(int32_t file_offset = 0);
  // Draws the normal 256 x 192 screen bytes fetched in [from, to) tacts.
  void DrawScreenBytes(int32_t from, int32_t to);
  // The end tact UpdateScreen draws up to; -1 when nothing is due yet.
  int32_t ScreenEndTact(bool to_end_of_frame) const;
  // A recogniser of the 8 x 8 glyphs stored from a block offset on; without
  // glyphs when the offset lies outside the block.
  TGlyphRecogniser FontAt(int32_t offset, const TGlyphTable& table) const;
  // Called at the start of every frame: the normal 256 x 192 picture.
  virtual void PrepareSurface();
  void SampleJoysticks();
  void AdvanceFlash();
  // Port FEh: tape MIC, beeper and border.
  void WriteULA(uint8_t value);
  // Emulated seconds since power-on, the tape's clock.
  long double TapeTime() const;
  uint8_t ReadULA(uint16_t port);
  // Kempston, Fuller, AY and Covox ports shared by every model; true when handled.
  bool ReadCommonPort(uint16_t port, uint8_t& value);
  void WriteSoundPort(uint16_t port, uint8_t value);

  TZilog80* Cpu;
  TMemory* Ram;
  TSpeaker* Beeper;
  TAY8910* Ay;
  TCovox* Dac;
  TKR1818VG93* Fdc;
  TTape* Cassette;
  int32_t RomOffset = 0;
  int32_t RomBytes = 16384;
  // The ROM page, counted from RomOffset, that holds 48 BASIC, whose
  // character set at 3D00h the firmware prints with.
  int32_t CharacterSetPage = 0;

 private:
  uint8_t Read48(uint16_t address);
  void Write48(uint16_t address, uint8_t value);
  void ApplyHostKey(uint16_t key, TShiftState shift, bool down);
  struct THeldKey {
    char Key = 0;
    char Extra = 0;
  };
  // What each held host key pressed, by virtual-key code.
  std::array<THeldKey, 256> HeldKeys{};
};
