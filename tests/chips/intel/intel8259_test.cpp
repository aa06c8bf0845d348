/*
 * Tests for the interrupt controller wired to an 8080. Each fixture binds the controller's
 * OnCallAddress to the processor's CallAddress, so a serviced request shows up as a call: the
 * processor's PC becomes the vector and its SP drops by two. The tests cover the order of the
 * initialisation words, and OCW1 to OCW3 with the status reads. They also cover how masking
 * filters requests, how ICW1 and ICW2 form the vector, and which in-service levels block a new
 * service. Last come the save and load round trip and the clamping of a damaged state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cpu/i8080/intel8080.h"
#include "tests/chips/intel/intel_chips_machine.h"

namespace {

// The controller wired to an 8080 as a machine wires it.
struct TPicFixture {
  TIntelChipsMachine Machine;
  TIntel8259& Pic = *Machine.Pic;
  TIntel8080* Cpu = new TIntel8080(&Machine, "Processor");  // owned by the machine
  TPicFixture() {
    Cpu->Reset();
    // PC 0x1234 is a marker: after Service, PC either holds the vector (a call was made) or still
    // reads 0x1234 (nothing was serviced).
    Cpu->PC = 0x1234;
    // SP 0x8000 gives a fixed start, so a call's pushed return address shows as SP 0x7FFE.
    Cpu->SP = 0x8000;
    // Service reaches the processor only through this binding, so every call-related expectation
    // below depends on it.
    Pic.OnCallAddress.Bind<&TIntel8080::CallAddress>(Cpu);
  }
  void Initialise(uint8_t icw1, std::vector<uint8_t> data) {
    Pic.WriteCommand(icw1);
    for (uint8_t d : data) Pic.WriteData(d);
  }
};

}  // namespace

TEST(Intel8259, InitialisationSequences) {
  struct TCase {
    uint8_t IC1;
    // ICW3 is expected only when ICW1 bit 1 is clear (cascaded), and ICW4 only when ICW1 bit 0 is
    // set: 0x12 needs ICW2 alone, while 0x11 needs ICW2, ICW3 and ICW4.
    std::vector<uint8_t> Data;  // the initialisation words, then one mask byte
    uint8_t IC3, IC4;
  };
  const TCase cases[] = {
      {0x12, {0xDF, 0xFE}, 0x00, 0x00},              // single, no ICW4
      {0x13, {0xDF, 0x01, 0xFE}, 0x00, 0x01},        // single, with ICW4
      {0x10, {0xDF, 0x04, 0xFE}, 0x04, 0x00},        // cascaded: ICW3, no ICW4
      {0x11, {0xDF, 0x04, 0x01, 0xFE}, 0x04, 0x01},  // cascaded with ICW4
  };
  for (const TCase& c : cases) {
    TPicFixture f;
    f.Pic.WriteCommand(c.IC1);
    EXPECT_EQ(f.Pic.State(), TIntel8259::ExpectICW2);
    // All bytes but the last finish the initialisation; IMR must still be 0 at that point, so none
    // of them was taken as a mask.
    for (size_t i = 0; i + 1 < c.Data.size(); ++i) f.Pic.WriteData(c.Data[i]);
    EXPECT_EQ(f.Pic.State(), TIntel8259::Ready) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Pic.IMR, 0) << "IC1 " << int(c.IC1);
    // Once the state is Ready, a data write is OCW1 and sets both IMR and OC1; ReadData returns
    // the mask.
    f.Pic.WriteData(c.Data.back());
    EXPECT_EQ(f.Pic.IC1, c.IC1);
    EXPECT_EQ(f.Pic.IC2, 0xDF) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Pic.IC3, c.IC3) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Pic.IC4, c.IC4) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Pic.IMR, 0xFE) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Pic.OC1, 0xFE);
    EXPECT_EQ(f.Pic.ReadData(), 0xFE);
  }
}

TEST(Intel8259, OperationWordsAndStatusReads) {
  TPicFixture f;
  f.Pic.IRR = 0x21;
  f.Pic.ISR = 0x01;
  EXPECT_EQ(f.Pic.ReadStatus(), 0x21) << "after reset the status read returns IRR";
  f.Pic.WriteCommand(0x0B);  // OCW3: read ISR
  EXPECT_EQ(f.Pic.OC3, 0x0B);
  EXPECT_EQ(f.Pic.ReadStatus(), 0x01);
  f.Pic.WriteCommand(0x08);  // OCW3 without a register
  // An OCW3 that selects neither IRR nor ISR makes the status read return 0xFF.
  EXPECT_EQ(f.Pic.ReadStatus(), 0xFF);
  f.Pic.WriteCommand(0x20);  // OCW2, end of interrupt: stored only
  EXPECT_EQ(f.Pic.OC2, 0x20);
  EXPECT_EQ(f.Pic.ISR, 0x01);
  EXPECT_EQ(f.Pic.State(), TIntel8259::Ready);
}

TEST(Intel8259, MaskedRequestsAreNotRecorded) {
  TPicFixture f;
  f.Pic.WriteData(0xFE);
  f.Pic.Request(0);
  EXPECT_EQ(f.Pic.IRR, 0x01);
  f.Pic.IRR = 0;
  f.Pic.WriteData(0x01);
  f.Pic.Request(0);
  f.Pic.Request(3);
  EXPECT_EQ(f.Pic.IRR, 0x08);
}

// Call interval 4 (ICW1 bit 2 set) takes bits 7..5 of ICW1, interval 8 bits 7..6.
TEST(Intel8259, VectorForms) {
  struct TCase {
    uint8_t IC1, IC2;
    uint16_t Vector;
  };
  // Worked: 0x36 has bit 2 set, so bits 7..5 (001) give 0x20 and the vector is 0xDF20. 0x72 has
  // bit 2 clear, so bits 7..6 (01) give 0x40 and the vector is 0x0040.
  const TCase cases[] = {
      {0x36, 0xDF, 0xDF20}, {0x32, 0xDF, 0xDF00}, {0x16, 0xDF, 0xDF00},
      {0xF6, 0x12, 0x12E0}, {0xF2, 0x12, 0x12C0}, {0x72, 0x00, 0x0040},
  };
  for (const TCase& c : cases) {
    TPicFixture f;
    f.Initialise(c.IC1, {c.IC2, 0x00});
    EXPECT_EQ(f.Pic.Vector(), c.Vector) << "IC1 " << int(c.IC1);
    f.Pic.Request(0);
    f.Cpu->InterruptFlag = true;
    f.Pic.Service(f.Cpu->InterruptFlag);
    EXPECT_EQ(f.Cpu->PC, c.Vector) << "IC1 " << int(c.IC1);
    EXPECT_EQ(f.Cpu->SP, 0x7FFE) << "a call pushes the return address";
  }
}

TEST(Intel8259, ServiceAcceptsLevelZero) {
  TPicFixture f;
  f.Initialise(0x16, {0xDF, 0x00});
  f.Pic.Request(0);
  f.Cpu->InterruptFlag = false;
  f.Pic.Service(f.Cpu->InterruptFlag);
  EXPECT_EQ(f.Cpu->PC, 0x1234) << "interrupts disabled: nothing happens";
  EXPECT_EQ(f.Pic.IRR, 0x01) << "the request stays pending";
  f.Cpu->InterruptFlag = true;
  f.Pic.Service(f.Cpu->InterruptFlag);
  EXPECT_EQ(f.Cpu->PC, 0xDF00);
  EXPECT_EQ(f.Pic.IRR, 0x00);
  EXPECT_EQ(f.Pic.ISR, 0x01);
  f.Cpu->PC = 0x1234;
  f.Pic.Service(true);
  EXPECT_EQ(f.Cpu->PC, 0x1234) << "nothing pending";
  f.Pic.Request(0);
  f.Pic.Service(true);
  EXPECT_EQ(f.Cpu->PC, 0xDF00) << "level 0 in service does not block level 0";

  f.Cpu->PC = 0x1234;
  // Bits 0 and 3 are in service. Level 0 alone did not block above, so here the block comes from
  // level 3.
  f.Pic.ISR = 0x09;  // level 3 in service blocks
  f.Pic.Request(0);
  f.Pic.Service(true);
  EXPECT_EQ(f.Cpu->PC, 0x1234);
  f.Pic.WriteData(0x08);  // unless it is masked
  f.Pic.Service(true);
  EXPECT_EQ(f.Cpu->PC, 0xDF00);
}

TEST(Intel8259, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TPicFixture f;
    f.Pic.WriteCommand(0x13);
    f.Pic.WriteData(0xDF);  // ICW4 still expected
    f.Pic.IRR = 0x05;
    f.Pic.ISR = 0x01;
    f.Pic.IMR = 0x80;
    // OCW3 0x0B selects ISR for status reads. It is saved in OC3, so the reloaded controller also
    // reads ISR (0x01).
    f.Pic.WriteCommand(0x0B);
    f.Pic.WriteCommand(0x20);
    TPicFixture fresh;
    LoadDevice(fresh.Pic, SaveDevice(f.Pic, binary));
    EXPECT_EQ(SaveDevice(fresh.Pic, binary), SaveDevice(f.Pic, binary));
    EXPECT_EQ(fresh.Pic.State(), TIntel8259::ExpectICW4);
    EXPECT_EQ(fresh.Pic.ReadStatus(), 0x01);
    fresh.Pic.WriteData(0x02);
    EXPECT_EQ(fresh.Pic.IC4, 0x02);
    // IRR 0x05 has level 0 pending, IMR 0x80 does not mask it, and level 0 in service does not
    // block it. ICW1 0x13 uses interval 8 with bits 7..6 at 00, so the call goes to 0xDF00.
    fresh.Pic.Service(true);
    EXPECT_EQ(fresh.Cpu->PC, 0xDF00);
  }
  TPicFixture f;
  EXPECT_EQ(SavedKeys(f.Pic), (std::vector<std::string>{"State", "IRR", "IMR", "ISR", "IC1", "IC2", "IC3", "IC4",
                                                         "OC1", "OC2", "OC3"}));
  // An out-of-range State from a text load must still come back as one of the four states, 0..3.
  LoadDeviceText(f.Pic, "State = 1234567\r\n");
  EXPECT_GE(f.Pic.State(), 0);
  EXPECT_LE(f.Pic.State(), 3);
}
