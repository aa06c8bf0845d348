#pragma once
// The settings window: general preferences, presentation, sound output,
// confirmations, desktop integration, folders and interface scale. It is
// filled from the current values when it opens; Apply writes every page back.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "output/emulator_renderer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class TDesktopIntegration;
class TDirectSoundSounder;
struct TCommonSettings;

// What the window edits; null members leave their page's controls disabled.
struct TSettingsTargets {
  TCommonSettings* Common = nullptr;
  TRendererSettings* Renderer = nullptr;
  int SounderIndex = 0;                         // registry position of the output in use
  TDirectSoundSounder* Streaming = nullptr;     // the streaming output in use, if any
  std::function<void(int index)> ChangeSounder; // recreates the output
  const TDesktopIntegration* Desktop = nullptr;
  int32_t* ScaleM = nullptr;
  int32_t* ScaleD = nullptr;
  int32_t* FontSize = nullptr;
  std::function<void()> Applied;                // the main window re-reads its settings
};

// Volume in hundredths of a decibel and the slider's 1..100.
int VolumeToSlider(int32_t volume);
int32_t SliderToVolume(int slider);

class TSettingsForm : public QDialog {
 public:
  TSettingsForm(QWidget* parent, TSettingsTargets targets);
  // Writes every page back; a page that fails leaves the others applied and
  // its reason is raised (EEmulatorError) at the end.
  void Apply();
  bool Execute();  // true when closed with OK
  void ShowPage(int index);

  // General
  QCheckBox *BilinearFiltering, *ShowTips, *MakeBackup, *HighPriority, *Multithread;
  QSpinBox *MaxRecentFiles, *MaxRecentFolders;
  // Video
  QCheckBox *Center, *Stretch, *FullScreenCenter, *FullScreenStretch, *ShowSpeed;
  QSpinBox* SkipCount;
  // Audio
  QComboBox *Sounder, *Frequency, *BitsCount, *ChannelsCount;
  QSlider* Volume;
  QSpinBox* BuffersCount;
  // Confirmations
  QCheckBox *ExitConfirmation, *ResetConfirmation, *FullScreenConfirmation, *GrabConfirmation;
  // Integration
  QCheckBox *Associate, *Shortcut, *ProgramGroup;
  // Paths
  QCheckBox *DefaultProgrammes, *DefaultFloppies;
  QLineEdit *Programmes, *Floppies;
  QPushButton *ProgrammesButton, *FloppiesButton;
  // Scale
  QComboBox *Scale, *FontSize;

  QTreeWidget* Pages;
  QStackedWidget* Stack;
  QLabel* Header;

 private:
  void UpdateEnabled();
  TSettingsTargets Targets;
};
