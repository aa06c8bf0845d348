#pragma once
// The Commodore 64: a 6510 on 64 KiB of RAM with the BASIC, character and
// KERNAL ROMs banked in by the processor port (the RAM bytes at 0000h and
// 0001h), two interface adapters for the keyboard, timers and interrupts,
// and a text-mode video chip drawing whole raster lines. No sound chip: its
// addresses read 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "computer/computer.h"

class TCIA1;
class TCIA2;
class TMemory;
class TMOS6510;
class TVIC;

class TCommodore64 : public TComputer {
 public:
  static constexpr int32_t Clock = 985000;
  static constexpr int32_t FramesPerSecond = 60;
  // Zero-page pointers of BASIC: start of the program text, then the ends of
  // the program, of the variables and of the arrays.
  static constexpr uint16_t TextStart = 0x2B, VariablesStart = 0x2D, ArraysStart = 0x2F, ArraysEnd = 0x31;
  // The KERNAL's keyboard queue and the number of keys in it.
  static constexpr uint16_t KeyQueue = 0x0277, KeyQueueLength = 0xC6;
  static constexpr int32_t KeyQueueSize = 10;

  TCommodore64();
  const char* ClassName() const override { return "TCommodore64"; }

  uint8_t ReadMemory(uint16_t address);
  void WriteMemory(uint16_t address, uint8_t value);

  void Reset() override;
  // The devices' states; the memory map and the video bank follow them.
  void LoadState(TQrReader& reader) override;
  int32_t RunFrame(int32_t tacts) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void InitKeyHelp() override;
  // The 25 rows of the video matrix as text: screen codes in the order of
  // the character ROM (upper case and graphics, or the lower-case set when
  // the video chip reads that half); reversed cells read as their character.
  std::vector<std::string> ScreenText() override;

  TMOS6510* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TVIC* VIC() const { return Vic; }
  TCIA1* CIA1() const { return Cia1; }
  TCIA2* CIA2() const { return Cia2; }

  // What the processor port shows now.
  bool KernalVisible() const { return Kernal; }
  bool BasicVisible() const { return Basic; }
  bool CharactersSelectable() const { return Characters; }
  bool IOVisible() const { return IO; }
  // Recomputes the bank flags and the read map from the bytes at 0 and 1.
  void UpdateBanks();

  // Queues text (PETSCII) for the KERNAL's editor to read as if typed; at
  // most the queue's ten characters. False when it does not fit.
  bool QueueKeys(const std::string& petscii);

  std::array<uint8_t, 8192> BasicRom{};
  std::array<uint8_t, 4096> CharRom{};
  std::array<uint8_t, 8192> KernalRom{};

 private:
  void LoadRoms();
  uint8_t ReadIO(uint16_t address);
  void WriteIO(uint16_t address, uint8_t value);
  void PressHostKey(uint16_t key, TShiftState shift);

  TMOS6510* Cpu;
  TMemory* Ram;
  TVIC* Vic;
  TCIA1* Cia1;
  TCIA2* Cia2;
  uint8_t* RamBytes;
  bool Kernal = true;
  bool Basic = true;
  bool Characters = true;
  bool IO = true;
  // What each 4 KiB of the address space reads from; null: the I/O area.
  std::array<const uint8_t*, 16> ReadMap{};
};
