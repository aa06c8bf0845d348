#pragma once
// A Commodore 64 built through the real catalogue with firmware from the ROM
// search path, run frame by frame, typed on and read back as screen text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6510.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/virtual_keys.h"
#include "machines/c64/commodore64.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/support/machine_bench.h"
#include "tests/support/test_paths.h"

// The two firmware sets.
inline const char* const OriginalSet = "C64/Commodore64.cfg";
inline const char* const OpenRomsSet = "C64/Commodore64OpenRoms.cfg";

class TC64TestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {
    Windows.push_back(window.Items());
    window.Answer = Answer;
  }
  std::vector<std::string> Messages;
  std::vector<std::vector<TSpecialOpenFile::TLine>> Windows;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::Load;
};

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class TC64Bench : public TMachineBench<TCommodore64, TC64TestHost, 4> {
 public:
  using TMachineBench::TMachineBench;
  // Runs until a line of the screen reads the text; false after the frames.
  bool RunUntilLine(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (HasLine(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return HasLine(Machine->ScreenText(), text);
  }
  std::vector<uint8_t> ScreenMemory() const {
    const uint8_t* ram = Machine->Memory()->Data();
    return std::vector<uint8_t>(ram + 0x0400, ram + 0x0400 + 1000);
  }
};
