/*
 * Controls recording of the machine's sound to a file. Connect creates a TAudioCapture on the
 * machine's sound and registers the form as a frame listener. While recording, FrameDone then
 * passes each frame to the model. Disconnect unregisters first and then destroys the model; the
 * destructor also unregisters, for a form destroyed while still connected. Refresh shows the file
 * name, time and size of an open file and recomputes which buttons can be used.
 */
#include "host_tools/audio_capture_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "computer/computer.h"
#include "framework/languages.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "output/capture.h"

TAudioCaptureForm::TAudioCaptureForm() : TToolForm("TAudioCaptureForm", "SAudioCaptureFormCaption", "SAudioCaptureItem") {
  auto* layout = new QVBoxLayout(this);
  auto* info = new QGridLayout;
  FileLabel = new QLabel;
  FileText = new QLabel;
  FileText->setObjectName("FileText");
  TimeLabel = new QLabel;
  TimeText = new QLabel;
  TimeText->setObjectName("TimeText");
  SizeLabel = new QLabel;
  SizeText = new QLabel;
  SizeText->setObjectName("SizeText");
  info->addWidget(FileLabel, 0, 0);
  info->addWidget(FileText, 0, 1);
  info->addWidget(TimeLabel, 1, 0);
  info->addWidget(TimeText, 1, 1);
  info->addWidget(SizeLabel, 2, 0);
  info->addWidget(SizeText, 2, 1);
  layout->addLayout(info);
  auto* buttons = new QHBoxLayout;
  NewFileButton = new QPushButton;
  NewFileButton->setObjectName("NewFile");
  RecordButton = new QPushButton;
  RecordButton->setObjectName("Record");
  StopButton = new QPushButton;
  StopButton->setObjectName("Stop");
  CloseButton = new QPushButton;
  CloseButton->setObjectName("CloseFile");
  connect(NewFileButton, &QPushButton::clicked, this, [this] { NewFile(); });
  connect(RecordButton, &QPushButton::clicked, this, [this] { Record(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Stop(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseFile(); });
  for (QPushButton* button : {NewFileButton, RecordButton, StopButton, CloseButton}) buttons->addWidget(button);
  layout->addLayout(buttons);
  layout->addStretch();
  Retranslate();
}

// Removing the listener here keeps the host from calling FrameDone on a destroyed form.
TAudioCaptureForm::~TAudioCaptureForm() { ToolHost().RemoveFrameListener(this); }

void TAudioCaptureForm::Retranslate() {
  FileLabel->setText(Tr("SAudioCaptureFile"));
  TimeLabel->setText(Tr("SAudioCaptureTime"));
  SizeLabel->setText(Tr("SAudioCaptureSize"));
  NewFileButton->setText(Tr("SAudioCaptureNewFile"));
  RecordButton->setText(Tr("SAudioCaptureRecord"));
  StopButton->setText(Tr("SAudioCaptureStop"));
  CloseButton->setText(Tr("SAudioCaptureCloseFile"));
  Refresh();
}

void TAudioCaptureForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Each connection gets a fresh model tied to this machine's sound. Replacing an earlier model
  // destroys it.
  Model = std::make_unique<TAudioCapture>(machine.Sound());
  ToolHost().AddFrameListener(this);
  Refresh();
}

void TAudioCaptureForm::Disconnect() {
  // The listener is unregistered before the model is released, so no frame arrives in between.
  ToolHost().RemoveFrameListener(this);
  Model.reset();  // completes an open file
  TToolForm::Disconnect();
  Refresh();
}

void TAudioCaptureForm::NewFile() {
  if (!Model) return;
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().SaveFile(this, Translate("SAudioCaptureNewFile"), Translate("SAudioCaptureFilter"), type);
  // A cancelled dialog leaves the state and the buttons unchanged.
  if (!name) return;
  // A failing NewFile is reported in the window instead of being propagated, and the buttons are
  // refreshed either way.
  try {
    Model->NewFile(*name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TAudioCaptureForm::Record() {
  if (Model) Model->Record();
  Refresh();
}

void TAudioCaptureForm::Stop() {
  if (Model) Model->Stop();
  Refresh();
}

void TAudioCaptureForm::CloseFile() {
  if (!Model) return;
  try {
    Model->CloseFile();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TAudioCaptureForm::FrameDone(bool sound_mixed) {
  // Frames that arrive while not recording are not passed to the model and cause no refresh.
  if (!Model || !Model->IsRecording()) return;
  Model->OnFrame(sound_mixed);
  Refresh();
}

void TAudioCaptureForm::UpdateEnabling() {
  // The buttons follow a cycle. New File is enabled only with no open file. Record and Close are
  // enabled only with an open file that is not recording. Stop is enabled only while recording.
  bool recording = Model && Model->IsRecording(), open = Model && Model->IsOpen();
  NewFileButton->setEnabled(Model && !recording && !open);
  RecordButton->setEnabled(!recording && open);
  StopButton->setEnabled(recording);
  CloseButton->setEnabled(!recording && open);
}

void TAudioCaptureForm::Refresh() {
  bool open = Model && Model->IsOpen();
  FileText->setText(open ? QString::fromStdString(Model->FileName()) : QString());
  TimeText->setText(open ? QString::fromStdString(Model->TimeText()) : QString());
  SizeText->setText(open ? QString::fromStdString(Model->SizeText()) : QString());
  UpdateEnabling();
}
