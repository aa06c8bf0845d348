#pragma once
// The ColecoVision console: a Z80 at 3.58 MHz with 1 KiB of RAM mirrored
// through 6000h-7FFFh, the 8 KiB BIOS at 0000h and a 32 KiB cartridge at
// 8000h; the TMS9928A video chip with its own 16 KiB, whose frame flag
// reaches the processor as a non-maskable interrupt; the SN76489 sound chip;
// and two hand controllers (keypad, stick and two fire buttons each) played
// on host keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"

class TMemory;
class TSN76489;
class TVDP;
class TZilog80;

class TColecoVision : public TComputer {
 public:
  static constexpr int32_t Clock = 3579545;
  static constexpr int32_t RamSize = 1024, RomSize = 8192, CartridgeSize = 32768;

  TColecoVision();
  const char* ClassName() const override { return "TColecoVision"; }

  // The controls of a hand controller, in the order of their settings keys.
  enum TControl {
    Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9, KeyNumber, KeyAsterisk,
    KeyLeftFire, KeyRightFire, KeyLeft, KeyRight, KeyUp, KeyDown, ControlCount
  };
  // Host virtual-key codes of one controller's controls.
  using THandKeys = std::array<uint16_t, ControlCount>;
  static const THandKeys PrimaryHandDefaults, SecondaryHandDefaults;
  static const char* const ControlKeyNames[ControlCount];
  // Hands[0] plays controller 1 ("PrimaryHand"), Hands[1] controller 2.
  std::array<THandKeys, 2> Hands{PrimaryHandDefaults, SecondaryHandDefaults};

  uint8_t ReadMemory(uint16_t address);
  void WriteMemory(uint16_t address, uint8_t value);
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);

  // Puts an image into the cartridge socket: up to 32 KiB; the rest of the
  // socket reads FFh, as an empty socket does.
  void InsertCartridge(const std::vector<uint8_t>& image);
  // A controller as the port reads it, from the host keys held now: bits
  // 8-15 the stick and left fire, bits 0-7 the keypad code and right fire
  // (set bits idle). hand 0 or 1.
  uint16_t ControllerValue(int hand) const;

  bool WritingCartEnabled = false;
  bool WritingROMEnabled = false;
  // Frames (and the frame interrupt) at 60 Hz instead of 50.
  bool NMI60Hertz() const { return Sixty; }
  void SetNMI60Hertz(bool on);
  // Set by writes to ports 80h (keypad) and C0h (joystick); not saved.
  bool JoystickMode = false;
  // The controller values of the last controller read.
  std::array<uint16_t, 2> Controllers{0xFFFF, 0xFFFF};

  TZilog80* Processor() const { return Cpu; }
  TVDP* VDP() const { return Video; }
  TSN76489* SoundChip() const { return Psg; }
  TMemory* Ram() const { return RamBlock; }
  TMemory* Rom() const { return RomBlock; }
  TMemory* Cartridge() const { return CartridgeBlock; }
  TMemory* VideoMemory() const { return VideoBlock; }

  void Reset() override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void InitKeyHelp() override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  // The character cells of the text and pattern modes, read through the
  // BIOS font: the characters the BIOS loaded into video memory.
  std::vector<std::string> ScreenText() override;

 private:
  void RaiseInterrupt();
  void LoadRom();
  // The key groups "PrimaryHand" and "SecondaryHand".
  void SaveHandKeys(TQrWriter& writer) const;
  void LoadHandKeys(TQrReader& reader);

  TMemory* RamBlock;
  TMemory* RomBlock;
  TMemory* CartridgeBlock;
  TMemory* VideoBlock;
  TZilog80* Cpu;
  TSN76489* Psg;
  TVDP* Video;
  bool Sixty = false;
};
