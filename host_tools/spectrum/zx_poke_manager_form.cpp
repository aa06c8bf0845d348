/*
 * Lists the cheats of a loaded poke file as checkable rows, and applies or removes them in the
 * connected Spectrum's memory. LoadFile reads the file into Pokes, and FillList rebuilds the rows
 * unchecked. Refresh then sets each box from the cheat's state in memory, and it runs again after
 * every frame through the frame listener. Connect adds that listener; Disconnect and the
 * destructor remove it. Updating guards each programmatic change of a check state, so itemChanged
 * reaches SetCheat only for the user's clicks.
 */
#include "host_tools/spectrum/zx_poke_manager_form.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/file_formats.h"
#include "framework/languages.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/spectrum/zx_spectrum48.h"

TZXPokeManagerForm::TZXPokeManagerForm()
    : TToolForm("TZXPokeManagerForm", "SZXPokeManagerFormCaption", "SZXPokeManagerItem") {
  auto* layout = new QVBoxLayout(this);
  Cheats = new QListWidget;
  Cheats->setObjectName("Cheats");
  connect(Cheats, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { CheatToggled(item); });
  layout->addWidget(Cheats, 1);
  auto* buttons = new QHBoxLayout;
  LoadButton = new QPushButton;
  LoadButton->setObjectName("Load");
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadFile(); });
  buttons->addWidget(LoadButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  SetMenuPlacement(2);  // Additions
  Retranslate();
}

// The listener is removed here as well, for a form destroyed while still connected.
TZXPokeManagerForm::~TZXPokeManagerForm() { ToolHost().RemoveFrameListener(this); }

void TZXPokeManagerForm::Retranslate() { LoadButton->setText(Tr("SZXPokeManagerLoad")); }

void TZXPokeManagerForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Spectrum = dynamic_cast<TZXSpectrum48*>(&machine);
  ToolHost().AddFrameListener(this);
  Refresh();
}

void TZXPokeManagerForm::Disconnect() {
  ToolHost().RemoveFrameListener(this);
  Spectrum = nullptr;
  TToolForm::Disconnect();
}

void TZXPokeManagerForm::LoadFile() {
  int type = 1;
  std::optional<std::string> name = ToolHost().Dialogs().OpenFile(
      this, Translate("SZXPokeManagerLoad"), FilterText({"SZXPokeFileFilter", "(*.pok)|*.pok;*.POK"}), type);
  if (!name) return;
  try {
    Pokes.LoadFromFile(*name);
  } catch (const std::exception& e) {
    ReportError(e.what());
    return;
  }
  FillList();
}

void TZXPokeManagerForm::FillList() {
  {
    TUpdateGuard guard(Updating);
    Cheats->clear();
    for (const TZXCheat& cheat : Pokes.Cheats) {
      auto* item = new QListWidgetItem(QString::fromStdString(cheat.Name), Cheats);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  Refresh();
}

void TZXPokeManagerForm::CheatToggled(QListWidgetItem* item) {
  if (Updating || !Spectrum) return;
  int index = Cheats->row(item);
  // A row with no matching cheat is ignored.
  if (index < 0 || index >= int(Pokes.Cheats.size())) return;
  // A greyed box clicked becomes checked: the cheat is switched on.
  Pokes.SetCheat(*Spectrum, index, item->checkState() != Qt::Unchecked);
  Refresh();
}

void TZXPokeManagerForm::Refresh() {
  // Returning while Updating is set stops a Refresh raised during another update from running
  // nested.
  if (Updating) return;
  TUpdateGuard guard(Updating);
  LoadButton->setEnabled(Spectrum != nullptr);
  Cheats->setEnabled(Spectrum != nullptr);
  if (!Spectrum) return;
  // Rows and cheats are walked together, up to the shorter of the two counts.
  for (int row = 0; row < Cheats->count() && row < int(Pokes.Cheats.size()); ++row) {
    Qt::CheckState shown = Qt::PartiallyChecked;
    switch (Pokes.State(*Spectrum, row)) {
      case TZXCheatState::On:
        shown = Qt::Checked;
        break;
      case TZXCheatState::Off:
        shown = Qt::Unchecked;
        break;
      case TZXCheatState::Mixed:
        break;
    }
    QListWidgetItem* item = Cheats->item(row);
    // Only a changed state is written, so unchanged rows raise no itemChanged.
    if (item->checkState() != shown) item->setCheckState(shown);
  }
}

// Called after each emulated frame; the sound flag is not used.
void TZXPokeManagerForm::FrameDone(bool) { Refresh(); }
