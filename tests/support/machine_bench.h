#pragma once
// A machine built through the real catalogue with firmware from the ROM
// search path, run frame by frame, typed on and read back as screen text.
// A family's test bench derives from it with its machine class, its host
// (how messages and program-file questions are answered) and the frames a
// key is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/virtual_keys.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/support/test_paths.h"

inline bool ScreenShows(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

template <class TMachineType, class THost, int TapFrames = 3>
class TMachineBench {
 public:
  explicit TMachineBench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TMachineType*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (Machine) Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TMachineBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Runs until a line of the screen contains the text; false after the frames.
  bool RunUntil(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (ScreenShows(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return ScreenShows(Machine->ScreenText(), text);
  }
  // Presses a host key with modifiers for a few frames, then releases it.
  void Tap(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Machine->KeyDown(k, shift);
    Run(TapFrames);
    k = key;
    Machine->KeyUp(k, 0);
    Run(TapFrames);
  }
  // Types text by the keys of a US keyboard (capitals with Shift); '\n' is Enter.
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
    Machine = dynamic_cast<TMachineType*>(Emulator->Document.Machine());
    Driver.Bind(Machine, nullptr, nullptr);
    return opened && Machine;
  }
  // The picture's colour indexes, row by row.
  std::vector<uint8_t> Picture() const {
    const TEmSurface& s = *Machine->Display()->MainSurface();
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
    return bytes;
  }

  THost Host;
  std::unique_ptr<TEmulator> Emulator;
  TMachineType* Machine = nullptr;
  TFrameDriver Driver;
};
