/*
 * Declares a window that is both a tool form and a frame listener, so besides the usual connect,
 * refresh and translate calls it is told after each frame whether sound was mixed. It owns its
 * capture model alone and shows file, time and size each as a caption label beside a value label.
 */
#pragma once
// The audio capture window: the mixed sound into a WAVE file, over TAudioCapture.
#include <memory>

#include "host_tools/frame_listener.h"
#include "host_tools/tool_form.h"

class QLabel;
class QPushButton;
class TAudioCapture;

class TAudioCaptureForm : public TToolForm, public TFrameListener {
  Q_OBJECT

 public:
  TAudioCaptureForm();
  ~TAudioCaptureForm() override;

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;
  void FrameDone(bool sound_mixed) override;

  void NewFile();
  void Record();
  void Stop();
  void CloseFile();
  // Gives out the model without its ownership; the pointer is no longer valid once Model is reset
  // or the window is destroyed.
  TAudioCapture* Capture() const { return Model.get(); }

 protected:
  void Retranslate() override;

 private:
  void UpdateEnabling();
  std::unique_ptr<TAudioCapture> Model;
  QLabel* FileLabel;
  QLabel* FileText;
  QLabel* TimeLabel;
  QLabel* TimeText;
  QLabel* SizeLabel;
  QLabel* SizeText;
  QPushButton* NewFileButton;
  QPushButton* RecordButton;
  QPushButton* StopButton;
  QPushButton* CloseButton;
};
