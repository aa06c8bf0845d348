#pragma once
// A machine with the devices that have their own windows: speaker, Covox,
// tape recorder, floppy controller and sound chip. Its disks are 2 x 80 x 16 x 256.
#include "chips/floppy/kr1818vg93.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "computer/computer.h"

class TDeviceTestComputer : public TComputer {
 public:
  TDeviceTestComputer() {
    SetFrequency(3500000);
    Beeper = CreateDevice<TSpeaker>("Speaker");
    Dac = CreateDevice<TCovox>("Covox");
    Cassette = CreateDevice<TTape>("Tape");
    Cassette->SampleRate = 44100;
    Fdc = CreateDevice<TKR1818VG93>("FDC");
    Chip = CreateDevice<TAY8910>("AY8910");
  }
  const char* ClassName() const override { return "TDeviceTestComputer"; }
  TDiskGeometry GetDiskGeometry(int64_t image_size) override {
    return image_size == 655360 ? TDiskGeometry{256, 16, 80, 2} : TDiskGeometry{};
  }
  TSpeaker* Beeper;
  TCovox* Dac;
  TTape* Cassette;
  TKR1818VG93* Fdc;
  TAY8910* Chip;
};
