#pragma once
// Machines of the Radio-86RK family built through the real catalogue with
// firmware from the ROM search path, run frame by frame, typed on and read
// back through their screen text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TRKTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {
    Dialogs.push_back(window.Items());
    window.Answer = Answer;
  }
  std::vector<std::string> Messages;
  std::vector<std::vector<TSpecialOpenFile::TLine>> Dialogs;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
};

// One emulator with the machine of a catalogue entry, e.g. "RK86/RK86.cfg".
class TRKBench {
 public:
  explicit TRKBench(const std::string& description) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Bind();
  }
  ~TRKBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }
  // After the document changed its machine (a snapshot of another model).
  void Bind() {
    Driver.Unbind();
    Machine = dynamic_cast<TComputer*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (!Machine) return;
    Machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(Machine, nullptr, nullptr);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Runs until the screen shows the text; false after `frames` frames without it.
  bool RunUntil(const std::string& text, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      Driver.RunOneFrame();
    }
    return Screen().find(text) != std::string::npos;
  }
  void Press(uint16_t key, bool down) {
    uint16_t k = key;
    if (down)
      Machine->KeyDown(k, 0);
    else
      Machine->KeyUp(k, 0);
  }
  // Types the text as the machine types characters, each key held for a few frames.
  void Type(const std::string& text) {
    const int hold = Machine->TypingFrames() / 2;
    for (char c : text) {
      auto typed = Machine->TypedKey(c);
      ASSERT_TRUE(typed) << "cannot type '" << c << "'";
      if (typed->Shift) Press(0x10, true);
      Press(typed->Key, true);
      Run(hold);
      Press(typed->Key, false);
      if (typed->Shift) Press(0x10, false);
      Run(Machine->TypingFrames() - hold);
    }
  }
  bool Open(const std::string& file, int importer = -1) { return Emulator->OpenDocument(file, importer); }
  // The screen text as one string, lines joined by "\n".
  std::string Screen() const {
    std::string text;
    for (const std::string& line : Machine->ScreenText()) text += line + "\n";
    return text;
  }

  TRKTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TComputer* Machine = nullptr;
  TFrameDriver Driver;
};
