#pragma once
// The Vector-06C of the fuzz targets: built once by class name without
// firmware (the ROM reads FFh), reset before each input, with sound on so
// every device runs. Its document context hands it to the importers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "cpu/i8080/intel8080.h"
#include "machines/vector06c/vector06c.h"
#include "output/sound_device.h"

class TVectorFuzzContext : public TDocumentContext {
 public:
  TVectorFuzzContext() {
    Built = CreateMachine(*FindMachineClass("TVector06C"));
    Vector = static_cast<TVector06C*>(Built.get());
    Vector->Sound()->Setup(44100, 882);
  }
  TMachine* Machine() override { return Vector; }
  TMachine* SwitchMachine(const std::string&) override { return Vector; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

  // Runs whole frames and checks what the machine's fields promise.
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      Vector->RunFrame(Vector->FrameTacts());
      Vector->EndFrame();
      Require(Vector->NewPosition >= 0 && Vector->NewPosition <= TVector06C::FramePositions);
      Require(Vector->OldPosition >= 0 && Vector->OldPosition <= TVector06C::FramePositions);
      Require(Vector->Border >= 0 && Vector->Border < 16 && Vector->OldBorder >= 0 && Vector->OldBorder < 16);
      Require(Vector->RAMDiskBlockAsRAM < 4 && Vector->RAMDiskBlockAsStack < 4 && Vector->RAMDiskAsRAMBlock < 4);
    }
  }
  static void Require(bool condition) {
    if (!condition) std::abort();
  }

  std::unique_ptr<TMachine> Built;
  TVector06C* Vector;
};

inline TVectorFuzzContext& VectorFuzzContext() {
  static TVectorFuzzContext context;
  context.Vector->Reset();
  return context;
}
