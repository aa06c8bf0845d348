#pragma once
// The Pyldin-601: a 1 MHz 6800 on 64 KiB of RAM with a 4 KiB BIOS at
// F000h, ROM cartridge pages switched into C000h-DFFFh, a 1 MiB RAM disk
// behind a port, a text and graphics picture programmed through 6845-like
// registers at E600h, a speaker, a Covox, and two disk slots served by a
// trap on the BIOS's disk call (SWI 17h). The models differ only in
// settings and description.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "machines/pyldin/pyldin_disk_slot.h"

class TCovox;
class TMemory;
class TMotorola6800;
class TMotorola6845;
class TSpeaker;

class TPyldin601 : public TComputer {
 public:
  static constexpr int32_t Clock = 1000000;
  static constexpr int32_t FramesPerSecond = 50;
  static constexpr int32_t ColorCount = 17;
  static constexpr uint8_t Ink = 16;  // the colour of text, mono graphics and the cursor
  static constexpr uint8_t NoKey = 255;
  static constexpr int32_t RamDiskBytes = 1 << 20;
  static constexpr int32_t DiskCallTacts = 1000;
  static constexpr const char* SystemDiskName = "Pyldin601-System.img";
  // The keyboard tables, by (Ctrl, Shift, Latin): plain, Latin plain, Shift,
  // Shift-Latin, Ctrl, Ctrl+Shift.
  enum TKeyTable { PlainTable, LatinTable, ShiftTable, ShiftLatinTable, CtrlTable, CtrlShiftTable, KeyTableCount };
  using TKeyTables = std::array<std::array<uint8_t, 128>, KeyTableCount>;
  static const TKeyTables KeyTables;
  // The on-screen keyboard: a code per key; key 32 resets the machine.
  static constexpr int32_t ScreenKeyCount = 77, ScreenResetKey = 32;
  static const std::array<uint8_t, ScreenKeyCount> ScreenKeys;

  TPyldin601();
  const char* ClassName() const override { return "TPyldin601"; }

  uint8_t ReadMemory(uint16_t address);
  void WriteMemory(uint16_t address, uint8_t value);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void ScanKeyDown(uint16_t key_data) override;
  void UpdateLeds() override;
  void InitKeyHelp() override;
  void UpdatePalette() override;
  TDiskGeometry GetDiskGeometry(int64_t image_size) override;
  TDiskImages GetDiskImages() override;
  void SetDiskImages(const TDiskImages& images) override;
  // The text screen decoded through the character codes; a graphics picture
  // read back with the machine's font.
  std::vector<std::string> ScreenText() override;

  // A key code held until the end of the frame, as the keyboard delivers it.
  void PressKeyCode(uint8_t code);
  // A key of the on-screen keyboard (0..76).
  void PressScreenKey(int32_t index);
  // The disk slots (drive 0 and 1). A user's choice of "A:" or "B:" selects
  // the host drive; a document's never does.
  void InsertPyldinDisk(const std::string& name, int32_t drive);
  TPyldinDiskSlot& DiskSlot(int32_t drive) { return Disks[static_cast<size_t>(drive & 1)]; }
  // Writes back every disk that was written to.
  void FlushDisks();
  // The picture as drawn from video memory into the main surface.
  void DrawPicture();

  TMotorola6800* Processor() const { return Cpu; }
  TMotorola6845* Video() const { return Crtc; }
  TMemory* Memory() const { return Ram; }
  TMemory* RamDisk() const { return Disk; }
  TSpeaker* SpeakerDevice() const { return Beeper; }
  TCovox* CovoxDevice() const { return Dac; }

  int32_t CurrentROMPage = 0;
  std::array<uint8_t, 16> VRegs{};
  int32_t CurBlink = 0;
  int32_t Tick50 = 0;
  bool LatCyr = false;
  int32_t FloppyPause = 5;
  uint8_t KeyCode = NoKey;
  bool CapsLock = false;
  uint32_t RamDiskAddress = 0;

  // Settings.
  bool ColorMonitor = true;
  bool HardwareError = true;
  bool TrueCursor = false;
  bool GreyResetKey = false;

 protected:
  // The model's default of "HardwareError".
  explicit TPyldin601(bool hardware_error);

 private:
  void LoadRoms();
  // Points the processor's direct pages at RAM, the BIOS and the ROM page.
  void UpdatePages();
  void BuildGlyphs();
  void DiskCall(TMotorola6800& processor, bool& proceed);
  void DrawText();
  void DrawGraphics(uint8_t mode);
  void ShowDiskActivity(const char* letter);

  TMotorola6800* Cpu;
  TMotorola6845* Crtc;
  TMemory* Ram;
  TMemory* Bios;
  TMemory* Rom;
  TMemory* Disk;
  TSpeaker* Beeper;
  TCovox* Dac;
  uint8_t* RamBytes;
  const uint8_t* BiosBytes;
  const uint8_t* RomBytes;
  uint8_t* DiskBytes;
  std::array<uint8_t, 2048> Font{};
  // 256 glyphs of 8 x 8 surface pixels (0 or Ink), by glyph index.
  std::array<uint8_t, 256 * 64> Glyphs{};
  std::array<TPyldinDiskSlot, 2> Disks;
  // What each text cell shows on the surface (code, plus 256 with the
  // cursor); -1 forces a redraw. Unchanged cells are not drawn again.
  std::vector<int32_t> DrawnCells;
  TShiftState HeldShift = 0;
};

// The models: the same firmware, different settings and descriptions.
class TPyldin601Fixed : public TPyldin601 {
 public:
  TPyldin601Fixed() : TPyldin601(false) {}
  const char* ClassName() const override { return "TPyldin601Fixed"; }
};

class TPyldin601U : public TPyldin601 {
 public:
  const char* ClassName() const override { return "TPyldin601U"; }
};

class TPyldin601UFixed : public TPyldin601 {
 public:
  const char* ClassName() const override { return "TPyldin601UFixed"; }
};

// Its own picture is drawn by the common renderer.
class TPyldin601A : public TPyldin601 {
 public:
  TPyldin601A() : TPyldin601(false) {}
  const char* ClassName() const override { return "TPyldin601A"; }
};
