#pragma once
// A Pyldin-601 built through the real catalogue with firmware from the ROM
// search path and the system disk in the Floppies folder of its own test
// home, run frame by frame, typed on and read back as screen text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/virtual_keys.h"
#include "machines/pyldin/pyldin601.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/support/test_paths.h"

inline const char* const PyldinModels[] = {"Pyldin/Pyldin601.cfg", "Pyldin/Pyldin601Fixed.cfg", "Pyldin/Pyldin601U.cfg",
                                           "Pyldin/Pyldin601UFixed.cfg", "Pyldin/Pyldin601A.cfg"};
inline const char* const SystemDisk = "programs/pyldin/sys1.img";
inline const char* const DosPrompt = "A:\\>";

class TPyldinTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {}
  std::vector<std::string> Messages;
};

inline std::string JoinPyldinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

inline bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Copies the system disk into a fresh home's Floppies folder.
inline std::string MakePyldinHome(const std::string& tag) {
  const std::string home = UniqueTempDir("pyldin_" + tag);
  std::filesystem::create_directories(home + "Floppies");
  const std::string image = home + "Floppies/" + TPyldin601::SystemDiskName;
  std::filesystem::copy_file(TestDataFile(SystemDisk), image, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(image, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::filesystem::remove(home + "Floppies/Pyldin601-System.BAK");
  return home;
}

class TPyldinBench {
 public:
  TPyldinBench(const std::string& description, const std::string& home) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Folders().SetHomeRoot(home);
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Bind();
  }
  ~TPyldinBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetHomeRoot("");
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }
  void Bind() {
    Machine = dynamic_cast<TPyldin601*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (Machine) Driver.Bind(Machine, nullptr, nullptr);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  bool RunUntil(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (AnyLineHas(Machine->ScreenText(), text)) return true;
      Driver.RunOneFrame();
    }
    return AnyLineHas(Machine->ScreenText(), text);
  }
  // A host key by its scan code, with Shift when asked, as the host delivers it.
  void TapScan(uint16_t scan, bool shift = false) {
    uint16_t key = 0;
    Machine->KeyDown(key, shift ? ShiftKey : 0);
    Machine->ScanKeyDown(scan);
    Run(3);
    Machine->KeyUp(key, 0);
    Run(3);
  }
  // Types text by the keys of a US keyboard; '\n' is Enter.
  void Type(const std::string& text) {
    for (char c : text) {
      if (c == '\n') {
        TapScan(0x1C);
        continue;
      }
      const std::optional<TTypedKey> typed = KeyForCharacter(c);
      ASSERT_TRUE(typed.has_value()) << "cannot type " << c;
      TapScan(ScanCodeOfVirtualKey(typed->Key), typed->Shift);
    }
  }
  // Boots UniDOS, answers the date and time questions, waits for the prompt.
  bool BootToPrompt() {
    if (!RunUntil("Enter new date:", 900)) return false;
    Type("\n");
    if (!RunUntil("Enter new time:", 200)) return false;
    Type("\n");
    return RunUntil(DosPrompt, 200);
  }
  std::vector<uint8_t> Picture() const {
    const TEmSurface& s = *Machine->Display()->MainSurface();
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
    return bytes;
  }

  TPyldinTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TPyldin601* Machine = nullptr;
  TFrameDriver Driver;
};
