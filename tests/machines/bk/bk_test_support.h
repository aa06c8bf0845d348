#pragma once
// A BK built through the real catalogue with firmware from the ROM search
// path, run frame by frame, typed on and read back as screen text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/virtual_keys.h"
#include "machines/bk/bk0010.h"
#include "tests/support/test_paths.h"

inline const char* const BK001001 = "BK/BK0010-01.cfg";
inline const char* const BK0010Focal = "BK/BK0010Focal.cfg";
inline const char* const BK0011M = "BK/BK0011M.cfg";

class TBKTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::Load; }
  std::vector<std::string> Messages;
};

inline std::string JoinBKLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

inline bool ScreenHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class TBKBench {
 public:
  explicit TBKBench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TBK0010*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (Machine) Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TBKBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  bool RunUntil(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (ScreenHas(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return ScreenHas(Machine->ScreenText(), text);
  }
  void Tap(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Machine->KeyDown(k, shift);
    Run(3);
    k = key;
    Machine->KeyUp(k, 0);
    Run(3);
  }
  // Types by the keys of a US keyboard (capitals with Shift), '\n' is Enter.
  void Type(const std::string& text) {
    for (char c : text) {
      const std::optional<TTypedKey> typed = KeyForCharacter(c);
      ASSERT_TRUE(typed.has_value()) << "cannot type " << c;
      Tap(typed->Key, typed->Shift ? ShiftKey : 0);
    }
  }

  TBKTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TBK0010* Machine = nullptr;
  TFrameDriver Driver;
};
