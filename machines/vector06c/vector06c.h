#pragma once
// The Vector-06C: an 8080 at 2 995 200 Hz whose bus stretches every machine
// cycle to four tacts, 64 KB of RAM holding four 8 KB bit planes, a 16-entry
// palette of colour bytes, a 256 KB RAM disk that can stand in for part of
// the address space or for the stack alone, two 8255s, a sound timer, two
// AY chips, a floppy controller and a battery clock. The picture is chased
// by the beam: before a change of video memory, palette, border or mode the
// frame is drawn up to the processor's tact with the old settings.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"

class TAY8910;
class TGlyphRecogniser;
class TIntel8080;
class TIntel8255;
class TKR1818VG93;
class TKR512VI1;
class TMemory;
class TSoundIntel8253;
class TSpeaker;
class TTape;

class TVector06C : public TComputer {
 public:
  static constexpr int32_t Clock = 2995200;
  static constexpr int32_t TactsPerLine = 192;
  static constexpr int32_t FrameLines = 312;
  static constexpr int32_t FramePositions = TactsPerLine * FrameLines;  // 59 904
  static constexpr int32_t FirstShownLine = 24;
  static constexpr int32_t FirstPictureLine = 40;
  static constexpr int32_t PictureLines = 256;
  static constexpr int32_t SurfaceWidth = 640, SurfaceHeight = 288;
  static constexpr int32_t RomSize = 0x8000;
  static constexpr int32_t RamDiskSize = 0x40000;
  static constexpr int32_t MaxEpromSize = 0x8000;
  // A scroll write later than this (the first 40 lines) waits for the next frame.
  static constexpr int32_t ScrollWriteLimit = FirstPictureLine * TactsPerLine;
  // Joystick and mouse bits of the printer-port devices and of ports 0E/0F.
  enum : uint8_t { PadRight = 0x01, PadLeft = 0x02, PadUp = 0x04, PadDown = 0x08, PadButton1 = 0x40, PadButton2 = 0x80 };
  // Control-panel codes of the three modifier keys.
  enum : int32_t { PanelCtrl = 26, PanelShift = 39, PanelRusLat = 51 };

  TVector06C();
  ~TVector06C() override;
  const char* ClassName() const override { return "TVector06C"; }

  void Reset() override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void ControlNotify(int a, int b) override;
  TDiskGeometry GetDiskGeometry(int64_t image_size) override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  void InitKeyHelp() override;
  // Tools may have changed memory behind the hooks: draw the next frame whole.
  void Refresh() override { PictureChanged(); }
  // The text on the screen, read from the bit planes against the font of
  // the firmware or of the program in memory (see vector06c_text.cpp).
  std::vector<std::string> ScreenText() override;

  // Processor hooks.
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);
  uint8_t PortIn(uint8_t port);
  void PortOut(uint8_t port, uint8_t value);

  // Resets the processor alone (F9, F11, F12, program loads). Its tact
  // counters run on, so the picture, sound, timer and floppy controller
  // never see time go back.
  void ResetProcessor();
  // Copies a program into RAM at the address, switches the ROM out, resets
  // the processor and starts it at `start`.
  void LoadProgram(const uint8_t* bytes, size_t size, uint16_t address, uint16_t start);

  // Port 10: the RAM disk's mapping.
  void WriteRAMDiskControl(uint8_t value);
  // Draws the frame from OldPosition to NewPosition with the old settings,
  // then the old settings take the current ones.
  void DrawUpTo();
  // Scans the host keys into KeyboardRows and the modifier flags.
  void ScanKeyboard();

  // Settings window operations. A file that does not exist clears the name.
  void SetEPROMFileName(const std::string& file_name);
  void ClearEPROMFile();
  void SetEDDFileName(const std::string& file_name);
  void ClearEDDFile();

  // BASIC 2.5's font when BASIC is in memory; without glyphs otherwise.
  TGlyphRecogniser ScreenFont() const;

  TIntel8080* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TMemory* ROM() const { return Rom; }
  TMemory* RAMDisk() const { return Disk; }
  TMemory* EPROM() const { return Eprom; }
  TSpeaker* Speaker() const { return Beeper; }
  TAY8910* AY() const { return Ay; }
  TAY8910* RSound() const { return SecondAy; }
  TKR1818VG93* FDC() const { return Fdc; }
  TSoundIntel8253* SoundPIT() const { return Timer; }
  TKR512VI1* Clock512() const { return Rtc; }
  TTape* Tape() const { return Cassette; }
  TIntel8255* PPI1() const { return Ppi1; }
  TIntel8255* PPI2() const { return Ppi2; }

  bool ROMActive = true;
  uint8_t RAMDiskBlockAsRAM = 0;
  uint8_t RAMDiskBlockAsStack = 0;
  bool RAMDiskAsRAMEnabled = false;
  bool RAMDiskAsStackEnabled = false;
  uint8_t RAMDiskAsRAMBlock = 0;

  bool Mouse_Enabled = false;
  bool Mouse_Left = false, Mouse_Right = false, Mouse_Up = false, Mouse_Down = false;
  bool Mouse_Button1 = false, Mouse_Button2 = false;
  bool FirstJoystick_P_Enabled = true;
  bool FirstJoystick_P_Left = false, FirstJoystick_P_Right = false, FirstJoystick_P_Up = false;
  bool FirstJoystick_P_Down = false, FirstJoystick_P_Button1 = false, FirstJoystick_P_Button2 = false;
  bool SecondJoystick_P_Enabled = true;
  bool SecondJoystick_P_Left = false, SecondJoystick_P_Right = false, SecondJoystick_P_Up = false;
  bool SecondJoystick_P_Down = false, SecondJoystick_P_Button1 = false, SecondJoystick_P_Button2 = false;
  bool Joystick_USPID_Enabled = true;
  bool Joystick_USPID_Left = false, Joystick_USPID_Right = false, Joystick_USPID_Up = false;
  bool Joystick_USPID_Down = false, Joystick_USPID_Button = false;

  bool Video_MemoryChange = true, Video_ModeChange = true, Video_PaletteChange = true;
  bool RSoundEnabled = true;
  bool EPROMEnabled = true;
  bool EDDEnabled = true;  // stored only
  const std::string& EPROMFileName() const { return EpromFile; }
  const std::string& EDDFileName() const { return EddFile; }

  bool RusLatIndicator = false;
  bool Key_SS_Pressed = false, Key_US_Pressed = false, Key_RusLat_Pressed = false;
  // Bit 0 = key down, per scan line; the pending control-panel key apart.
  std::array<uint8_t, 8> KeyboardRows{};
  int32_t PendingPanelKey = 0;
  std::array<uint8_t, 16> ColorsIndexes{};
  int32_t Border = 0;
  bool Mode512 = false;
  uint8_t OffsetY = 255;
  int32_t NewPosition = 0;
  int32_t OldPosition = 0, OldBorder = 0;
  bool OldMode512 = false;
  std::array<uint8_t, 16> OldColors{};

 private:
  void PPI1Read(TIntel8255* ppi, int32_t index);
  void PPI1Write(TIntel8255* ppi, int32_t index);
  void PPI2Read(TIntel8255* ppi, int32_t index);
  void PPI2Write(TIntel8255* ppi, int32_t index);
  void WritePalette(uint8_t value);
  uint8_t ReadPadPort(uint8_t port) const;
  uint8_t PrinterPortB() const;
  void SampleHostJoystick();
  void SetLeds();
  void LoadMonitor();
  void ReadEDDFile();
  // Recomputes the fast-path view of the memory map from the fields above.
  void UpdateMemoryMap();
  // Installs the memory hooks where the compiler can see them whole.
  void BindMemoryHooks();
  void RowChanged(uint8_t row) {
    DirtyRows[row >> 6] |= uint64_t{1} << (row & 63);
    DirtyRowsNext[row >> 6] |= uint64_t{1} << (row & 63);
  }
  // Something the picture shows changed: the surface no longer holds it.
  void PictureChanged() {
    PictureValid = false;
    FrameChanged = true;
  }
  // A video setting changed; before the first shown line it matters only
  // if the frame starts its picture with other settings than the last one.
  void SettingsChanged();
  int64_t FloppyTime();
  long double TapeTime() const;
  void TouchFloppy();
  // One line of the frame from tact t0 to t1 (multiples of 4) with the old settings.
  void DrawLine(int32_t line, int32_t t0, int32_t t1);
  bool LineDirty(int32_t line) const;

  TIntel8080* Cpu;
  TMemory* Ram;
  TMemory* Rom;
  TMemory* Disk;
  TMemory* Eprom;
  TSpeaker* Beeper;
  TAY8910* Ay;
  TKR1818VG93* Fdc;
  TSoundIntel8253* Timer;
  TKR512VI1* Rtc;
  TAY8910* SecondAy;
  TTape* Cassette;
  TIntel8255* Ppi1;
  TIntel8255* Ppi2;

  std::string EpromFile, EddFile;

  // The memory map as the hooks use it: addresses below RomEnd read the
  // ROM; addresses whose distance from WindowStart is below WindowSize go
  // to the RAM disk at WindowBase; stack accesses go to StackBase when
  // StackToDisk is set.
  uint8_t* RamBytes = nullptr;
  uint8_t* RomBytes = nullptr;
  uint8_t* DiskBytes = nullptr;
  uint32_t RomEnd = RomSize;
  uint32_t WindowStart = 0, WindowSize = 0;
  int32_t WindowBase = 0, StackBase = 0;
  bool StackToDisk = false;
  bool EddAccessed = false, FddAccessed = false;
  // The controller's clock within a frame: the nanoseconds of GlobalTacts
  // (for the clock FloppyClock), split so that one division by the clock
  // gives the time of any tact of the frame exactly.
  int64_t FloppyGlobal = -1;
  int32_t FloppyClock = 0;
  int64_t FloppyBaseNs = 0, FloppyRemainder = 0;
  // The surface already shows what drawing from OldPosition to the frame's
  // end would draw, but for the RAM rows marked in DirtyRows: the last frame
  // ran with one set of video settings and none has changed since. Only the
  // lines of those rows are then drawn, until a setting changes.
  bool PictureValid = false;
  // RAM rows (the low byte of a video address) written in this frame, to be
  // drawn again now and in the next frame (its line may have been passed).
  std::array<uint64_t, 4> DirtyRows{}, DirtyRowsNext{};
  bool FrameChanged = true;
  int32_t UnchangedFrames = 0;
  // The settings the shown part of the frame started with, and whether the
  // drawing has reached the first shown line.
  struct TShownSettings {
    int32_t Border = -1;
    bool Mode512 = false;
    uint8_t OffsetY = 0;
    std::array<uint8_t, 16> Colors{};
    bool operator==(const TShownSettings&) const = default;
  };
  TShownSettings ShownStart;
  bool ShownStarted = false;
};
