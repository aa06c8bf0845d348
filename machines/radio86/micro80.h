#pragma once
// The Micro-80: RAM up to F7FF, the monitor at F800, a 64 x 32 character
// screen of its own (codes at E800, inverse attributes at E000), the
// keyboard 8255 on ports 4-7, and the speaker and tape recorder on port 1.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "machines/shared/micro80_glyphs.h"
#include "machines/shared/micro80_keyboard.h"
#include "machines/shared/rk_format_machine.h"

class TIntel8080;
class TIntel8255;
class TMemory;
class TSpeaker;
class TTape;

class TMicro80 : public TComputer, public TRKFormatMachine {
 public:
  static constexpr int32_t Clock = 1777778;
  static constexpr int32_t Columns = 64, Rows = 32;
  static constexpr int32_t CodesAddress = 0xE800, AttributesAddress = 0xE000;

  TMicro80();
  const char* ClassName() const override { return "TMicro80"; }

  TIntel8080* Processor() const { return Cpu; }
  TMemory* Memory() const { return Ram; }
  TIntel8255* PPI() const { return Ppi; }
  TSpeaker* Speaker() const { return Beeper; }
  TTape* Tape() const { return Cassette; }
  const TMicro80Keyboard& Keyboard() const { return Keys; }

  void Reset() override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  std::vector<std::string> ScreenText() override;
  std::optional<TTypedKey> TypedKey(char character) const override;
  // The monitor waits about three frames after a key and again after its release.
  int32_t TypingFrames() const override { return 16; }

  // TRKFormatMachine
  uint32_t RKFormats() const override { return FormatRK | FormatRSS; }
  TRKModel RKModel() const override { return TRKModel::Micro80; }
  TIntel8080& RKProcessor() override { return *Cpu; }
  TMemory& RKMemory() override { return *Ram; }
  void RKFinishStartUp() override { RunMonitorStartUp(*this, *Cpu); }
  std::string RKFileMask() const override { return "(*.rk,*.rk8)|*.rk;*.rk8"; }
  void RSSLoadMachineBlock(const std::vector<uint8_t>& block) override;

 protected:
  std::vector<TRange> RSSRam() const override { return {{0, 0x8000}, {0x8000, 0xF800 - 0x8000}}; }

 private:
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);
  uint8_t PortIn(uint8_t port);
  void PortOut(uint8_t port, uint8_t value);
  void KeyboardPortRead(TIntel8255* ppi, int32_t index);
  long double TapeTime() const;

  TIntel8080* Cpu;
  TMemory* Ram;
  TIntel8255* Ppi;
  TSpeaker* Beeper;
  TTape* Cassette;
  uint8_t* Bytes;
  TMicro80Keyboard Keys;
  TMicro80Glyphs Glyphs;
  std::set<std::string> Reported;
};
