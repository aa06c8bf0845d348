/*
 * Builds a two-page window over the connected machine's TDrawDevice: a palette page with four
 * adjustment rows, a palette profile list, a colour grid with readouts and a default button, and a
 * distortion page with an enable box, a filter list and a 7x7 weight table. Each user action
 * writes into the display and then calls Refresh, which copies the display's whole state back into
 * the controls while the Updating flag is held. Handlers return early while Updating is set, so
 * the setValue, setChecked and setText calls made by Refresh are not written back. Grid edits and
 * loaded files both go through ApplyCustom, which stores the colours as the custom palette and
 * selects it. Palette controls act only when the main surface has 8 bits per pixel.
 */
#include "host_tools/monitor_form.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "computer/computer.h"
#include "framework/languages.h"
#include "framework/text_util.h"
#include "host_tools/color_grid.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "output/draw_device.h"
#include "output/palette_file.h"

namespace {
// Indices into Adjust; AdjustChanged switches on them, and RowSaturation falls to its default
// case.
enum { RowBrightness, RowContrast, RowHue, RowSaturation };
// Column counts offered by the View menu; entry i belongs to LayoutActions[i], and SetGridColumns
// checks the action whose count matches.
constexpr int GridLayouts[3] = {4, 8, 16};
}  // namespace

TMonitorForm::TMonitorForm() : TToolForm("TMonitorForm", "SMonitorFormCaption", "SMonitorItem") {
  auto* layout = new QVBoxLayout(this);
  auto* menu_bar = new QMenuBar(this);
  layout->setMenuBar(menu_bar);
  FileMenu = menu_bar->addMenu(QString());
  LoadAction = FileMenu->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString(), this,
                                   [this] { LoadPalette(); });
  SaveAction = FileMenu->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this,
                                   [this] { SavePalette(); });
  FileMenu->addSeparator();
  CloseAction = FileMenu->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this,
                                    [this] { close(); });
  ViewMenu = menu_bar->addMenu(QString());
  // A QActionGroup is exclusive by default, so only one layout action stays checked.
  auto* layouts = new QActionGroup(this);
  for (int i = 0; i < 3; ++i) {
    int columns = GridLayouts[i];
    LayoutActions[i] = ViewMenu->addAction(QStringLiteral("%1 x %1").arg(columns), this,
                                           [this, columns] { SetGridColumns(columns); });
    LayoutActions[i]->setCheckable(true);
    layouts->addAction(LayoutActions[i]);
  }
  // Matches the 16 columns that Connect sets.
  LayoutActions[2]->setChecked(true);

  Pages = new QTabWidget(this);
  layout->addWidget(Pages);
  PalettePage = new QWidget;
  auto* palette = new QGridLayout(PalettePage);
  // The call order must follow the enum, because the index chooses both the Adjust slot and the
  // setter in AdjustChanged; brightness spans -255..255, contrast and hue -100..100, saturation
  // 0..100.
  BuildAdjustRow(RowBrightness, "Brightness", "SMonitorBrightness", -255, 255);
  BuildAdjustRow(RowContrast, "Contrast", "SMonitorContrast", -100, 100);
  BuildAdjustRow(RowHue, "Hue", "SMonitorHue", -100, 100);
  BuildAdjustRow(RowSaturation, "Saturation", "SMonitorSaturation", 0, 100);
  for (int i = 0; i < 4; ++i) {
    palette->addWidget(Adjust[i].Label, i, 0);
    palette->addWidget(Adjust[i].Slider, i, 1);
    palette->addWidget(Adjust[i].Edit, i, 2);
  }
  ProfileLabel = new QLabel;
  Profile = new QComboBox;
  Profile->setObjectName("Profile");
  // activated is emitted only for user choices, not for setCurrentIndex, so FillProfiles and
  // Refresh can move the selection without selecting a palette again.
  connect(Profile, &QComboBox::activated, this, [this](int index) { SelectProfile(index); });
  palette->addWidget(ProfileLabel, 4, 0);
  palette->addWidget(Profile, 4, 1, 1, 2);
  Grid = new TColorGrid;
  Grid->setObjectName("Grid");
  connect(Grid, &TColorGrid::CellClicked, this, [this](int index) { EditColor(index); });
  palette->addWidget(Grid, 5, 0, 1, 3);
  IndexText = new QLabel;
  IndexText->setObjectName("IndexText");
  RgbText = new QLabel;
  RgbText->setObjectName("RgbText");
  HtmlText = new QLabel;
  HtmlText->setObjectName("HtmlText");
  palette->addWidget(IndexText, 6, 0, 1, 3);
  palette->addWidget(RgbText, 7, 0, 1, 3);
  palette->addWidget(HtmlText, 8, 0, 1, 3);
  DefaultButton = new QPushButton;
  DefaultButton->setObjectName("Default");
  connect(DefaultButton, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  palette->addWidget(DefaultButton, 9, 2);
  Pages->addTab(PalettePage, QString());

  DistortionPage = new QWidget;
  auto* distortion = new QGridLayout(DistortionPage);
  DistortionEnabled = new QCheckBox;
  DistortionEnabled->setObjectName("DistortionEnabled");
  // toggled is also emitted by setChecked in Refresh, so the Updating check keeps that echo out of
  // the distorter.
  connect(DistortionEnabled, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !Display()) return;
    Display()->Distorter().Enabled = on;
    UpdateDistortionEnabling();
  });
  distortion->addWidget(DistortionEnabled, 0, 0, 1, 2);
  FilterLabel = new QLabel;
  FilterList = new QComboBox;
  FilterList->setObjectName("Filter");
  // The list index is passed straight to SelectFilter, which relies on Retranslate having filled
  // the list in the distorter's filter order.
  connect(FilterList, &QComboBox::activated, this, [this](int index) {
    if (!Display()) return;
    Display()->Distorter().SelectFilter(index);
    Refresh();
  });
  distortion->addWidget(FilterLabel, 1, 0);
  distortion->addWidget(FilterList, 1, 1);
  MatrixLabel = new QLabel;
  distortion->addWidget(MatrixLabel, 2, 0, 1, 2);
  // The items are created up front so that Refresh and MatrixEdited can always dereference item(r,
  // c).
  Matrix = new QTableWidget(7, 7);
  Matrix->setObjectName("Matrix");
  Matrix->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Matrix->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      Matrix->setItem(r, c, item);
    }
  // setText in Refresh also emits itemChanged; MatrixEdited drops those calls while Updating is
  // set.
  connect(Matrix, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { MatrixEdited(item); });
  distortion->addWidget(Matrix, 3, 0, 1, 2);
  Pages->addTab(DistortionPage, QString());
  // Before Connect, Display() is null, so only the fixed captions and the readouts are filled
  // here.
  Retranslate();
  RefreshWhileShown();  // documents and settings change the display under the window
}

// The slider and the spin box get the same range and both report to AdjustChanged with the same
// index; they are kept in step by Refresh rather than by linking them to each other. Dragging
// Brightness to 40 calls SetBrightness(40), and Refresh then sets the spin box to 40 under the
// guard.
void TMonitorForm::BuildAdjustRow(int index, const char* name, const char* text_id, int minimum, int maximum) {
  TAdjustRow& row = Adjust[index];
  row.TextId = text_id;
  row.Label = new QLabel;
  row.Slider = new QSlider(Qt::Horizontal);
  row.Slider->setObjectName(name);
  row.Slider->setRange(minimum, maximum);
  row.Edit = new QSpinBox;
  row.Edit->setObjectName(QString(name) + "Edit");
  row.Edit->setRange(minimum, maximum);
  connect(row.Slider, &QSlider::valueChanged, this, [this, index](int value) { AdjustChanged(index, value); });
  connect(row.Edit, &QSpinBox::valueChanged, this, [this, index](int value) { AdjustChanged(index, value); });
}

void TMonitorForm::Retranslate() {
  FileMenu->setTitle(Tr("SFileMenuHint"));
  ViewMenu->setTitle(Tr("SViewMenu"));
  LoadAction->setText(Tr("SMonitorLoadPalette"));
  SaveAction->setText(Tr("SMonitorSavePalette"));
  CloseAction->setText(Tr("SCloseWindowItem"));
  Pages->setTabText(0, Tr("SMonitorSheetPalette"));
  Pages->setTabText(1, Tr("SMonitorSheetDistortion"));
  // TextId is kept so that a language change can relabel each row.
  for (TAdjustRow& row : Adjust) row.Label->setText(Tr(row.TextId));
  ProfileLabel->setText(Tr("SMonitorProfile"));
  DefaultButton->setText(Tr("SDefault"));
  DistortionEnabled->setText(Tr("SMonitorEnableDistortion"));
  FilterLabel->setText(Tr("SMonitorFilter"));
  MatrixLabel->setText(Tr("SMonitorDistortMatrix"));
  // Profile and filter names come from the display, so they are listed only when connected; the
  // guard keeps Refresh idle while the list is cleared and refilled.
  if (Display()) {
    FillProfiles();
    TUpdateGuard guard(Updating);
    FilterList->clear();
    const TFilters& filters = Display()->Distorter().Filters();
    for (int i = 0; i < filters.Count(); ++i) FilterList->addItem(Tr(filters.Get(i).Name));
    FilterList->setCurrentIndex(Display()->Distorter().FilterIndex());
  }
  UpdateReadouts();
}

// Null whenever no machine is connected, and every handler tests for that.
TDrawDevice* TMonitorForm::Display() const { return Machine() ? Machine()->Display() : nullptr; }

// Palette editing needs an 8-bit main surface; at other depths Connect disables the grid and the
// profile list and hides the readouts.
bool TMonitorForm::HasPaletteColors() const { return Display() && Display()->MainSurface()->BitCount() == 8; }

void TMonitorForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Retranslate();
  bool indexed = HasPaletteColors();
  Grid->setEnabled(indexed);
  Profile->setEnabled(indexed);
  for (QLabel* label : {IndexText, RgbText, HtmlText}) label->setVisible(indexed);
  // Brings the display and the combo box to the display's current palette and fills the grid.
  if (indexed) SelectProfile(Display()->PaletteIndex());
  Pages->setCurrentIndex(0);
  // Each connection starts again with the 16-column layout and the check mark that goes with it.
  SetGridColumns(16);
  Refresh();
}

void TMonitorForm::Disconnect() {
  // Empties the grid so that colours from the previous machine are not shown.
  Grid->SetColors({});
  TToolForm::Disconnect();
}

void TMonitorForm::FillProfiles() {
  TUpdateGuard guard(Updating);
  Profile->clear();
  if (!Display()) return;
  const TEmPalettes& palettes = Display()->Palettes;
  for (int i = 0; i < palettes.Count(); ++i) Profile->addItem(Tr(palettes.Get(i).Name));
  // -1 leaves the combo box blank when the display has no palettes.
  Profile->setCurrentIndex(palettes.Count() ? Display()->PaletteIndex() : -1);
}

void TMonitorForm::ShowGridColors() {
  if (!HasPaletteColors()) {
    Grid->SetColors({});
    return;
  }
  // A palette shorter than the machine's colour count leaves the rest black.
  std::vector<TRgb> colours = Display()->Colors;
  // Entries beyond ColorCount are also dropped, so a 256-entry palette on a 16-colour machine
  // fills 16 cells.
  colours.resize(size_t(Display()->ColorCount()));
  Grid->SetColors(colours);
  UpdateReadouts();
}

void TMonitorForm::SelectProfile(int index) {
  if (!Display()) return;
  // The combo box then follows the index the display reports, not the one that was requested.
  Display()->SelectPalette(index);
  {
    TUpdateGuard guard(Updating);
    if (Display()->Palettes.Count()) Profile->setCurrentIndex(Display()->PaletteIndex());
  }
  ShowGridColors();
  Refresh();
}

// The setters bypass AdjustChanged; SelectProfile ends in Refresh, which pulls the new values into
// the sliders and spin boxes.
void TMonitorForm::RestoreDefaults() {
  TDrawDevice* display = Display();
  if (!display) return;
  display->SetBrightness(0);
  display->SetContrast(0);
  display->SetHue(0);
  display->SetSaturation(100);
  SelectProfile(0);
}

// Updating blocks the echo from Refresh's setValue calls; a slider and its spin box both land here
// with the same row.
void TMonitorForm::AdjustChanged(int row, int value) {
  TDrawDevice* display = Display();
  if (Updating || !display) return;
  switch (row) {
    case RowBrightness: display->SetBrightness(value); break;
    case RowContrast: display->SetContrast(value); break;
    case RowHue: display->SetHue(value); break;
    default: display->SetSaturation(value); break;
  }
  Refresh();
}

void TMonitorForm::EditColor(int index) {
  // Bounds are checked against the grid's own colours, which Refresh keeps at ColorCount entries.
  if (!HasPaletteColors() || index < 0 || index >= int(Grid->Colors().size())) return;
  // The cell is selected before the dialog opens, so the readouts show it while a colour is being
  // chosen.
  Grid->SetSelected(index);
  UpdateReadouts();
  std::optional<TRgb> colour = ToolHost().Dialogs().ChooseColor(this, Grid->Colors()[size_t(index)]);
  if (!colour) return;
  // A copy of the whole grid is changed; a cancelled dialog returned earlier and leaves the
  // palette untouched.
  std::vector<TRgb> colours = Grid->Colors();
  colours[size_t(index)] = *colour;
  ApplyCustom(colours);
}

// Callers reach this only after HasPaletteColors, so Display() is not null here. The custom index
// defaults to the last entry and is replaced by the position of the entry named CustomName, the
// last such entry if there are several; FillProfiles then lists it and SelectProfile switches to
// it.
void TMonitorForm::ApplyCustom(const std::vector<TRgb>& colours) {
  TEmPalettes& palettes = Display()->Palettes;
  palettes.SetCustom(colours);
  int custom = palettes.Count() - 1;
  for (int i = 0; i < palettes.Count(); ++i)
    if (palettes.Get(i).Name == TEmPalettes::CustomName) custom = i;
  FillProfiles();
  SelectProfile(custom);
}

void TMonitorForm::LoadPalette() {
  if (!HasPaletteColors()) return;
  std::string filter =
      Translate("SPaletteFilterAll") + "|" + Translate("SPaletteFilterBinary") + "|" + Translate("SPaletteFilterJasc");
  // type is the dialog's 1-based filter index and may come back changed: 1 gives Detect, 3 gives
  // Text, and any value outside 1..3 falls back to Detect.
  int type = 1;
  std::optional<std::string> name = ToolHost().Dialogs().OpenFile(this, Translate("SMonitorLoadPalette"), filter, type);
  if (!name) return;
  static constexpr TPaletteFormat Formats[] = {TPaletteFormat::Detect, TPaletteFormat::Raw, TPaletteFormat::Text};
  // The loader receives the current grid colours as its starting vector.
  std::vector<TRgb> colours = Grid->Colors();
  try {
    LoadPaletteFile(*name, colours, Formats[type >= 1 && type <= 3 ? type - 1 : 0]);
  } catch (const std::exception& e) {
    // On failure the error is shown and ApplyCustom is not reached, so the palette stays as it
    // was.
    ReportError(e.what());
    return;
  }
  ApplyCustom(colours);
}

void TMonitorForm::SavePalette() {
  if (!HasPaletteColors()) return;
  // Only two filters are offered here, so type 2 means the text format and any other value means
  // raw.
  std::string filter = Translate("SPaletteFilterBinary") + "|" + Translate("SPaletteFilterJasc");
  int type = 1;
  std::optional<std::string> name = ToolHost().Dialogs().SaveFile(this, Translate("SMonitorSavePalette"), filter, type);
  if (!name) return;
  const TEmPalettes& palettes = Display()->Palettes;
  int chosen = Profile->currentIndex();
  // Saves the selected profile's full colour list, which is not cut to ColorCount, and falls back
  // to the grid when no valid profile is selected.
  std::vector<TRgb> colours =
      chosen >= 0 && chosen < palettes.Count() ? palettes.Get(chosen).Colors : Grid->Colors();
  try {
    SavePaletteFile(*name, colours, type == 2 ? TPaletteFormat::Text : TPaletteFormat::Raw);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TMonitorForm::SetGridColumns(int columns) {
  Grid->SetColumns(columns);
  // Keeps the menu check marks right when the call comes from Connect instead of the menu.
  for (int i = 0; i < 3; ++i) LayoutActions[i]->setChecked(GridLayouts[i] == columns);
}

void TMonitorForm::UpdateReadouts() {
  // With no selection, cell 0 is described; an empty grid gives a default-constructed TRgb.
  int index = Grid->Selected() >= 0 ? Grid->Selected() : 0;
  TRgb colour = index < int(Grid->Colors().size()) ? Grid->Colors()[size_t(index)] : TRgb{};
  char rgb[64];
  std::snprintf(rgb, sizeof rgb, "R: %d, G: %d, B: %d", colour.R, colour.G, colour.B);
  IndexText->setText(Tr("SMonitorPaletteIndex") + QString::number(index));
  RgbText->setText(Tr("SMonitorColorRGB") + QString::fromLatin1(rgb));
  HtmlText->setText(QString::fromStdString("HTML: $" + IntToHex(colour.Packed(), 6)));
}

void TMonitorForm::UpdateDistortionEnabling() {
  bool on = DistortionEnabled->isChecked();
  for (QWidget* control : {static_cast<QWidget*>(FilterLabel), static_cast<QWidget*>(FilterList),
                           static_cast<QWidget*>(MatrixLabel), static_cast<QWidget*>(Matrix)})
    control->setEnabled(on);
}

void TMonitorForm::MatrixEdited(QTableWidgetItem* item) {
  if (Updating || !Display()) return;
  // Empty text stands for weight 0, the same rule Refresh uses when it shows zero as a blank cell.
  std::string text = Trim(item->text().toStdString());
  std::optional<int32_t> value = text.empty() ? std::optional<int32_t>(0) : ParseInteger(text);
  // SetCell takes the column first, the same order in which Refresh reads Matrix[c][r].
  if (value) Display()->Distorter().SetCell(item->column(), item->row(), *value);
  Refresh();  // text that is not an integer gives way to the stored weight
}

void TMonitorForm::Refresh() {
  TDrawDevice* display = Display();
  if (Updating || !display) return;
  // The guard stays held until Refresh returns, so every signal raised by the setters below is
  // ignored.
  TUpdateGuard guard(Updating);
  const int32_t values[4] = {display->Brightness(), display->Contrast(), display->Hue(), display->Saturation()};
  for (int i = 0; i < 4; ++i) {
    // Comparing first avoids emitting change signals for values that already match.
    if (Adjust[i].Slider->value() != values[i]) Adjust[i].Slider->setValue(values[i]);
    if (Adjust[i].Edit->value() != values[i]) Adjust[i].Edit->setValue(values[i]);
  }
  TDistorter& distorter = display->Distorter();
  DistortionEnabled->setChecked(distorter.Enabled);
  UpdateDistortionEnabling();
  if (FilterList->currentIndex() != distorter.FilterIndex()) FilterList->setCurrentIndex(distorter.FilterIndex());
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) {
      // Filter weights are indexed column first; a zero weight is shown as an empty cell.
      int32_t weight = distorter.Filter().Matrix[size_t(c)][size_t(r)];
      QString text = weight ? QString::number(weight) : QString();
      if (Matrix->item(r, c)->text() != text) Matrix->item(r, c)->setText(text);
    }
  if (HasPaletteColors()) {
    // Documents and settings may change the palette behind the window's back.
    if (Profile->count() != display->Palettes.Count()) FillProfiles();
    if (display->Palettes.Count() && Profile->currentIndex() != display->PaletteIndex())
      Profile->setCurrentIndex(display->PaletteIndex());
    std::vector<TRgb> colours = display->Colors;
    colours.resize(size_t(display->ColorCount()));
    // The grid is only given new colours when they differ from what it already shows.
    if (colours != Grid->Colors()) Grid->SetColors(colours);
  }
  UpdateReadouts();
}
