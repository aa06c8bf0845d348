#pragma once
// Spectrum models built through the real catalogue with firmware from the
// ROM search path, and text read back from screen memory with a character set.
#include <gtest/gtest.h>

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

// The 24 text lines of the screen at a block offset, matched cell by cell
// against a 96-character set (codes 32-127; 127 is the copyright sign).
// Inverse cells read as their character; unknown cells as '?'.
inline std::vector<std::string> ScreenText(const uint8_t* screen, const uint8_t* charset) {
  std::vector<std::string> lines;
  for (int row = 0; row < 24; ++row) {
    std::string line;
    for (int column = 0; column < 32; ++column) {
      uint8_t cell[8];
      for (int y = 0; y < 8; ++y) {
        const int line_y = row * 8 + y;
        cell[y] = screen[column + (line_y & 7) * 256 + (line_y & 0x38) * 4 + (line_y & 0xC0) * 32];
      }
      std::string found = "?";
      for (int code = 32; code < 128 && found == "?"; ++code)
        for (uint8_t invert : {uint8_t(0), uint8_t(0xFF)}) {
          bool same = true;
          for (int y = 0; y < 8 && same; ++y) same = (cell[y] ^ invert) == charset[(code - 32) * 8 + y];
          if (same) {
            found = code == 127 ? "\xC2\xA9" : std::string(1, static_cast<char>(code));
            break;
          }
        }
      line += found;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The displayed screen of a machine, decoded with the character set found
// at a block offset (the 48 BASIC ROM keeps it at 3D00h).
inline std::vector<std::string> MachineScreenText(TZXSpectrum48& machine, int32_t charset_offset) {
  const uint8_t* data = machine.Memory()->Data();
  return ScreenText(data + machine.ScreenMode, data + charset_offset);
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}
