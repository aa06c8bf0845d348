#pragma once
// The Nintendo Entertainment System: a 6502 with the console's timing and
// no decimal adder, 2 KiB of work RAM, the cartridge, the picture and sound
// processors and two joypads read from host keys. A frame is a sequence of
// scanlines; the processor runs in slices between the points of each line
// at which the picture processor changes state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"

class TMemory;
class TMOS6502;
class TNES_APU;
class TNES_Cartridge;
class TNES_PPU;

class TNES : public TComputer {
 public:
  static constexpr int32_t StandardClock = 1786800;

  // Television standards; Custom keeps the line count and frame rate of
  // the standard it was made from, with the user's timing.
  enum class TStandard { NTSC, PAL, Custom };
  struct TTiming {
    int32_t TactsPerFrame;
    int32_t FirstScanline, LastScanline;
    int32_t VBlankScanline;
    int32_t LinesPerFrame;
    int32_t FrameRate;
  };
  static const TTiming NTSCTiming, PALTiming;
  // A usable timing: at least a tact per line, the shown lines inside the
  // picture, the vertical blank after it and inside the frame, and a clock
  // that fits the machine's counters.
  static bool IsValidTiming(const TTiming& timing);

  // Joypad buttons, in the bit order of the joypad byte.
  enum TButton : int { ButtonA = 0, ButtonB, ButtonSelect, ButtonStart, ButtonUp, ButtonDown, ButtonLeft, ButtonRight };
  // Host keys in the order of the settings: Up, Down, Left, Right, A, B, Start, Select.
  static constexpr int KeyCount = 8;
  static const char* const KeyNames[KeyCount];
  static const TButton KeyButtons[KeyCount];
  using TJoypadKeys = std::array<uint16_t, KeyCount>;
  static const TJoypadKeys DefaultKeys1, DefaultKeys2;

  TNES();
  const char* ClassName() const override { return "TNES"; }

  TMOS6502* Processor() const { return Cpu; }
  TMemory* RAM() const { return Ram; }
  TNES_Cartridge* Cartridge() const { return Cart; }
  TNES_PPU* PPU() const { return Ppu; }
  TNES_APU* APU() const { return Apu; }

  // The processor's bus, all three hooks.
  uint8_t ReadBus(uint16_t address);
  void WriteBus(uint16_t address, uint8_t value);

  TStandard Standard() const;
  TTiming Timing() const;
  // Installs a timing (an invalid one falls back to NTSC) and the clock
  // and frame rate that go with it.
  void SetTiming(const TTiming& timing);
  void SetStandard(TStandard standard);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void InitKeyHelp() override;
  // The name table on screen, 32 x 30 tiles from the scroll position, each
  // tile shown as the character of its number (printable ASCII, else a blank).
  std::vector<std::string> ScreenText() override;

  int32_t TactsPerFrame = 29780;
  int32_t FirstScanline = 0;
  int32_t LastScanline = 239;
  int32_t VBlankScanline = 242;
  int32_t LinesPerFrame = 262;
  bool AutoRepeatEnabled = false;
  int32_t AutoRepeatDelay = 2;
  int32_t AutoRepeatCounter = 0;
  bool AutoRepeatPhase = false;
  uint8_t Byte4016 = 0;
  uint8_t Joypad1 = 0, Joypad2 = 0;
  uint8_t Joypad1Read = 0, Joypad2Read = 0;
  int32_t HitY = 0;
  int32_t ScanLine = 0;
  TJoypadKeys JoypadKeys1 = DefaultKeys1;
  TJoypadKeys JoypadKeys2 = DefaultKeys2;

 private:
  uint8_t ReadIO(uint16_t address);
  void WriteIO(uint16_t address, uint8_t value);
  void SpriteDMA(uint8_t page);
  uint8_t ReadJoypad(uint8_t buttons, uint8_t& position, uint8_t extra_bit);
  void SampleJoypads();
  uint8_t SampleJoypad(const TJoypadKeys& keys) const;
  void CatchUpSound();
  // The tact of a dot (a third of a tact) of a scanline of this frame.
  int32_t LineTact(int32_t line, int32_t dot) const;
  // The tacts of the fixed dots of every line (start, vertical step,
  // picture end, horizontal copy, line end), made with the timing.
  enum : int { DotStart, DotVertical, DotPictureEnd, DotHorizontalCopy, DotLineEnd, FixedDots };
  std::vector<std::array<int32_t, FixedDots>> LineTacts;
  void MakeLineTacts();
  void RunScanline();
  // Runs the processor to the tact within the frame's slice (and its bound).
  void RunTo(int32_t target);
  TFrameSlice Slice;
  void ApplyViewport();
  // Hands the processor the plain memory of its map: work RAM, battery RAM
  // and the program banks; the rest goes through the bus.
  void UpdateProcessorPages();

  TMemory* Ram;
  TNES_Cartridge* Cart;
  TMOS6502* Cpu;
  TNES_PPU* Ppu;
  TNES_APU* Apu;
};
