#pragma once
// The BK-0010: a K1801VM1 on a flat 64 KiB array (RAM 0-077777, ROM from
// 0100000), the I/O page 0177600-0177777 decoded by the machine, the screen
// drawn as the processor's tact count passes the beam, keyboard, timer,
// speaker, tape and two Covox outputs on the parallel port. The BK-0011M
// derives from it and adds paging, palettes, the AY and the floppy.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "output/glyph_recogniser.h"

class TAY8910;
class TCovox;
class TK1801VM1;
class TMemory;
class TSpeaker;
class TTape;

class TBK0010 : public TComputer {
 public:
  // The screen geometry and clock of a model.
  struct TTiming {
    int32_t Clock;
    int32_t TactsPerLine;
    int32_t FirstLine;     // scan lines before the picture
    int32_t PictureStart;  // tacts into the frame
    int32_t PictureEnd;
    int32_t LineStart;     // tact within a line where the picture starts
  };
  static constexpr TTiming BK0010Timing{3000000, 192, 24, 4608, 53760, 64};
  static constexpr uint16_t IOPage = 0177600;
  static constexpr uint16_t StopCode = 0x100;  // not a key code: the STOP key
  // The monitor's tape block (the address R1 points at) entry of the read.
  static constexpr uint16_t TapeReadEntry = 0116076;

  TBK0010();
  const char* ClassName() const override { return "TBK0010"; }

  // The processor's bus below the pages it reaches directly.
  virtual uint8_t BusReadByte(uint16_t address);
  virtual void BusWriteByte(uint16_t address, uint8_t value);
  // May replace the instruction about to be fetched (the tape trap).
  virtual bool FetchTrap(uint16_t& opcode);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void MouseMove(int32_t dx, int32_t dy) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void UpdateLeds() override;
  void InitKeyHelp() override;
  // The 64 x 24 character cells of the shown screen memory (rows of ten
  // lines), read with the monitor ROM's font: Latin and Cyrillic (KOI-7).
  std::vector<std::string> ScreenText() override;

  TK1801VM1* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TSpeaker* Speaker() const { return Beeper; }
  TTape* Tape() const { return Cassette; }
  TCovox* Covox1() const { return Dac1; }
  TCovox* Covox2() const { return Dac2; }
  TAY8910* AY() const { return Ay; }
  const TTiming& Timing() const { return Beam; }

  // A key code as the keyboard delivers it (StopCode for STOP); with
  // at_once the on-screen keyboard's immediate delivery.
  void PressCode(uint16_t code, bool at_once = false);
  void ReleaseKey();
  // Brings the timer's counter up to the processor's present.
  void UpdateTimer();
  void WriteTimerControl(uint8_t value);
  // Sets the control register as a snapshot holds it: the period follows,
  // the count starts from now.
  void SetTimerControl(uint8_t value);
  // The registers of the I/O page kept in a memory image at their
  // addresses (image points at 0177600): the keyboard, the scroll and the
  // timer. Storing reads them without side effects; loading sets them
  // directly, with no bus error and no tape or speaker effect.
  void StoreIOPage(uint8_t* image);
  void LoadIOPage(const uint8_t* image);
  // Word reads of 0177660, 0177662, 0177714, 0177716, 0177710 and 0177712
  // as a program would see them, without their side effects.
  std::array<uint16_t, 6> PeekRegisters();
  // Memory or registers changed behind the processor's back: the windows
  // and the picture follow.
  virtual void UpdatePages() { OpenPages(); }
  void PictureChanged();
  // Draws the picture up to the beam (or the frame's end).
  void DrawScreen(bool to_end_of_frame);
  // The host key's BK code, 0 for none; the Russian mode is bit 7 of the
  // byte at 043 the monitor keeps.
  uint16_t TranslateKey(uint16_t key, TShiftState shift, bool caps_lock) const;
  bool RussianMode() const;

  // Reads a program file into memory as the monitor's tape read would:
  // address and length words (then 16 name bytes when has_name_header).
  // Throws EEmulatorError when the file cannot be read.
  void LoadTapeFile(const std::string& file_name, bool has_name_header);
  // Asked by the tape trap with the name the program wants (trailing blanks
  // removed). Without a handler the machine looks in TapeFolder itself.
  std::function<void(const std::string& name)> OnTapeFileRequest;
  // Looks for the requested file in TapeFolder (as it is, without BASIC's
  // padding before the extension, or with ".bin") and loads it; false when
  // there is none or the name is not a plain file name.
  bool LoadFromTapeFolder(const std::string& name);
  std::string TapeFolder;
  std::string LastTapeRequest;

  // Machine fields (the state keys in quotes in SaveState).
  uint8_t KeyboardRegister = 0100;
  uint8_t KeyCode = 0;
  bool KeyPressed = false;
  uint8_t ScreenOffset = 0330;
  bool SmallScreen = false;
  bool FrameTimer = false;
  int32_t ScreenBank = 0x14000;
  int32_t PaletteIndex = 0;
  uint16_t TimerSetup = 0177777, TimerCount = 0177777;
  uint8_t TimerControl = 0;
  int64_t TimerTicksStart = 0;
  int32_t TimerPeriod = 12800;
  bool KeyPending = false;
  uint16_t PendingCode = 0;
  int32_t RenderedTact = 0;
  bool LightSeen = false;
  int32_t LightSeenTact = 0;
  int32_t PenX = 0, PenY = 0;
  uint16_t JoystickBits = 0, MouseBits = 0, MouseLatch = 0, PenBits = 0;
  bool MouseStrobe = false;

  // Settings.
  bool ColorMode = true;
  bool TapeTrap = true;
  bool AYEnabled = false;
  bool CovoxEnabled = false;
  bool StereoCovoxEnabled = false;
  bool JoystickEnabled = true;
  uint16_t JoystickUpBit = 1024, JoystickDownBit = 32, JoystickLeftBit = 512, JoystickRightBit = 16;
  uint16_t JoystickButton1Bit = 1, JoystickButton2Bit = 2;
  bool MouseEnabled = true;
  uint16_t MouseUpBit = 1, MouseDownBit = 4, MouseLeftBit = 8, MouseRightBit = 2;
  uint16_t MouseLeftButtonBit = 32, MouseRightButtonBit = 64;
  bool LightPistolEnabled = false;
  uint16_t LightPistolHitBit = 512, LightPistolButtonBit = 1024;
  int32_t UnitIndex = 0;
  int32_t ARAMSize = 8;
  bool VideoEffects = false;
  void SetCovoxEnabled(bool enabled);
  void SetStereoCovoxEnabled(bool enabled);
  void SetVideoEffects(bool enabled);

 protected:
  explicit TBK0010(const TTiming& timing, int32_t memory_size, int32_t color_count);
  // Where the firmware's font lies in Memory (10 bytes a glyph) and what
  // its glyphs read as.
  struct TFont {
    int32_t Offset = 0;
    int32_t FirstCode = 32;
    int32_t Count = 0;
    TGlyphTable Table;
  };
  virtual TFont Font() const;
  // The ROM images of the model, after the memory was filled at reset.
  virtual void LoadRoms();
  // Opens the RAM and ROM pages the processor reaches directly.
  virtual void OpenPages();
  // The physical offset of the screen memory.
  virtual int32_t ScreenBase() const { return 040000; }
  // Surface index of a colour pair value 1..3 and of a monochrome 1.
  virtual uint8_t ColorIndex(unsigned value) const { return static_cast<uint8_t>(value); }
  virtual uint8_t MonochromeIndex() const { return 4; }
  uint8_t ReadIOPage(uint16_t address);
  void WriteIOPage(uint16_t address, uint8_t value);
  // Seconds of emulated time, the tape's clock.
  long double TapeTime() const;
  void DeliverPendingKey();
  void SampleJoystick();
  uint8_t ReadParallelPort(bool high);
  // Stores the reset table of vectors for the model.
  virtual void StoreResetVectors();
  uint16_t StartAddress = 0100000;
  uint8_t HighSystemByte = 0200;  // what 0177717 reads
  // The tact of the frame at which a pending host key is delivered.
  int32_t KeyMoment = 0;

  TTiming Beam;
  TK1801VM1* Cpu;
  TMemory* Ram;
  TMemory* AdvancedMemory;
  TSpeaker* Beeper;
  TTape* Cassette;
  TCovox* Dac1;
  TCovox* Dac2;
  TAY8910* Ay;
  uint8_t* Bytes = nullptr;

 private:
  uint8_t ReadByteHook(uint16_t address) { return BusReadByte(address); }
  void WriteByteHook(uint16_t address, uint8_t value) { BusWriteByte(address, value); }
  bool FetchHook(uint16_t& opcode) { return FetchTrap(opcode); }
  void ResetInstruction(uint16_t opcode);
  void OfferKeyInterrupt();
  uint16_t KeyVector = 0;  // a keyboard request waiting for the level to fall
  void DrawBytes(int32_t from, int32_t to, bool check_pen);
  const std::array<uint64_t, 256>& PixelTable();
  bool SamePictureAsLast();
  // What the last whole picture was drawn from.
  struct TLastPicture {
    bool Valid = false;
    const uint8_t* Surface = nullptr;
    uint8_t Offset = 0;
    bool Small = false, ColorMode = false;
    int32_t Palette = 0, Key = 0;
    std::array<uint8_t, 040000> Video{};
  } LastPicture;
  std::array<uint64_t, 256> Pixels{};
  int32_t PixelTableKey = 0;
  bool HostAltDown = false;
  bool JoystickAbsent = false;
};
