#pragma once
// The video capture window: single pictures as bitmap files and frame
// sequences as a video file, over TVideoCapture.
#include <memory>

#include "host_tools/frame_listener.h"
#include "host_tools/tool_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TVideoCapture;

class TVideoCaptureForm : public TToolForm, public TFrameListener {
  Q_OBJECT

 public:
  TVideoCaptureForm();
  ~TVideoCaptureForm() override;

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;
  void FrameDone(bool sound_mixed) override;

  // The window's commands, also reached through its buttons.
  void SelectFolder();
  void SingleCapture();
  void NewFile();
  void StartCapture();
  void StopCapture();
  void CloseFile();
  TVideoCapture& Capture() { return *Model; }

 protected:
  void Retranslate() override;
  void SaveOwnSettings(TQrWriter& writer) override;
  void LoadOwnSettings(TQrReader& reader) override;

 private:
  QLineEdit* NumberEdit(const char* name, void (TVideoCapture::*setter)(int32_t));
  void UpdateEnabling();
  void UpdateProgress();
  std::unique_ptr<TVideoCapture> Model;
  // The single-picture line: the last file, or why nothing was saved.
  std::string LastPicture;
  bool NothingCaptured = false;

  QTabWidget* Pages;
  QWidget* SizePage;
  QWidget* PicturePage;
  QWidget* VideoPage;
  QRadioButton* SizeModes[3];
  QGroupBox* PixelGroup;
  QGroupBox* PercentGroup;
  QLabel* SizeLabels[4];
  QLineEdit* PixelWidth;
  QLineEdit* PixelHeight;
  QLineEdit* PercentWidth;
  QLineEdit* PercentHeight;
  QLabel* FolderLabel;
  QLineEdit* Folder;
  QPushButton* FolderButton;
  QPushButton* SingleButton;
  QLabel* PictureText;
  QLabel* PeriodLabel;
  QSpinBox* Period;
  QLabel* RateText;
  QLabel* EncoderLabel;
  QComboBox* Encoder;
  QLabel* FileText;
  QLabel* ProgressText;
  QPushButton* NewFileButton;
  QPushButton* StartButton;
  QPushButton* StopButton;
  QPushButton* CloseButton;
};
