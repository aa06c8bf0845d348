/*
 * Builds the three-page capture window over a TVideoCapture model created with the tool host's
 * capture folder. Each control writes to the model and then calls Refresh, which reads the model
 * back into the controls under the Updating guard and ends with UpdateProgress and UpdateEnabling.
 * Connect gives the model the machine's display, limits the period, loads the stored settings and
 * registers the window as a frame listener. While the model is capturing, each frame feeds it.
 * Disconnect undoes this before the settings are saved.
 */
#include "host_tools/video_capture_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "computer/computer.h"
#include "framework/languages.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "output/capture.h"
#include "output/draw_device.h"

TVideoCaptureForm::TVideoCaptureForm()
    : TToolForm("TVideoCaptureForm", "SVideoCaptureFormCaption", "SVideoCaptureItem"),
      Model(std::make_unique<TVideoCapture>(ToolHost().CaptureFolder)) {
  // A frame that cannot be written stops capturing (the model does that);
  // the message waits until the frame step is over.
  Model->OnError = [this](const std::string& message) {
    // The message is queued, so ReportError runs after the current call has returned. The enabling
    // is updated at once, so the buttons match the stopped capture.
    QMetaObject::invokeMethod(this, [this, message] { ReportError(message); }, Qt::QueuedConnection);
    UpdateEnabling();
  };
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget;
  layout->addWidget(Pages);

  SizePage = new QWidget;
  auto* size = new QVBoxLayout(SizePage);
  for (int mode = 0; mode < 3; ++mode) {
    SizeModes[mode] = new QRadioButton;
    SizeModes[mode]->setObjectName(QString("SizeMode%1").arg(mode));
    connect(SizeModes[mode], &QRadioButton::toggled, this, [this, mode](bool on) {
      // toggled also fires for the button being unchecked. Only the newly checked mode reaches the
      // model, and nothing is passed on while Refresh sets the buttons.
      if (Updating || !on) return;
      Model->SetSizeMode(mode);
      Refresh();
    });
    size->addWidget(SizeModes[mode]);
  }
  PixelGroup = new QGroupBox;
  PercentGroup = new QGroupBox;
  PixelWidth = NumberEdit("PixelWidth", &TVideoCapture::SetPixelWidth);
  PixelHeight = NumberEdit("PixelHeight", &TVideoCapture::SetPixelHeight);
  PercentWidth = NumberEdit("PercentWidth", &TVideoCapture::SetPercentWidth);
  PercentHeight = NumberEdit("PercentHeight", &TVideoCapture::SetPercentHeight);
  QLineEdit* edits[4] = {PixelWidth, PixelHeight, PercentWidth, PercentHeight};
  for (int i = 0; i < 4; ++i) {
    SizeLabels[i] = new QLabel;
    QGroupBox* group = i < 2 ? PixelGroup : PercentGroup;
    // The first edit of each group creates its grid, and the second finds it through layout().
    // Edits 0 and 1 go to the pixel group and 2 and 3 to the percent group. i % 2 picks the row:
    // width in row 0, height in row 1.
    auto* grid = group->layout() ? static_cast<QGridLayout*>(group->layout()) : new QGridLayout(group);
    grid->addWidget(SizeLabels[i], i % 2, 0);
    grid->addWidget(edits[i], i % 2, 1);
  }
  size->addWidget(PixelGroup);
  size->addWidget(PercentGroup);
  size->addStretch();
  Pages->addTab(SizePage, QString());

  PicturePage = new QWidget;
  auto* picture = new QGridLayout(PicturePage);
  FolderLabel = new QLabel;
  Folder = new QLineEdit;
  Folder->setObjectName("Folder");
  connect(Folder, &QLineEdit::editingFinished, this, [this] {
    Model->SetFolder(Folder->text().toStdString());
    // Clearing the modified flag lets Refresh replace the text with the model's folder again.
    Folder->setModified(false);
  });
  FolderButton = new QPushButton("...");
  FolderButton->setObjectName("SelectFolder");
  connect(FolderButton, &QPushButton::clicked, this, [this] { SelectFolder(); });
  SingleButton = new QPushButton;
  SingleButton->setObjectName("SingleCapture");
  connect(SingleButton, &QPushButton::clicked, this, [this] { SingleCapture(); });
  PictureText = new QLabel;
  PictureText->setObjectName("PictureText");
  PictureText->setWordWrap(true);
  picture->addWidget(FolderLabel, 0, 0, 1, 2);
  picture->addWidget(Folder, 1, 0);
  picture->addWidget(FolderButton, 1, 1);
  picture->addWidget(SingleButton, 2, 0, 1, 2);
  picture->addWidget(PictureText, 3, 0, 1, 2);
  picture->setRowStretch(4, 1);
  Pages->addTab(PicturePage, QString());

  VideoPage = new QWidget;
  auto* video = new QGridLayout(VideoPage);
  PeriodLabel = new QLabel;
  Period = new QSpinBox;
  Period->setObjectName("Period");
  // Refresh sets this box only when the value differs, and does so under Updating, so this handler
  // then returns without writing.
  connect(Period, &QSpinBox::valueChanged, this, [this](int value) {
    if (Updating) return;
    Model->SetPeriod(value);
    Refresh();
  });
  RateText = new QLabel;
  RateText->setObjectName("RateText");
  EncoderLabel = new QLabel;
  Encoder = new QComboBox;
  Encoder->setObjectName("Encoder");
  std::vector<std::string> encoders = TVideoRecorder::AvailableEncoders();
  std::sort(encoders.begin(), encoders.end());
  for (const std::string& name : encoders) Encoder->addItem(QString::fromStdString(name));
  // If the default name is not in the list, setCurrentText leaves the selection as it is.
  Encoder->setCurrentText(TVideoRecorder::DefaultEncoder);
  connect(Encoder, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { Model->File().SetEncoder(name.toStdString()); });
  FileText = new QLabel;
  FileText->setObjectName("FileText");
  ProgressText = new QLabel;
  ProgressText->setObjectName("ProgressText");
  video->addWidget(PeriodLabel, 0, 0);
  video->addWidget(Period, 0, 1);
  video->addWidget(RateText, 1, 0, 1, 2);
  video->addWidget(EncoderLabel, 2, 0);
  video->addWidget(Encoder, 2, 1);
  video->addWidget(FileText, 3, 0, 1, 2);
  video->addWidget(ProgressText, 4, 0, 1, 2);
  video->setRowStretch(5, 1);
  Pages->addTab(VideoPage, QString());

  auto* buttons = new QHBoxLayout;
  NewFileButton = new QPushButton;
  NewFileButton->setObjectName("NewFile");
  StartButton = new QPushButton;
  StartButton->setObjectName("StartCapture");
  StopButton = new QPushButton;
  StopButton->setObjectName("StopCapture");
  CloseButton = new QPushButton;
  CloseButton->setObjectName("CloseFile");
  connect(NewFileButton, &QPushButton::clicked, this, [this] { NewFile(); });
  connect(StartButton, &QPushButton::clicked, this, [this] { StartCapture(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { StopCapture(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseFile(); });
  for (QPushButton* button : {NewFileButton, StartButton, StopButton, CloseButton}) buttons->addWidget(button);
  layout->addLayout(buttons);
  Retranslate();
  UpdateEnabling();
}

// Removing itself here as well means the host is not left calling a destroyed window.
TVideoCaptureForm::~TVideoCaptureForm() { ToolHost().RemoveFrameListener(this); }

QLineEdit* TVideoCaptureForm::NumberEdit(const char* name, void (TVideoCapture::*setter)(int32_t)) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  // Only whole numbers count; the model clamps them, and the field then
  // shows the size that is used.
  connect(edit, &QLineEdit::editingFinished, this, [this, edit, setter] {
    // When the trimmed text gives no whole number, the model is left unchanged and Refresh puts
    // the model's value back in the field.
    if (std::optional<int32_t> value = ParseInteger(Trim(edit->text().toStdString()))) (Model.get()->*setter)(*value);
    // Resetting the flag before Refresh lets Refresh replace the typed text with the size the
    // model kept.
    edit->setModified(false);
    Refresh();
  });
  return edit;
}

void TVideoCaptureForm::Retranslate() {
  Pages->setTabText(0, Tr("SVideoCaptureSheetSize"));
  Pages->setTabText(1, Tr("SVideoCaptureSheetPicture"));
  Pages->setTabText(2, Tr("SVideoCaptureSheetVideo"));
  SizeModes[0]->setText(Tr("SVideoCaptureOwnSize"));
  SizeModes[1]->setText(Tr("SVideoCaptureSizeInPixels"));
  SizeModes[2]->setText(Tr("SVideoCaptureSizeInPercent"));
  PixelGroup->setTitle(Tr("SVideoCapturePixels"));
  PercentGroup->setTitle(Tr("SVideoCapturePercent"));
  for (int i = 0; i < 4; ++i) SizeLabels[i]->setText(Tr(i % 2 ? "SVideoCaptureHeight" : "SVideoCaptureWidth"));
  FolderLabel->setText(Tr("SVideoCaptureFolder"));
  FolderButton->setToolTip(Tr("SVideoCaptureSelectFolder"));
  SingleButton->setText(Tr("SVideoCaptureSingleCapture"));
  PeriodLabel->setText(Tr("SVideoCapturePeriod"));
  EncoderLabel->setText(Tr("SVideoCaptureEncoder"));
  NewFileButton->setText(Tr("SVideoCaptureNewFile"));
  StartButton->setText(Tr("SVideoCaptureMultipleCapture"));
  StopButton->setText(Tr("SAudioCaptureStop"));
  CloseButton->setText(Tr("SVideoCaptureCloseFile"));
  // Refresh sets the texts that start with a translated prefix again, such as the frame rate and
  // picture lines.
  Refresh();
}

void TVideoCaptureForm::Connect(TComputer& machine) {
  Model->SetDisplay(machine.Display());
  {
    TUpdateGuard guard(Updating);
    // The top of the range is one less than the frame rate, with 0 as the floor. A 50-frame
    // display allows 0 to 49, and a rate of 0 gives 0 to 0. The guard stops valueChanged from
    // writing a clamped value into the model.
    Period->setRange(0, std::max(machine.Display()->FrameRate() - 1, 0));
  }
  TToolForm::Connect(machine);  // the stored settings win over the picture's own size
  // AddFrameListener skips duplicates, so connecting again does not double the frame calls.
  ToolHost().AddFrameListener(this);
  Refresh();
}

void TVideoCaptureForm::Disconnect() {
  // The listener is removed first, so no frame reaches the model after its display is cleared.
  ToolHost().RemoveFrameListener(this);
  Model->SetDisplay(nullptr);
  TToolForm::Disconnect();
}

void TVideoCaptureForm::SaveOwnSettings(TQrWriter& writer) {
  Model->SaveSettings(writer);
  // The encoder is stored by its shown name, after the model's own keys.
  writer.WriteString("Encoder", Encoder->currentText().toStdString());
}

void TVideoCaptureForm::LoadOwnSettings(TQrReader& reader) {
  Model->LoadSettings(reader);
  std::string encoder = reader.ReadString("Encoder", Encoder->currentText().toStdString());
  // A stored encoder missing from the available list is ignored, and the current choice stays.
  if (Encoder->findText(QString::fromStdString(encoder)) >= 0) Encoder->setCurrentText(QString::fromStdString(encoder));
  Refresh();
}

void TVideoCaptureForm::SelectFolder() {
  std::optional<std::string> folder =
      ToolHost().Dialogs().SelectFolder(this, Translate("SVideoCaptureSelectFolder"), Model->Folder());
  if (!folder) return;
  Model->SetFolder(*folder);
  Refresh();
}

void TVideoCaptureForm::SingleCapture() {
  // The field's text is used even if editing was not finished, so a folder that is typed but not
  // confirmed still counts.
  Model->SetFolder(Folder->text().toStdString());
  try {
    LastPicture = Model->SingleCapture();
    // An empty name means nothing was saved, and Refresh then shows the nothing-to-capture note.
    // If an exception is thrown, both fields keep their earlier values.
    NothingCaptured = LastPicture.empty();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TVideoCaptureForm::NewFile() {
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().SaveFile(this, Translate("SVideoCaptureNewFile"), Translate("SVideoCaptureFilter"), type);
  if (!name) return;
  try {
    // A failure is reported, and Refresh then shows whatever state the model kept.
    Model->NewFile(*name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TVideoCaptureForm::StartCapture() {
  Model->StartCapture();
  Refresh();
}

void TVideoCaptureForm::StopCapture() {
  Model->StopCapture();
  Refresh();
}

void TVideoCaptureForm::CloseFile() {
  try {
    Model->CloseFile();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TVideoCaptureForm::FrameDone(bool) {
  // Frames are ignored unless capturing, including while a file is open but stopped.
  if (!Model->IsCapturing()) return;
  Model->OnFrame();
  // Each frame updates only the file and progress lines, not the whole window.
  UpdateProgress();
}

void TVideoCaptureForm::UpdateProgress() {
  bool open = Model->File().IsOpen();
  FileText->setText(open ? QString::fromStdString(Model->File().FileName()) : QString());
  ProgressText->setText(open ? QString::fromStdString(Model->ProgressText()) : QString());
}

void TVideoCaptureForm::UpdateEnabling() {
  bool capturing = Model->IsCapturing(), open = Model->File().IsOpen();
  // Idle means no open file and no capture. The settings that shape the file can change only then.
  bool idle = !capturing && !open;
  NewFileButton->setEnabled(idle);
  Period->setEnabled(idle);
  Encoder->setEnabled(idle);
  SizePage->setEnabled(idle);
  PicturePage->setEnabled(idle);
  // Close and Start need an open file and no running capture. Stop needs a running capture.
  CloseButton->setEnabled(!capturing && open);
  StartButton->setEnabled(!capturing && open);
  StopButton->setEnabled(capturing);
  int mode = Model->SizeMode();
  // Pixel fields are active only in mode 1 and percent fields only in mode 2, matching radio
  // buttons 0 to 2.
  PixelGroup->setEnabled(mode == 1);
  PercentGroup->setEnabled(mode == 2);
}

void TVideoCaptureForm::Refresh() {
  // A call set off by Refresh's own control updates returns here, so Refresh does not nest.
  if (Updating) return;
  TUpdateGuard guard(Updating);
  // SizeMode indexes the three radio buttons, so it must be 0, 1 or 2.
  SizeModes[Model->SizeMode()]->setChecked(true);
  const std::pair<QLineEdit*, int32_t> sizes[] = {{PixelWidth, Model->PixelWidth()},
                                                  {PixelHeight, Model->PixelHeight()},
                                                  {PercentWidth, Model->PercentWidth()},
                                                  {PercentHeight, Model->PercentHeight()}};
  for (auto& [edit, value] : sizes)
    if (!edit->isModified()) edit->setText(QString::number(value));
  if (!Folder->isModified()) Folder->setText(QString::fromStdString(Model->Folder()));
  if (Period->value() != Model->Period()) Period->setValue(Model->Period());
  RateText->setText(Tr("SVideoCaptureFramesPerSecond") + QString::fromStdString(Model->FramesPerSecondText()));
  QString pictures = Tr("SVideoCapturePictures") + QString::number(Model->PicturesSaved());
  // The nothing-captured note takes the place of the last file name. For example, 3 saved pictures
  // with a last file give two lines: the count and then the file name.
  if (NothingCaptured)
    pictures += "\n" + Tr("SVideoCaptureNothingToCapture");
  else if (!LastPicture.empty())
    pictures += "\n" + QString::fromStdString(LastPicture);
  PictureText->setText(pictures);
  UpdateProgress();
  UpdateEnabling();
}
