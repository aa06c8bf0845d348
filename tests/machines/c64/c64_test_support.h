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

class TC64Bench {
 public:
  explicit TC64Bench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TCommodore64*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (Machine) Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TC64Bench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Runs until a line of the screen reads the text; false after the frames.
  bool RunUntilLine(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (HasLine(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return HasLine(Machine->ScreenText(), text);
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
  // Types text by the keys of a US keyboard: small letters are the
  // machine's unshifted capitals, '\n' is Enter.
  void Type(const std::string& text) {
    for (char c : text) {
      const std::optional<TTypedKey> typed = KeyForCharacter(c);
      ASSERT_TRUE(typed.has_value()) << "cannot type " << c;
      Tap(typed->Key, typed->Shift ? ShiftKey : 0);
    }
  }
  // Opens a file through the document, as File > Open does.
  bool Open(const std::string& path) { return Emulator->OpenDocument(path, -1); }
  // Opens a document, which brings a machine of its own.
  bool OpenDocument(const std::string& path) {
    const bool opened = Emulator->OpenDocument(path, Importers().IndexOf("TEmulatorMainImporter"));
    Machine = dynamic_cast<TCommodore64*>(Emulator->Document.Machine());
    Driver.Bind(Machine, nullptr, nullptr);
    return opened && Machine;
  }

  std::vector<uint8_t> Picture() const {
    const TEmSurface& s = *Machine->Display()->MainSurface();
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
    return bytes;
  }
  std::vector<uint8_t> ScreenMemory() const {
    const uint8_t* ram = Machine->Memory()->Data();
    return std::vector<uint8_t>(ram + 0x0400, ram + 0x0400 + 1000);
  }

  TC64TestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TCommodore64* Machine = nullptr;
  TFrameDriver Driver;
};
