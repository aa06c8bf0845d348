/*
 * Runs the tape recorder window for the machine's TTape: size and position labels, a seek slider,
 * transport buttons, and loading and saving tape files. Connect chains onto the tape's OnChange:
 * it calls the previous callback first, then restarts a 100 ms single-shot timer, so a burst of
 * changes costs one Refresh. Each button handler checks Tape, runs its command and refreshes.
 * Refresh rebuilds every value and enabled state under TUpdateGuard, so the slider's valueChanged
 * does not seek back. Position and Length count bits, eight to each byte of Cassette(), while the
 * slider works in bytes.
 */
#include "host_tools/tape_recorder_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "chips/tape/tape.h"
#include "chips/tape/tape_files.h"
#include "computer/computer.h"
#include "framework/file_formats.h"
#include "framework/languages.h"
#include "framework/text_util.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "output/emulator_renderer.h"

namespace {
// The two tables share an index, so entry i of each describes row i of the grid. Both must have
// five entries for the loops over Captions and Values.
const char* const CaptionIds[5] = {"STapeRecorderSizeBytes", "STapeRecorderSizeBits", "STapeRecorderDurationSeconds",
                                   "STapeRecorderCurrentPositionBytes", "STapeRecorderCurrentPosition"};
const char* const ValueNames[5] = {"SizeBytes", "SizeBits", "Duration", "PositionBytes", "PositionPercent"};

// The tape files load into and save from the window's machine only.
class TTapeContext : public TDocumentContext {
 public:
  // Machine and SwitchMachine both return the window's machine, so an importer that asks for
  // another machine by name still gets this one. ConfirmProgramFile does nothing.
  explicit TTapeContext(TMachine* machine) : Current(machine) {}
  TMachine* Machine() override { return Current; }
  TMachine* SwitchMachine(const std::string&) override { return Current; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

 private:
  TMachine* Current;
};

// T3 comes first and WAV second, so filter index 2 means WAV in LoadFile and SaveFile.
std::string TapeFilter() {
  return FilterText(TImporterT3::GetFilter()) + "|" + FilterText(TImporterTapeWAV::GetFilter());
}
}  // namespace

TTapeRecorderForm::TTapeRecorderForm() : TToolForm("TTapeRecorderForm", "STapeRecorderFormCaption", "STapeRecorderItem") {
  auto* layout = new QVBoxLayout(this);
  auto* info = new QGridLayout;
  for (int i = 0; i < 5; ++i) {
    Captions[i] = new QLabel;
    Values[i] = new QLabel;
    Values[i]->setObjectName(ValueNames[i]);
    info->addWidget(Captions[i], i, 0);
    info->addWidget(Values[i], i, 1);
  }
  layout->addLayout(info);
  Position = new QSlider(Qt::Horizontal);
  Position->setObjectName("Position");
  connect(Position, &QSlider::valueChanged, this, [this](int value) {
    // The slider counts bytes and Seek takes bits, so value 10 seeks to bit 80.
    if (!Updating && Tape) Tape->Seek(int64_t(value) * 8);
  });
  layout->addWidget(Position);
  auto* transport = new QHBoxLayout;
  // These buttons get no action here; their clicks go to Transport below with a TTape method each.
  PlayButton = Button("Play", nullptr);
  PauseButton = Button("Pause", nullptr);
  PauseButton->setCheckable(true);
  StopButton = Button("Stop", nullptr);
  RecordButton = Button("Record", nullptr);
  StartButton = Button("RewindToStart", nullptr);
  EndButton = Button("WindToEnd", nullptr);
  ClearButton = Button("Clear", nullptr);
  connect(PlayButton, &QPushButton::clicked, this, [this] { Transport(&TTape::Play); });
  connect(PauseButton, &QPushButton::clicked, this, [this] { Transport(&TTape::TogglePause); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Transport(&TTape::Stop); });
  connect(RecordButton, &QPushButton::clicked, this, [this] { Transport(&TTape::StartRecording); });
  connect(StartButton, &QPushButton::clicked, this, [this] { Transport(&TTape::RewindToStart); });
  connect(EndButton, &QPushButton::clicked, this, [this] { Transport(&TTape::WindToEnd); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { Transport(&TTape::Clear); });
  PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  PauseButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  StopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  StartButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
  EndButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
  for (QPushButton* b : {StartButton, PlayButton, PauseButton, StopButton, RecordButton, EndButton, ClearButton})
    transport->addWidget(b);
  layout->addLayout(transport);
  auto* files = new QHBoxLayout;
  LoadButton = Button("Load", &TTapeRecorderForm::LoadFile);
  SaveButton = Button("Save", &TTapeRecorderForm::SaveFile);
  files->addWidget(LoadButton);
  files->addWidget(SaveButton);
  files->addStretch();
  layout->addLayout(files);
  // Each tape change restarts the timer, so Refresh runs once, 100 ms after the last change of a
  // burst.
  ChangeTimer = new QTimer(this);
  ChangeTimer->setSingleShot(true);
  ChangeTimer->setInterval(100);
  connect(ChangeTimer, &QTimer::timeout, this, [this] { Refresh(); });
  Retranslate();
}

// Unhook puts back the tape's callback, because the installed lambda captures this and must not
// outlive the form.
TTapeRecorderForm::~TTapeRecorderForm() { Unhook(); }

QPushButton* TTapeRecorderForm::Button(const char* name, void (TTapeRecorderForm::*action)()) {
  auto* button = new QPushButton;
  button->setObjectName(name);
  // A null action leaves the button unconnected, for buttons wired by the caller.
  if (action) connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
  return button;
}

void TTapeRecorderForm::Retranslate() {
  for (int i = 0; i < 5; ++i) Captions[i]->setText(Tr(CaptionIds[i]));
  PlayButton->setToolTip(Tr("STapeRecorderPlay"));
  PauseButton->setToolTip(Tr("STapeRecorderPause"));
  StopButton->setToolTip(Tr("STapeRecorderStop"));
  RecordButton->setText(Tr("STapeRecorderRecord"));
  StartButton->setToolTip(Tr("STapeRecorderRewindToStart"));
  EndButton->setToolTip(Tr("STapeRecorderWindToEnd"));
  ClearButton->setText(Tr("STapeRecorderClear"));
  LoadButton->setText(Tr("STapeRecorderLoad"));
  SaveButton->setText(Tr("STapeRecorderSave"));
}

void TTapeRecorderForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Tape = machine.FindDevice<TTape>();
  // With no tape, Tape stays null; the handlers then do nothing and Refresh disables the controls.
  if (Tape) {
    // Another listener (the status bar) keeps being told.
    PreviousOnChange = Tape->OnChange;
    // The callback only starts the timer, keeping widget updates out of the tape's own call.
    Tape->OnChange = [this] {
      if (PreviousOnChange) PreviousOnChange();
      ChangeTimer->start();
    };
  }
  Refresh();
}

void TTapeRecorderForm::Unhook() {
  // The callback that was there before Connect goes back. With no tape, this only clears the saved
  // copy.
  if (Tape) Tape->OnChange = PreviousOnChange;
  PreviousOnChange = nullptr;
  Tape = nullptr;
}

void TTapeRecorderForm::Disconnect() {
  Unhook();
  // Stopping the timer drops a refresh still pending for the old tape.
  ChangeTimer->stop();
  TToolForm::Disconnect();
}

void TTapeRecorderForm::Transport(void (TTape::*command)()) {
  if (!Tape) return;
  (Tape->*command)();
  Refresh();
}

void TTapeRecorderForm::LoadFile() {
  if (!Tape) return;
  // The dialog returns the chosen filter in type: 2 means WAV. Anything else, including 0 for a
  // filter not found, means T3.
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().OpenFile(this, Translate("STapeRecorderLoad"), TapeFilter(), type);
  if (!name) return;
  try {
    // The context keeps the import on this window's machine.
    TTapeContext context(Machine());
    if (type == 2)
      TImporterTapeWAV(*name).Import(context);
    else
      TImporterT3(*name).Import(context);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TTapeRecorderForm::SaveFile() {
  if (!Tape) return;
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().SaveFile(this, Translate("STapeRecorderSave"), TapeFilter(), type);
  if (!name) return;
  try {
    TTapeContext context(Machine());
    std::unique_ptr<TEmulatorExporter> exporter;
    if (type == 2)
      exporter = std::make_unique<TExporterTapeWAV>(*name);
    else
      exporter = std::make_unique<TExporterT3>(*name);
    exporter->Export(context);  // replaces the file once it is complete
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TTapeRecorderForm::Refresh() {
  if (Updating) return;
  TUpdateGuard guard(Updating);
  // A missing tape and a zero or negative Length both count as empty.
  bool empty = !Tape || Tape->Length <= 0;
  int64_t bytes = Tape ? int64_t(Tape->Cassette().size()) : 0;
  if (empty) {
    for (QLabel* value : Values) value->clear();
  } else {
    // The shown position is a 1-based byte: bits 0..7 are byte 1, and bit 16 is byte 3.
    int64_t position = Tape->Position / 8 + 1;
    Values[0]->setText(QString::fromStdString(GroupDigits(bytes)));
    Values[1]->setText(QString::fromStdString(GroupDigits(Tape->Length)));
    // Duration is shown in whole seconds. A zero sample rate shows "?" instead of dividing by
    // zero.
    Values[2]->setText(Tape->SampleRate > 0 ? QString::number(Tape->Length / Tape->SampleRate) : QStringLiteral("?"));
    Values[3]->setText(QString::fromStdString(GroupDigits(position)));
    // The percentage uses the 1-based byte: byte 5 of 20 shows 25%, and a cassette of 0 bytes
    // shows 0%.
    Values[4]->setText(QString::number(bytes > 0 ? position * 100 / bytes : 0) + "%");
  }
  Position->setEnabled(!empty);
  // The range is 0..bytes-1; for 0 bytes the max keeps it at 0..0.
  Position->setRange(0, int(std::max<int64_t>(bytes - 1, 0)));
  Position->setValue(Tape ? Tape->Position / 8 : 0);
  bool stopped = !Tape || Tape->State == TTape::Stopped;
  // Play is disabled only while recording, and Record only while playing.
  PlayButton->setEnabled(Tape && Tape->State != TTape::Recording);
  RecordButton->setEnabled(Tape && Tape->State != TTape::Playing);
  StopButton->setEnabled(!stopped);
  PauseButton->setEnabled(Tape != nullptr);
  PauseButton->setChecked(Tape && Tape->Paused);
  // Rewind needs a position past the start, and Wind a position before the last bit, Length - 1.
  StartButton->setEnabled(!empty && Tape->Position > 0);
  EndButton->setEnabled(!empty && Tape->Position < Tape->Length - 1);
  ClearButton->setEnabled(!empty);
  SaveButton->setEnabled(!empty);
  LoadButton->setEnabled(Tape != nullptr);
}
