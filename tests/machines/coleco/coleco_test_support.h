/*
 * Builds a real machine for tests through the emulator's catalogue, with the data root and ROM
 * search path set so the BIOS loads. TColecoTestHost answers the emulator's host calls from plain
 * fields: keys in Held count as down, Pad is the host joystick, messages are collected and every
 * confirmation is refused. TColecoBench creates the emulator on that host, selects the catalogue
 * entry and binds a frame driver to the machine. Anything that replaces the machine, such as Open,
 * must be followed by Bind, or Machine and Driver keep pointing at the old one.
 */
#pragma once
// A ColecoVision built through the real catalogue with the BIOS from the
// ROM search path, keys held through the emulator's host, and the screen
// read back as text.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "machines/coleco/coleco_vision.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TColecoTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { Messages.push_back(text); }
  // Answering false means no confirmation can wait on a user during a test.
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  bool IsKeyDown(uint16_t key) override { return Held.count(key) != 0; }
  THostJoystick HostJoystick() override { return Pad; }
  std::vector<std::string> Messages;
  std::set<uint16_t> Held;
  THostJoystick Pad;
};

class TColecoBench {
 public:
  TColecoBench() {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    // After a recorded failure the index falls back to 0, so the constructor still finishes and
    // the test reports the missing entry.
    const int index = Emulator->Catalogue.IndexOf("Coleco/ColecoVision.cfg", "");
    EXPECT_GE(index, 0) << "the ColecoVision is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Bind();
  }
  ~TColecoBench() {
    // The driver is unbound before the emulator, and with it the machine, is destroyed; the folder
    // settings are then cleared for the next bench.
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }
  // After the document replaced the machine.
  void Bind() {
    Machine = dynamic_cast<TColecoVision*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (!Machine) return;
    // 44100 Hz with 44100 / 50 = 882 samples per frame, the count the WAVE test checks per frame.
    Machine->Sound()->Setup(44100, 44100 / 50);
    // Host keys reach the controllers only while KeyboardFocus is set; ControllersFromHostKeys
    // checks that a held key is ignored without it.
    Machine->KeyboardFocus = true;
    Driver.Bind(Machine, nullptr, nullptr);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Runs until a screen line contains the text; false after max_frames.
  bool RunUntil(const std::string& text, int max_frames) {
    // The screen is checked before each frame, so no frame runs when the text already shows; the
    // check after the loop covers the last frame run.
    for (int i = 0; i < max_frames; ++i) {
      if (ScreenHas(text)) return true;
      Driver.RunOneFrame();
    }
    return ScreenHas(text);
  }
  bool ScreenHas(const std::string& text) const {
    for (const std::string& line : Machine->ScreenText())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Screen() const {
    std::string all;
    for (const std::string& line : Machine->ScreenText()) all += line + "\n";
    return all;
  }
  bool Open(const std::string& file) {
    bool opened = Emulator->OpenDocument(file);
    // Bind runs even when opening fails, so Machine always matches the emulator's current
    // document.
    Bind();
    return opened;
  }

  TColecoTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TColecoVision* Machine = nullptr;
  TFrameDriver Driver;
};
