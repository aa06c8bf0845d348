/*
 * Keeps the interrupt controller's registers and a reduced acceptance path. WriteCommand sorts
 * bytes at the command address by bits 4..3, and an ICW1 restarts the Step sequence. WriteData
 * follows that sequence through ICW2 to ICW4; after it, data bytes become the mask. Request
 * latches unmasked levels into IRR. The machine runs Service after each slice, which turns a
 * pending request into a call of OnCallAddress at Vector.
 */
#include "chips/intel/intel8259.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TIntel8259::TIntel8259(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TIntel8259::WriteCommand(uint8_t value) {
  switch ((value >> 3) & 3) {
    case 0:  // OCW2: stored only, nothing is ended
      OC2 = value;
      break;
    case 1:  // OCW3: selects the register the status read returns
      OC3 = value;
      break;
    default:  // ICW1 starts the initialisation
      IC1 = value;
      Step = ExpectICW2;
      break;
  }
}

void TIntel8259::WriteData(uint8_t value) {
  const bool single = IC1 & 0x02;
  const bool needs_icw4 = IC1 & 0x01;
  switch (Step) {
    case ExpectICW2:
      IC2 = value;
      // Single mode (ICW1 bit 1) skips ICW3, and ICW1 bit 0 clear skips ICW4. For example, ICW1 =
      // 12h finishes right after ICW2.
      Step = !single ? ExpectICW3 : needs_icw4 ? ExpectICW4 : Ready;
      break;
    case ExpectICW3:
      IC3 = value;
      Step = needs_icw4 ? ExpectICW4 : Ready;
      break;
    case ExpectICW4:
      IC4 = value;
      Step = Ready;
      break;
    default:  // OCW1: the mask
      OC1 = IMR = value;
      break;
  }
}

uint8_t TIntel8259::ReadStatus() const {
  switch (OC3 & 3) {
    case 2:
      return IRR;
    case 3:
      return ISR;
    default:
      return 0xFF;
  }
}

void TIntel8259::Request(int32_t level) {
  const uint8_t bit = static_cast<uint8_t>(1 << (level & 7));
  // A masked level is dropped here, not held until it is unmasked.
  if (!(IMR & bit)) IRR |= bit;
}

uint16_t TIntel8259::Vector() const {
  // Example: ICW1 = F6h (interval 4) with ICW2 = 3Fh gives 3FE0h. With bit 2 clear, ICW1 = F2h
  // gives 3FC0h.
  const uint8_t low = (IC1 & 0x04) ? IC1 & 0xE0 : IC1 & 0xC0;
  return static_cast<uint16_t>(IC2 << 8 | low);
}

void TIntel8259::Service(bool interrupts_enabled) {
  // IRR is tested against the current mask, which may have changed since the request was latched.
  if (!interrupts_enabled || !(IRR & ~IMR)) return;
  // Level 0 is never ended, so only another level in service blocks it.
  if (ISR & ~IMR & 0xFE) return;
  ISR |= 0x01;
  IRR &= 0xFE;
  OnCallAddress(Vector());
}

void TIntel8259::Reset() {
  TDevice::Reset();
  Step = Ready;
  IRR = IMR = ISR = 0;
  IC1 = IC2 = IC3 = IC4 = 0;
  OC1 = OC2 = 0;
  OC3 = 2;  // status reads return IRR
}

void TIntel8259::SaveState(TQrWriter& writer) {
  writer.WriteInteger("State", Step);
  writer.WriteByte("IRR", IRR);
  writer.WriteByte("IMR", IMR);
  writer.WriteByte("ISR", ISR);
  writer.WriteByte("IC1", IC1);
  writer.WriteByte("IC2", IC2);
  writer.WriteByte("IC3", IC3);
  writer.WriteByte("IC4", IC4);
  writer.WriteByte("OC1", OC1);
  writer.WriteByte("OC2", OC2);
  writer.WriteByte("OC3", OC3);
}

void TIntel8259::LoadState(TQrReader& reader) {
  // Masked to 0..3 so that Step stays one of the four steps WriteData switches on.
  Step = reader.ReadInteger("State", Step) & 3;
  IRR = reader.ReadByte("IRR", IRR);
  IMR = reader.ReadByte("IMR", IMR);
  ISR = reader.ReadByte("ISR", ISR);
  IC1 = reader.ReadByte("IC1", IC1);
  IC2 = reader.ReadByte("IC2", IC2);
  IC3 = reader.ReadByte("IC3", IC3);
  IC4 = reader.ReadByte("IC4", IC4);
  OC1 = reader.ReadByte("OC1", OC1);
  OC2 = reader.ReadByte("OC2", OC2);
  OC3 = reader.ReadByte("OC3", OC3);
}
