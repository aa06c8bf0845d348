#pragma once
// An Agat built through the real catalogue with firmware from the ROM search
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
#include "machines/agat/agat7.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/support/test_paths.h"

inline const char* const Agat7Description = "Agat/Agat7.cfg";
inline const char* const Agat9Description = "Agat/Agat9.cfg";

inline std::string AgatDisk(const std::string& name) { return TestDataFile("programs/agat/" + name); }

class TAgatTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {
    Windows.push_back(window.Items());
    window.Answer = Answer;
  }
  std::vector<std::string> Messages;
  std::vector<std::vector<TSpecialOpenFile::TLine>> Windows;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
};

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

inline bool ShowsText(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class TAgatBench {
 public:
  explicit TAgatBench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TAgat7*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (Machine) Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TAgatBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Runs until the screen shows the text; false after the frames.
  bool RunUntil(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (ShowsText(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return ShowsText(Machine->ScreenText(), text);
  }
  // Presses a host key for a few frames, then releases it.
  void Tap(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Machine->KeyDown(k, shift);
    Run(3);
    k = key;
    Machine->KeyUp(k, 0);
    Run(3);
  }
  // Types text by the keys of a US keyboard; '\n' is Enter. The monitor
  // takes Latin capitals, typed with Shift.
  void Type(const std::string& text) {
    for (char c : text) {
      const std::optional<TTypedKey> typed = KeyForCharacter(c);
      ASSERT_TRUE(typed.has_value()) << "cannot type " << c;
      Tap(typed->Key, typed->Shift ? ShiftKey : 0);
    }
  }
  // Without a disk the controller's firmware waits for one; F9 leads into
  // the monitor, which shows its prompt.
  bool EnterMonitor() {
    Run(100);
    Tap(vk::F1 + 8);
    if (!RunUntil("*", 50)) return false;
    Run(10);  // the monitor takes back a key pressed before it reads the keyboard
    return true;
  }
  bool Open(const std::string& path) { return Emulator->OpenDocument(path, -1); }
  bool OpenDocument(const std::string& path) {
    const bool opened = Emulator->OpenDocument(path, Importers().IndexOf("TEmulatorMainImporter"));
    Machine = dynamic_cast<TAgat7*>(Emulator->Document.Machine());
    Driver.Bind(Machine, nullptr, nullptr);
    return opened && Machine;
  }
  void Save(const std::string& path, bool text) {
    Emulator->Document.Save(path, Exporters().IndexOf(text ? "TEmulatorMainTextExporter" : "TEmulatorMainBinaryExporter"));
  }

  std::vector<uint8_t> Picture() const {
    const TEmSurface& s = *Machine->Display()->MainSurface();
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
    return bytes;
  }

  TAgatTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TAgat7* Machine = nullptr;
  TFrameDriver Driver;
};
