#pragma once
// The document side for the console's fuzz targets: one console, built once
// and reused, so each input costs a cartridge load rather than a machine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_cartridge_image.h"
#include "output/sound_device.h"

class TNESFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return &Console(); }
  TMachine* SwitchMachine(const std::string& class_name) override { return SwitchMachineExact(class_name); }
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    if (class_name != "TNES") throw EEmulatorError("no machine class " + class_name);
    return &Console();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

  TNES& Console() {
    if (!Current) {
      const TMachineClass* found = FindMachineClass("TNES");
      if (!found) throw EEmulatorError("no machine class TNES");
      Current = CreateMachine(*found);
      static_cast<TNES&>(*Current).Sound()->Setup(44100, 735);
    }
    return static_cast<TNES&>(*Current);
  }
  // One frame of whatever the cartridge holds.
  void RunFrame() {
    TNES& nes = Console();
    nes.RunFrame(nes.FrameTacts());
    nes.EndFrame();
  }

 private:
  std::unique_ptr<TMachine> Current;
};

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// A 128 KiB mapper-1 cartridge with 32 KiB of patterns, for the device
// state targets: every byte of both numbered, and a program at C000h (the
// last bank at power-up) that turns the picture and the squares on and
// then loops.
inline const TNESCartridgeImage& FuzzCartridge() {
  static const TNESCartridgeImage image = [] {
    TNESCartridgeImage made;
    made.PRG.resize(131072);
    for (size_t i = 0; i < made.PRG.size(); ++i) made.PRG[i] = static_cast<uint8_t>(i * 13 + (i >> 12));
    made.CHR.resize(32768);
    for (size_t i = 0; i < made.CHR.size(); ++i) made.CHR[i] = static_cast<uint8_t>(i * 7 + (i >> 10));
    const std::vector<uint8_t> code = {
        0xA9, 0x1E, 0x8D, 0x01, 0x20,  // picture: background and sprites on
        0xA9, 0x03, 0x8D, 0x15, 0x40,  // squares on
        0x4C, 0x0A, 0xC0,              // loop
    };
    const size_t start = made.PRG.size() - 16384;
    std::copy(code.begin(), code.end(), made.PRG.begin() + static_cast<std::ptrdiff_t>(start));
    for (size_t vector = made.PRG.size() - 6; vector < made.PRG.size(); vector += 2) {
      made.PRG[vector] = 0x00;
      made.PRG[vector + 1] = 0xC0;
    }
    made.Mapper = 1;
    made.BatteryRAM = true;
    return made;
  }();
  return image;
}

// The shared console with the fuzz cartridge freshly inserted.
inline TNES& FuzzConsole() {
  static TNESFuzzContext context;
  TNES& nes = context.Console();
  FuzzCartridge().Insert(nes);
  return nes;
}

inline void RunFuzzFrame(TNES& nes) {
  nes.RunFrame(nes.FrameTacts());
  nes.EndFrame();
}

// Loads the input as one device's state, text or binary; false when the
// stream is refused.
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
