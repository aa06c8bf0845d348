#pragma once
// The 8259 programmable interrupt controller as far as the machines use it:
// the initialisation words, the mask, the stored operation words, the
// status reads, requests, and the acceptance of level 0, which calls the
// processor at the vector the initialisation words give (the machine binds
// OnCallAddress to its processor's CallAddress). A pending request on any
// level is served as level 0 (no machine requests another); there is no
// priority resolution and no end of interrupt.
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/device.h"

class TIntel8259 : public TDevice {
 public:
  // Initialisation steps.
  enum : int32_t { Ready = 0, ExpectICW2 = 1, ExpectICW3 = 2, ExpectICW4 = 3 };

  TIntel8259(TMachine* machine, std::string name);

  // Address line A0 = 0.
  void WriteCommand(uint8_t value);
  uint8_t ReadStatus() const;
  // A0 = 1.
  void WriteData(uint8_t value);
  uint8_t ReadData() const { return IMR; }

  // Records a request on level 0..7 unless the level is masked.
  void Request(int32_t level);
  // Offers a pending request to the processor, whose interrupt flag the
  // machine passes; called after each slice of execution.
  void Service(bool interrupts_enabled);
  // The call address of level 0: ICW2 is the high byte; the low byte takes
  // bits 7..5 of ICW1 with a call interval of 4 (ICW1 bit 2 set), bits 7..6
  // with an interval of 8.
  uint16_t Vector() const;

  int32_t State() const { return Step; }

  // Installed by the machine: the processor's CallAddress.
  TCallback<void(uint16_t address)> OnCallAddress;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  uint8_t IRR = 0, IMR = 0, ISR = 0;
  uint8_t IC1 = 0, IC2 = 0, IC3 = 0, IC4 = 0;
  uint8_t OC1 = 0, OC2 = 0, OC3 = 2;

 private:
  int32_t Step = Ready;
};
