/*
 * Declares the tape recorder form. While connected, it keeps a TTape pointer it never deletes and
 * the tape's previous OnChange callback. Unhook must run before the form goes, because the
 * callback it installs captures the form.
 */
#pragma once
// The tape recorder window: the transport of the machine's cassette, its
// sizes and position, and loading and saving tape files.
#include <functional>

#include "host_tools/tool_form.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class TTape;

class TTapeRecorderForm : public TToolForm {
  Q_OBJECT

 public:
  TTapeRecorderForm();
  ~TTapeRecorderForm() override;

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  void LoadFile();
  void SaveFile();

 protected:
  void Retranslate() override;

 private:
  // Creates a button with the given object name, and connects its clicks to action unless action
  // is null.
  QPushButton* Button(const char* name, void (TTapeRecorderForm::*action)());
  void Transport(void (TTape::*command)());
  void Unhook();
  TTape* Tape = nullptr;
  // Saved by Connect and restored by Unhook; empty while no tape is connected.
  std::function<void()> PreviousOnChange;
  // Single-shot timer that merges a burst of tape changes into one Refresh.
  QTimer* ChangeTimer;
  QLabel* Captions[5];
  QLabel* Values[5];
  QSlider* Position;
  QPushButton* PlayButton;
  QPushButton* PauseButton;
  QPushButton* StopButton;
  QPushButton* RecordButton;
  QPushButton* StartButton;
  QPushButton* EndButton;
  QPushButton* ClearButton;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
};
