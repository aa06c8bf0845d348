#pragma once
// A bare K1801VM1 for the BK diagnostic tests: RAM at 0-0157777, a console
// at 0177560-0177566 whose transmitter bytes are the program's output (the
// transmitter is busy for a while after each byte, as 791404 waits for its
// interrupt with WAIT), and
// a bus error (trap to 04) at every other address from 0160000 up. A run
// stops at a HALT, after a number of pass messages, at a WAIT that nothing
// can end, or when a tact limit runs out.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/machine.h"

class TK1801VM1;

class TBareVM1 : public TMachine {
 public:
  static constexpr uint16_t RamEnd = 0160000;
  static constexpr uint16_t ReceiverStatus = 0177560, ReceiverData = 0177562;
  static constexpr uint16_t TransmitterStatus = 0177564, TransmitterData = 0177566;
  static constexpr uint16_t TransmitterVector = 064;
  // A byte keeps the transmitter busy this long (9600 baud at 3 MHz).
  static constexpr int64_t TransmitTacts = 3000;

  enum class TStop { Halt, Passes, TactLimit, Waiting };
  struct TResult {
    TStop Reason = TStop::TactLimit;
    uint16_t PC = 0;     // a HALT's own address; else the next instruction's
    uint64_t Tacts = 0;  // total tacts at the stop
  };

  TBareVM1();
  const char* ClassName() const override { return "TBareVM1"; }
  void Reset() override;

  // Copies the image to the address; an image that runs past the RAM is refused (EEmulatorError).
  void Load(const std::vector<uint8_t>& image, uint16_t address);
  // Runs instruction by instruction from the current PC; max_passes 0 counts none.
  TResult Run(int max_passes, uint64_t max_tacts);

  void SaveState(TQrWriter& writer) override;  // the devices, then the RAM and the console
  void LoadState(TQrReader& reader) override;

  TK1801VM1* Processor;
  std::array<uint8_t, RamEnd> Memory{};
  std::string Console;    // every byte the program sent
  int Passes = 0;         // pass messages among them
  FILE* Echo = nullptr;   // also receives each byte when set
  bool ReceiverInterruptEnabled = false;
  bool TransmitterInterruptEnabled = false;
  // The transmitter asks once each time it becomes ready with its interrupt
  // enabled, or is enabled while ready; the request waits here while the
  // level is 4 or more.
  bool TransmitterRequest = false;
  bool TransmitterBusy = false;     // sending a byte until TransmitterReadyAt
  int64_t TransmitterReadyAt = 0;   // total tacts

  uint8_t ReadByte(uint16_t address);
  uint16_t ReadWord(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);
  void WriteWord(uint16_t address, uint16_t value);

 private:
  // The RESET instruction's bus initialisation: the console's interrupts off.
  void BusReset(uint16_t opcode);
  // Registers 0177560-0177567 by even address; false off the console.
  bool ReadRegister(uint16_t address, uint16_t& value);
  bool WriteRegister(uint16_t address, uint16_t value, bool high_byte_only);
  void Transmit(uint8_t value);
  bool TransmitterReady() const;
  // Ends a byte's transmission once its time has come.
  void UpdateTransmitter();
  // Hands a waiting request to the processor once the level is below 4.
  void OfferTransmitterInterrupt();
};

// The pass messages of the BK diagnostics: 791401, 791404.
inline constexpr std::string_view BareVM1PassMessages[] = {"\r\n\016k prohod", "\r\nK pPOXOd"};

// An octal address with a leading 0, as PDP-11 addresses are written: "0200", "0"; none past 0177777.
std::optional<uint16_t> ParseOctalAddress(std::string_view text);
const char* BareVM1StopText(TBareVM1::TStop reason);
