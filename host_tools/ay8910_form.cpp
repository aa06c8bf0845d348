/*
 * Builds a two-tab window over the machine's AY8910. The chip tab has the sound switch, model,
 * volume preset, clock, stereo layout, three pan bars and reset. The register tab has twelve
 * register fields and the selected-register box. User edits go straight to Chip; Refresh copies
 * the chip back into the widgets under TUpdateGuard, so the signals its setters raise are not
 * written back. Connect looks the chip up and Disconnect clears it. While Chip is null every
 * handler and Refresh does nothing and FieldValue gives 0. Register reads and writes go through
 * the chip's own select-and-data port, which is why every access saves and restores the selection.
 */
#include "host_tools/ay8910_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chips/sound/ay8910.h"
#include "chips/sound/ay8910_volumes.h"
#include "computer/computer.h"
#include "framework/text_util.h"
#include "output/sound_buffer.h"

namespace {
// The register page: low register, high register (-1 for single registers).
struct TRegisterField {
  const char* Name;
  int Low, High;
};
// Fields in display order. A pair takes its low byte from Low and its high byte from High, so
// R12R11 is R11 | R12 << 8.
constexpr TRegisterField RegisterMap[TAY8910Form::RegisterFields] = {
    {"R1R0", 0, 1},  {"R3R2", 2, 3},  {"R5R4", 4, 5},    {"R6", 6, -1},   {"R7", 7, -1},   {"R8", 8, -1},
    {"R9", 9, -1},   {"R10", 10, -1}, {"R12R11", 11, 12}, {"R13", 13, -1}, {"R14", 14, -1}, {"R15", 15, -1}};
// Values offered in the editable clock box; ClockEdited also accepts any other integer typed
// there.
const char* const Clocks[] = {"1500000", "1747200", "1750000", "1772700", "1773400", "1774400", "2000000", "3500000"};
// The three named layouts fill Stereo indexes 0 to 2. The custom entry added after them is index
// 3, which StereoChosen and Retranslate depend on.
const char* const Layouts[] = {"ABC", "ACB", "BAC"};

// Prefixes the hex text from IntToHex with '$', the form in which the register fields show values.
QString HexText(uint32_t value, int digits) { return QString::fromStdString("$" + IntToHex(value, digits)); }
}  // namespace

TAY8910Form::TAY8910Form() : TToolForm("TAY8910Form", "SAY8910FormCaption", "SAY8910Item") {
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget;
  layout->addWidget(Pages);

  auto* chip_page = new QWidget;
  auto* chip = new QGridLayout(chip_page);
  Enabled = new QCheckBox;
  Enabled->setObjectName("SoundEnabled");
  // The Updating check keeps Refresh's setChecked from writing the same value back to the chip.
  connect(Enabled, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Chip) Chip->SoundEnabled = on;
  });
  ModelLabel = new QLabel;
  Model = new QComboBox;
  Model->setObjectName("Model");
  Model->addItems({"AY-3-8910", "YM-2149"});
  // activated is raised only by a user choice, never by setCurrentIndex in Refresh. Index 1 is
  // YM-2149 because of the addItems order.
  connect(Model, &QComboBox::activated, this, [this](int index) {
    if (Chip) Chip->YM2149 = index == 1;
  });
  VolumeLabel = new QLabel;
  Volumes = new QComboBox;
  Volumes->setObjectName("Volumes");
  // The bounds test rejects indexes outside the preset list, since Retranslate rebuilds the box
  // from that list. Refresh then shows the table the chip really holds.
  connect(Volumes, &QComboBox::activated, this, [this](int index) {
    if (!Chip || index < 0 || index >= int(AY8910VolumePresets().size())) return;
    Chip->SetVolumeTable(AY8910PresetVolumes(index));
    Refresh();
  });
  ClockLabel = new QLabel;
  Clock = new QComboBox;
  Clock->setObjectName("Clock");
  // NoInsert keeps typed values out of the item list; the text is only read by ClockEdited.
  Clock->setEditable(true);
  Clock->setInsertPolicy(QComboBox::NoInsert);
  for (const char* hz : Clocks) Clock->addItem(hz);
  // Both picking an item and finishing typing go through ClockEdited.
  connect(Clock, &QComboBox::activated, this, [this] { ClockEdited(); });
  connect(Clock->lineEdit(), &QLineEdit::editingFinished, this, [this] { ClockEdited(); });
  ResetButton = new QPushButton;
  ResetButton->setObjectName("Reset");
  connect(ResetButton, &QPushButton::clicked, this, [this] {
    if (!Chip) return;
    Chip->Reset();
    Refresh();
  });
  StereoLabel = new QLabel;
  Stereo = new QComboBox;
  Stereo->setObjectName("Stereo");
  for (const char* name : Layouts) Stereo->addItem(name);
  // Index 3, the custom layout; its text is set in Retranslate.
  Stereo->addItem(QString());  // custom
  connect(Stereo, &QComboBox::activated, this, [this](int index) { StereoChosen(index); });
  chip->addWidget(Enabled, 0, 0, 1, 2);
  chip->addWidget(ModelLabel, 1, 0);
  chip->addWidget(Model, 1, 1);
  chip->addWidget(VolumeLabel, 2, 0);
  chip->addWidget(Volumes, 2, 1);
  chip->addWidget(ClockLabel, 3, 0);
  chip->addWidget(Clock, 3, 1);
  chip->addWidget(StereoLabel, 4, 0);
  chip->addWidget(Stereo, 4, 1);
  for (int i = 0; i < 3; ++i) {
    // Each slider's value is the buffer's RightPan, and LeftPan is 256 minus it. For example, 64
    // gives left 192 and right 64. The sliders stay disabled until the custom layout is chosen.
    Pans[i] = new QSlider(Qt::Horizontal);
    Pans[i]->setObjectName(QString("Pan%1").arg(QChar('A' + i)));
    Pans[i]->setRange(0, 256);
    Pans[i]->setEnabled(false);
    connect(Pans[i], &QSlider::valueChanged, this, [this, i](int value) {
      // Channel i's buffer, or null when there is no chip or the chip has no such buffer; in
      // either case the move is ignored.
      TSoundBuffer* buffer = Chip ? (i == 0 ? Chip->BufferA() : i == 1 ? Chip->BufferB() : Chip->BufferC()) : nullptr;
      if (Updating || !buffer) return;
      buffer->LeftPan = 256 - value;
      buffer->RightPan = value;
      buffer->SetChannel(3);
    });
    // The pan rows for channels A, B and C are rows 5 to 7, below the stereo row.
    chip->addWidget(new QLabel(QString(QChar('A' + i))), 5 + i, 0);
    chip->addWidget(Pans[i], 5 + i, 1);
  }
  chip->addWidget(ResetButton, 8, 1);
  chip->setRowStretch(9, 1);
  Pages->addTab(chip_page, QString());

  auto* register_page = new QWidget;
  auto* registers = new QGridLayout(register_page);
  // Two columns of six. The row is field % 6 and the column pair is field / 6 times 2, so field 7
  // (R10) goes in row 1, columns 2 and 3.
  for (int field = 0; field < RegisterFields; ++field) {
    FieldLabels[field] = new QLabel(RegisterMap[field].Name);
    Fields[field] = new QLineEdit;
    Fields[field]->setObjectName(RegisterMap[field].Name);
    connect(Fields[field], &QLineEdit::editingFinished, this, [this, field] {
      std::optional<int32_t> value = ParseInteger(Trim(Fields[field]->text().toStdString()));
      // Single registers take 0 to 0xFF and pairs take 0 to 0xFFFF. Bad or out-of-range text is
      // dropped, and clearing the modified flag lets Refresh put the chip's value back once the
      // field loses focus.
      if (value && *value >= 0 && *value <= (RegisterMap[field].High < 0 ? 0xFF : 0xFFFF))
        WriteField(field, uint16_t(*value));
      Fields[field]->setModified(false);
      Refresh();
    });
    registers->addWidget(FieldLabels[field], field % 6, (field / 6) * 2);
    registers->addWidget(Fields[field], field % 6, (field / 6) * 2 + 1);
  }
  SelectedLabel = new QLabel;
  SelectedRegister = new QLineEdit;
  SelectedRegister->setObjectName("SelectedRegister");
  connect(SelectedRegister, &QLineEdit::editingFinished, this, [this] {
    std::optional<int32_t> value = ParseInteger(Trim(SelectedRegister->text().toStdString()));
    // Accepts 0 to 255; anything else leaves the selection as it was.
    if (Chip && value && *value >= 0 && *value <= 0xFF) Chip->SelectRegister(uint8_t(*value));
    SelectedRegister->setModified(false);
    Refresh();
  });
  registers->addWidget(SelectedLabel, 6, 0);
  registers->addWidget(SelectedRegister, 6, 1);
  registers->setRowStretch(7, 1);
  Pages->addTab(register_page, QString());
  Retranslate();
}

void TAY8910Form::Retranslate() {
  Pages->setTabText(0, Tr("SAY8910SheetChip"));
  Pages->setTabText(1, Tr("SAY8910SheetRegisters"));
  Enabled->setText(Tr("SSoundEnabled"));
  ModelLabel->setText(Tr("SAY8910Model"));
  VolumeLabel->setText(Tr("SAY8910Volumes"));
  ClockLabel->setText(Tr("SAY8910Clock"));
  ResetButton->setText(Tr("SAY8910Reset"));
  StereoLabel->setText(Tr("SAY8910Stereo"));
  Stereo->setItemText(3, Tr("SAY8910StereoCustom"));
  SelectedLabel->setText(Tr("SAY8910SelectedRegister"));
  {
    // clear() loses the current index, so the index is saved before the presets are re-added in
    // the new language and restored afterwards.
    TUpdateGuard guard(Updating);
    int current = Volumes->currentIndex();
    Volumes->clear();
    for (const TAY8910VolumePreset& preset : AY8910VolumePresets()) Volumes->addItem(Tr(preset.Label));
    Volumes->setCurrentIndex(current);
  }
  Refresh();
}

void TAY8910Form::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // May be null when the machine has no AY8910, which leaves the window inert.
  Chip = machine.FindDevice<TAY8910>();
  Refresh();
}

void TAY8910Form::Disconnect() {
  Chip = nullptr;
  TToolForm::Disconnect();
}

// The window reads and writes through the chip's own register port, and
// puts the program's register selection back afterwards.
uint8_t TAY8910Form::ReadRegister(int index) const {
  uint8_t selected = Chip->CurrentRegister();
  Chip->SelectRegister(uint8_t(index));
  uint8_t value = Chip->ReadData();
  Chip->SelectRegister(selected);
  return value;
}

void TAY8910Form::WriteRegister(int index, uint8_t value) {
  uint8_t selected = Chip->CurrentRegister();
  Chip->SelectRegister(uint8_t(index));
  Chip->WriteData(value);
  Chip->SelectRegister(selected);
}

// Returns 0 with no chip or a field out of range. For a pair with R1 = 0x03 and R0 = 0x40, R1R0
// reads 0x0340.
uint16_t TAY8910Form::FieldValue(int field) const {
  if (!Chip || field < 0 || field >= RegisterFields) return 0;
  const TRegisterField& f = RegisterMap[field];
  uint16_t value = ReadRegister(f.Low);
  if (f.High >= 0) value = uint16_t(value | (ReadRegister(f.High) << 8));
  return value;
}

void TAY8910Form::WriteField(int field, uint16_t value) {
  if (!Chip || field < 0 || field >= RegisterFields) return;
  const TRegisterField& f = RegisterMap[field];
  // The low byte is written first, then the high byte if the field is a pair.
  WriteRegister(f.Low, uint8_t(value));
  if (f.High >= 0) WriteRegister(f.High, uint8_t(value >> 8));
}

void TAY8910Form::ClockEdited() {
  if (!Chip) return;
  // Text that is not a number leaves the clock unchanged; the chip's clock is shown again once the
  // box is neither modified nor focused.
  if (std::optional<int32_t> hz = ParseInteger(Trim(Clock->currentText().toStdString()))) Chip->SetClock(*hz);
  Clock->lineEdit()->setModified(false);
  Refresh();
}

// The layouts only switch the position bars; the buffers keep their routing.
void TAY8910Form::StereoChosen(int index) {
  // Only the custom entry, index 3, lets the user move the pan bars.
  for (QSlider* pan : Pans) pan->setEnabled(index == 3);
}

void TAY8910Form::Refresh() {
  // Returning while Updating stops re-entry when a setter's signal leads back into Refresh.
  if (Updating || !Chip) return;
  TUpdateGuard guard(Updating);
  Enabled->setChecked(Chip->SoundEnabled);
  Model->setCurrentIndex(Chip->YM2149 ? 1 : 0);
  Volumes->setCurrentIndex(FindAY8910VolumePreset(Chip->Volumes()));
  // Boxes the user is typing in, or has changed and not yet committed, are left alone so Refresh
  // does not wipe their input.
  if (!Clock->lineEdit()->isModified() && !Clock->lineEdit()->hasFocus())
    Clock->setEditText(QString::number(Chip->Clock()));
  TSoundBuffer* buffers[3] = {Chip->BufferA(), Chip->BufferB(), Chip->BufferC()};
  for (int i = 0; i < 3; ++i)
    if (buffers[i]) Pans[i]->setValue(buffers[i]->RightPan);
  for (int field = 0; field < RegisterFields; ++field)
    if (!Fields[field]->isModified() && !Fields[field]->hasFocus())
      Fields[field]->setText(HexText(FieldValue(field), RegisterMap[field].High < 0 ? 2 : 4));
  if (!SelectedRegister->isModified() && !SelectedRegister->hasFocus())
    SelectedRegister->setText(QString::number(Chip->CurrentRegister()));
}
