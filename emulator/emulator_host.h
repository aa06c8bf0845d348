#pragma once
// What the driver asks of the program around it: message boxes, choices and
// the windows that show the machine. The desktop answers with windows, the
// headless runner from its command line.
#include <cstdint>
#include <string>

#include "framework/machine_environment.h"

class TMachine;
class TQrReader;
class TQrWriter;
class TSpecialOpenFile;

class TEmulatorHost {
 public:
  virtual ~TEmulatorHost() = default;
  // A message with a caption and a text, both language identifiers or texts.
  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
  // A yes/no question with a "don't ask again" check box; ask_again is its
  // state before and after.
  virtual bool Confirm(const std::string& caption, const std::string& text, bool& ask_again) = 0;
  // The program-file confirmation window; sets the window's Answer.
  virtual void ConfirmProgramFile(TSpecialOpenFile& window) = 0;
  // The machine-selection window; returns the chosen catalogue index or -1.
  virtual int ChooseMachine() { return -1; }
  // The machine information window for a catalogue entry; the text file may
  // be empty when the description has none.
  virtual void ShowMachineInformation(int catalogue_index, const std::string& text_file, bool forced) {}

  // The host's keyboard state now.
  virtual bool IsKeyDown(uint16_t virtual_key) { return false; }
  virtual bool IsCapsLockOn() { return false; }
  virtual THostJoystick HostJoystick() { return {}; }

  // The main window's side of replacing the machine.
  virtual void BeforeCreateMachine() {}
  virtual void CreateMachine(TMachine& machine) {}
  // Settings of the sound output and renderer, stored with the machine settings.
  virtual void SaveOutputSettings(TQrWriter& writer) {}
  virtual void LoadOutputSettings(TQrReader& reader) {}
};
