/*
 * Checks that a whole machine's state survives a save and a load in both text and binary form.
 * Busy drives every chip through its own register interface into a non-reset state. SaveMachine
 * writes the machine with no Device group wrapper, and LoadMachine picks its reader from the
 * stream header. The test then compares the re-saved document with the original and probes a few
 * values that only a restored chip would produce.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/chips/intel/intel_chips_machine.h"

namespace {

// Every chip away from its reset state, as a running machine leaves them.
void Busy(TIntelChipsMachine& m) {
  m.Ppi->WriteControl(0x81);
  // Control 0x81 sets a mode, then 0x0B, with bit 7 clear, sets bit 5 of port C.
  m.Ppi->WritePort(0, 0x3C);
  m.Ppi->WriteControl(0x0B);
  m.Dma->WriteRegister(8, 0x80);
  // The low byte and then the high byte go into register 4, which the test later reads back as
  // Start2() == 0x76D0.
  m.Dma->WriteRegister(4, 0xD0);
  m.Dma->WriteRegister(4, 0x76);
  m.Dma->WriteRegister(5, 0x23);
  m.Dma->WriteRegister(8, 0xA4);
  m.Crt->WriteCommand(0x00);
  // The test expects a screen width of 78 from these, one more than the first parameter 4Dh (77).
  for (uint8_t p : {0x4D, 0x1D, 0x99, 0x93}) m.Crt->WriteParameter(p);
  m.Crt->WriteCommand(0x80);
  // The load cursor command gets only one of its parameters here, so it is still pending when
  // saved; the test supplies the second after loading.
  m.Crt->WriteParameter(0x07);
  m.Pit->WriteControl(0x34);
  m.Pit->WriteCounter(0, 0x10);
  // This loads 0x2710 (10 000) into counter 0, using control 0x34: counter 0, low byte then high
  // byte, mode 2.
  m.Pit->WriteCounter(0, 0x27);
  m.Pit->AdvanceTo(5000, TIntelChipsMachine::Clock);
  // Control 0x00 latches counter 0, so the latch, too, is part of the saved state.
  m.Pit->WriteControl(0x00);
  m.SoundPit->WriteControl(0xB6);
  m.SoundPit->WriteCounter(2, 0xC1);
  // 0x11C1 is 4545, the same roughly 440 Hz square wave that the sound tests use on counter 2.
  m.SoundPit->WriteCounter(2, 0x11);
  m.SoundPit->SoundFinishFrame(1, 50);
  m.Pic->WriteCommand(0x16);
  m.Pic->WriteData(0xDF);
  m.Pic->WriteData(0xFE);
  m.Pic->Request(0);
  // With host time off, the value written to cell 33 stays put and can be compared after loading.
  m.Clock512->SystemTime = false;
  m.Clock512->WriteAddress(33);
  m.Clock512->WriteData(0x99);
}

std::string SaveMachine(TIntelChipsMachine& m, bool binary) {
  TMemoryStream stream;
  {
    // The writer lives in its own scope, so it is destroyed before the stream's text is read.
    std::unique_ptr<TQrWriter> writer;
    if (binary)
      writer = std::make_unique<TQrBinaryWriter>(&stream);
    else
      writer = std::make_unique<TQrTextWriter>(&stream);
    m.SaveState(*writer);
  }
  return stream.Text();
}

void LoadMachine(TIntelChipsMachine& m, const std::string& saved) {
  TMemoryStream stream(saved.data(), saved.size());
  if (HasBinaryStateHeader(stream)) {
    TQrGroupBinaryReader reader(&stream);
    m.LoadState(reader);
  } else {
    TQrGroupTextReader reader(&stream);
    m.LoadState(reader);
  }
}

}  // namespace

// A machine document holding every chip loads into a fresh machine that
// saves the same document again.
TEST(IntelChipsState, MachineDocumentRoundTrip) {
  for (bool binary : {false, true}) {
    TIntelChipsMachine m;
    Busy(m);
    const std::string saved = SaveMachine(m, binary);
    TIntelChipsMachine fresh;
    LoadMachine(fresh, saved);
    // The re-saved document must match the original byte for byte, which shows that every saved
    // field was also loaded.
    EXPECT_EQ(SaveMachine(fresh, binary), saved) << (binary ? "binary" : "text");
    EXPECT_EQ(fresh.Dma->Start2(), 0x76D0);
    EXPECT_EQ(fresh.Crt->ScreenWidth(), 78);
    fresh.Crt->WriteParameter(0x02);  // the pending load cursor completes
    EXPECT_EQ(fresh.Crt->CursorX(), 8);
    EXPECT_EQ(fresh.Crt->CursorY(), 3);
    // Counter 0 of the reloaded machine is read against the original machine's counter, both taken
    // through the same read path.
    EXPECT_EQ(fresh.Pit->ReadCounter(0), m.Pit->ReadCounter(0));
    fresh.Pic->Service(true);
    EXPECT_EQ(fresh.Pic->ISR, 0x01);
    fresh.Clock512->WriteAddress(33);
    EXPECT_EQ(fresh.Clock512->ReadData(), 0x99);
  }
}
