#pragma once
// The Agat-7: a 6502 at 1 MHz on 128 KiB of RAM seen through eight 8 KiB
// segment registers, a 2 KiB monitor ROM at F800h that a language-card
// switch can replace by RAM, a window at D000h-DFFFh onto either half of
// segment 6's page, the I/O page at C000h-CFFFh, six screen modes chosen by
// accesses to C700h-C7FFh, a one-bit speaker, a tape, a keyboard with a
// Latin and a Russian register, and the floppy controller of the 840 KiB
// drives.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory_pager.h"
#include "computer/computer.h"

class TAgatFloppy;
class TEmSurface;
class TGlyphRecogniser;
class TMemory;
class TMOS6502;
class TSpeaker;
class TTape;

class TAgat7 : public TComputer {
 public:
  static constexpr int32_t Clock = 1000000;
  static constexpr int32_t RamBytes = 0x20000;
  static constexpr int32_t RomBytes = 2048;
  static constexpr int32_t FontBytes = 2048;
  static constexpr int32_t SegmentBytes = 0x2000;
  static constexpr int32_t SegmentCount = 8;
  static constexpr int32_t SlicesPerFrame = 13;
  static constexpr int32_t ScreenWidth = 256, ScreenHeight = 256, WideScreenWidth = 512;
  // Screen modes: 0 monochrome 256 x 256, 1 and 4 the 32-column text, 2 four
  // colours 256 x 256, 3 sixteen colours 128 x 128, 5 the 64-column text.
  enum : int32_t { MonochromeMode = 0, TextMode = 1, FourColourMode = 2, SixteenColourMode = 3, ColourTextMode = 4,
                   WideTextMode = 5, ModeCount = 6 };
  // Frames between two changes of the blink phase.
  static constexpr int32_t BlinkFrames = 25;

  TAgat7();
  ~TAgat7() override;
  const char* ClassName() const override { return "TAgat7"; }

  // The processor's bus; also used for the reset vector and the F9 jump.
  uint8_t BusRead(uint16_t address);
  void BusWrite(uint16_t address, uint8_t value);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override {}
  void EndFrame() override;
  void InitKeyHelp() override;
  TDiskImages GetDiskImages() override;
  void SetDiskImages(const TDiskImages& images) override;
  // Text modes read their video memory through the character codes of the
  // machine's font; the graphics modes are read against the font's glyphs.
  std::vector<std::string> ScreenText() override;
  // Draws the picture of the current mode; called at the end of each frame.
  virtual void DrawScreen();

  // The Agat code of a host key (0 for none): keys are virtual-key codes,
  // caps the host's Caps Lock.
  static uint8_t TranslateKey(uint16_t key, bool shift, bool russian, bool caps);

  TMOS6502* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TMemory* MonitorRom() const { return Rom; }
  TSpeaker* Speaker() const { return Beeper; }
  TTape* Tape() const { return Cassette; }
  TAgatFloppy* Floppy() const { return Controller; }
  const std::array<uint8_t, FontBytes>& Font() const { return FontData; }

  int32_t Segment(int32_t index) const { return Segments[static_cast<size_t>(index & 7)]; }
  bool FirstHalf() const { return UpperWindow; }
  bool ROMEnabled() const { return RomReads; }
  bool ReadEnabled() const { return RamReads; }
  bool WriteEnabled() const { return RamWrites; }
  int32_t VideoPage() const { return Page; }
  int32_t VideoMode() const { return Mode; }
  // The bytes of video memory the mode shows from VideoPage on.
  static int32_t ScreenBytes(int32_t mode);

  uint8_t Key = 0;  // the last key's code, bit 7 set while it waits
  bool RUSLed = false;
  bool TimedInterruptEnabled = false;
  int32_t TextBlinkCount = 0;
  bool TextBlink = false;
  bool AppleMode = false;  // kept in the state; nothing reads it

 protected:
  // What a text cell of each character code reads as (UTF-8).
  using TCharacterTable = std::array<const char*, 256>;
  // The Agat-7's set: KOI-7 with Cyrillic capitals at 60h-7Fh, the same
  // 128 characters again from 80h on.
  static const TCharacterTable Agat7Characters;
  const TCharacterTable* Characters = &Agat7Characters;

 private:
  uint8_t ReadHigh(uint16_t address);
  void WriteHigh(uint16_t address, uint8_t value);
  // The I/O page, n = address AND 0FFFh. The common part serves reads and
  // writes alike and says whether it took the access.
  bool CommonIO(int32_t n);
  uint8_t ReadIO(int32_t n);
  void WriteIO(int32_t n, uint8_t value);
  void SelectScreen(uint8_t v);
  void LanguageCard(int32_t l);
  uint8_t LanguageCardStatus() const;
  void SetSegment(int32_t index, int32_t page);
  void UpdateWindow();
  void AdvanceFloppy();
  void UpdateIndicators();
  void BuildGlyphs();
  void DrawMonochrome(const uint8_t* video, const uint8_t* before);
  void DrawFourColours(const uint8_t* video, const uint8_t* before);
  void DrawSixteenColours(const uint8_t* video, const uint8_t* before);
  void DrawColourText(const uint8_t* video);
  void DrawWideText(const uint8_t* video);
  std::vector<std::string> ReadDrawnText(const uint8_t* video);

  TMOS6502* Cpu;
  TMemory* Ram;
  TMemory* Rom;
  TSpeaker* Beeper;
  TTape* Cassette;
  TAgatFloppy* Controller;
  uint8_t* RamData;
  TMemoryPager<13> Pager;  // the eight segments
  TEmSurface* Glyphs;
  std::array<uint8_t, FontBytes> FontData{};
  // Reads the graphics modes' cells against the font; made when first needed.
  std::unique_ptr<TGlyphRecogniser> Reader, NarrowReader;

  std::array<int32_t, SegmentCount> Segments{};
  bool UpperWindow = true;
  bool RomReads = true;
  bool RamReads = true;
  bool RamWrites = true;
  int32_t Page = 0;
  int32_t Mode = 0;
  int32_t WindowBase = 0;  // RAM offset of the D000h window
  int32_t NextSlice = 0;   // the slice of the frame whose IRQ comes next

  // What the picture last showed, so that an unchanged screen is not drawn again.
  std::vector<uint8_t> Shown;
  int32_t ShownMode = -1, ShownPage = -1;
  bool ShownBlink = false;
};
