#pragma once
// The machine of the Intel chip state targets: one of each chip with display
// and sound, kept between inputs and reset before each. An input is a saved
// state of one device, text or binary; a field out of its range after a load
// or after the chip has run ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chips/intel/intel8253.h"
#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/intel/intel8259.h"
#include "chips/intel/intel8275.h"
#include "chips/intel/kr512vi1.h"
#include "chips/intel/sound_intel8253.h"
#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "output/sound_device.h"

class TIntelFuzzMachine : public TComputer {
 public:
  TIntelFuzzMachine() {
    SetFrequency(2000000);
    Sound()->HasSound = true;
    Memory = CreateDevice<TMemory>("Memory");
    Memory->SetSize(0x10000);
    Ppi = CreateDevice<TIntel8255>("PPI");
    Dma = CreateDevice<TIntel8257>("DMA");
    Crt = CreateDevice<TIntel8275>("CRT");
    Pit = CreateDevice<TSoundIntel8253>("PIT");
    Pic = CreateDevice<TIntel8259>("PIC");
    Clock512 = CreateDevice<TKR512VI1>("KR512VI1");
    Crt->AttachDisplay(Display());
    AfterConstruction();
    Sound()->Setup(44100, 882);
    for (int32_t i = 0; i < Memory->Size(); ++i) Memory->SetByte(i, static_cast<uint8_t>(i * 7));
  }
  const char* ClassName() const override { return "TIntelFuzzMachine"; }

  TMemory* Memory;
  TIntel8255* Ppi;
  TIntel8257* Dma;
  TIntel8275* Crt;
  TSoundIntel8253* Pit;
  TIntel8259* Pic;
  TKR512VI1* Clock512;
};

// The shared machine, reset for this input.
inline TIntelFuzzMachine& FuzzMachine() {
  static TIntelFuzzMachine machine;
  machine.Reset();
  return machine;
}

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// Loads the input as a device's state; false when the stream is refused.
inline bool LoadFuzzState(TDevice& device, const uint8_t* data, size_t size) {
  try {
    TMemoryStream in(data, size);
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      device.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      device.LoadState(reader);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
