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
#include "tests/support/machine_bench.h"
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

class TAgatBench : public TMachineBench<TAgat7, TAgatTestHost> {
 public:
  using TMachineBench::TMachineBench;
  // Without a disk the controller's firmware waits for one; F9 leads into
  // the monitor, which shows its prompt.
  bool EnterMonitor() {
    Run(100);
    Tap(vk::F1 + 8);
    if (!RunUntil("*", 50)) return false;
    Run(10);  // the monitor takes back a key pressed before it reads the keyboard
    return true;
  }
  void Save(const std::string& path, bool text) {
    Emulator->Document.Save(path, Exporters().IndexOf(text ? "TEmulatorMainTextExporter" : "TEmulatorMainBinaryExporter"));
  }
};
