#pragma once
// Spectrum models built through the real catalogue with firmware from the
// ROM search path, and helpers for the text their screens show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TZXTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  std::vector<std::string> Messages;
};

// One emulator with the machine of a catalogue entry, e.g. "ZX/Spectrum48.cfg".
class TZXBench {
 public:
  explicit TZXBench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TZXSpectrum48*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (!Machine) return;
    Machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TZXBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Presses a host key with modifiers for a few frames, then releases it.
  void Tap(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Machine->KeyDown(k, shift);
    Run(4);
    k = key;
    Machine->KeyUp(k, 0);
    Run(4);
  }
  // Types letters, digits, blanks and Enter ('\n') as plain host keys.
  void Type(const std::string& text) {
    for (char c : text) Tap(c == '\n' ? 13 : static_cast<uint16_t>(c));
  }

  TZXTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TZXSpectrum48* Machine = nullptr;
  TFrameDriver Driver;
};

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}
