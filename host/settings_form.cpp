/*
 * Builds a settings window with a tree of page names beside a stack of form pages, fills the
 * controls from the TSettingsTargets pointers and writes them back in Apply. Any target may be
 * null: its page then shows default values, the renderer and desktop controls are disabled, and
 * Apply skips it. Apply runs from both the Apply button and OK, and OK closes only when nothing
 * failed. Sound and desktop changes are tried one by one and their errors are gathered into one,
 * so the other settings still take effect.
 */
#include "host/settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <functional>

#include "framework/common_settings.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "host/desktop_integration.h"
#include "host/dialogs.h"
#include "host/direct_sound_sounder.h"
#include "host_tools/error_guard.h"
#include "output/emulator_sounder.h"

namespace {
// The scales offered; a stored scale outside the list shows the first entry.
const int ScalePercents[] = {100, 125, 140, 160, 180, 200, 250, 300};

// Each check box takes a whole form row, with its translated label as its own text.
QCheckBox* Check(QFormLayout* page, const char* label, bool value) {
  auto* box = new QCheckBox(Tr(label));
  box->setChecked(value);
  page->addRow(box);
  return box;
}

QSpinBox* Spin(int low, int high, int value) {
  auto* spin = new QSpinBox;
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// A name the file system refuses (too long, say) is no folder, not an error.
bool FolderExists(const QString& folder) {
  std::error_code error;
  // The error-code overload keeps a bad name from throwing, and empty text is never a folder.
  return !folder.isEmpty() && std::filesystem::is_directory(folder.toStdString(), error);
}
}  // namespace

// The slider is 100·2^(volume/1000): 0 gives 100, -1000 gives 50, -2000 gives 25. SliderToVolume
// inverts it, so 50 gives -1000 and 1 gives -6644. The slider range starts at 1, so log2 never
// sees zero.
int VolumeToSlider(int32_t volume) { return int(std::nearbyint(100.0 * std::pow(2.0, volume / 1000.0))); }

int32_t SliderToVolume(int slider) { return int32_t(std::nearbyint(1000.0 * std::log2(slider / 100.0))); }

TSettingsForm::TSettingsForm(QWidget* parent, TSettingsTargets targets) : QDialog(parent), Targets(std::move(targets)) {
  setWindowTitle(Tr("SSettingsFormCaption"));
  TCommonSettings defaults;
  // Without a common-settings target the controls show a default-constructed TCommonSettings.
  const TCommonSettings& c = Targets.Common ? *Targets.Common : defaults;
  TRendererSettings renderer_defaults;
  const TRendererSettings& r = Targets.Renderer ? *Targets.Renderer : renderer_defaults;

  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  Pages = new QTreeWidget;
  Pages->setHeaderHidden(true);
  Pages->setMaximumWidth(180);
  auto* right = new QVBoxLayout;
  Header = new QLabel;
  QFont bold = Header->font();
  bold.setBold(true);
  Header->setFont(bold);
  Stack = new QStackedWidget;
  right->addWidget(Header);
  right->addWidget(Stack, 1);
  body->addWidget(Pages);
  body->addLayout(right, 1);
  outer->addLayout(body, 1);

  auto add_page = [&](const char* caption) {
    auto* widget = new QWidget;
    auto* form = new QFormLayout(widget);
    Stack->addWidget(widget);
    auto* item = new QTreeWidgetItem(Pages, {Tr(caption)});
    // Each tree item stores its stack index. Pages are added in tree order, so item n matches page
    // n, and ShowPage relies on that when it reads the header from the item with the same index.
    item->setData(0, Qt::UserRole, Stack->count() - 1);
    return form;
  };

  QFormLayout* page = add_page("SGeneralCategory");
  BilinearFiltering = Check(page, "SBilinearFiltering", c.BilinearFiltering);
  ShowTips = Check(page, "SShowTipsAtStartup", c.ShowTipsAtStartup);
  MakeBackup = Check(page, "SMakeBackupCopy", c.MakeBackupCopy);
  HighPriority = Check(page, "SHighPriority", c.HighPriority);
  Multithread = Check(page, "SMultithread", c.Multithread);
  MaxRecentFiles = Spin(0, TCommonSettings::MaxRecentLimit, c.MaxRecentFiles);
  MaxRecentFolders = Spin(0, TCommonSettings::MaxRecentLimit, c.MaxRecentFolders);
  page->addRow(Tr("SMaxRecentFileCount"), MaxRecentFiles);
  page->addRow(Tr("SMaxRecentFoldersCount"), MaxRecentFolders);

  page = add_page("SVideoCategory");
  Center = Check(page, "SConsoleParametersCenter", r.Center);
  Stretch = Check(page, "SConsoleParametersStretch", r.Stretch);
  FullScreenCenter = Check(page, "SConsoleParametersFullScreenCenter", r.FullScreenCenter);
  FullScreenStretch = Check(page, "SConsoleParametersFullScreenStretch", r.FullScreenStretch);
  // Full screen covers the screen in its current mode: the window system
  // offers no mode change, refresh rate or wait for the retrace to choose,
  // so the window offers none (the stored values are kept as they are).
  ShowSpeed = Check(page, "SConsoleParametersShowSpeed", r.ShowSpeed);
  SkipCount = Spin(0, 100, r.SkipCount);
  page->addRow(Tr("SVideoSkipCount"), SkipCount);
  // Without a renderer target the video controls show defaults and cannot be changed.
  for (QWidget* w : std::initializer_list<QWidget*>{Center, Stretch, FullScreenCenter, FullScreenStretch, ShowSpeed,
                                                    SkipCount})
    w->setEnabled(Targets.Renderer != nullptr);

  page = add_page("SAudioCategory");
  Sounder = new QComboBox;
  for (const TSounderClass& sounder_class : SounderClasses()) {
    // Each output is created only to read its name. The list follows SounderClasses order, so its
    // indexes match Targets.SounderIndex.
    auto output = sounder_class.Create(nullptr);
    Sounder->addItem(QString::fromStdString(output->GetName()));
  }
  Sounder->setCurrentIndex(Targets.SounderIndex);
  page->addRow(Tr("SSoundParametersSounder"), Sounder);
  Frequency = new QComboBox;
  BitsCount = new QComboBox;
  BitsCount->addItems({"8", "16"});
  ChannelsCount = new QComboBox;
  ChannelsCount->addItems({Tr("SMono"), Tr("SStereo")});
  Volume = new QSlider(Qt::Horizontal);
  Volume->setRange(1, 100);
  // Three buffers and the first entries stay shown unless a streaming output supplies its values
  // below.
  BuffersCount = Spin(3, 50, 3);
  if (TDirectSoundSounder* s = Targets.Streaming) {
    std::vector<int32_t> rates = s->OfferedFrequencies();
    for (int32_t rate : rates) Frequency->addItem(QString::number(rate), rate);
    // A current rate the device does not offer is appended, so findData always finds it and the
    // list shows the rate in use.
    if (Frequency->findData(s->Frequency()) < 0) Frequency->addItem(QString::number(s->Frequency()), s->Frequency());
    Frequency->setCurrentIndex(Frequency->findData(s->Frequency()));
    BitsCount->setCurrentIndex(s->Bits() == 16 ? 1 : 0);
    ChannelsCount->setCurrentIndex(s->Channels() == 2 ? 1 : 0);
    Volume->setValue(VolumeToSlider(s->Volume()));
    BuffersCount->setValue(s->Buffers());
  }
  page->addRow(Tr("SSoundParametersFrequency"), Frequency);
  page->addRow(Tr("SSoundParametersBitsCount"), BitsCount);
  page->addRow(Tr("SSoundParametersChannelsCount"), ChannelsCount);
  page->addRow(Tr("SSoundParametersVolume"), Volume);
  page->addRow(Tr("SSoundParametersBuffersCount"), BuffersCount);
  // Switching output changes whether the stream controls apply.
  connect(Sounder, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });

  page = add_page("SConfirmationsCategory");
  ExitConfirmation = Check(page, "SExitConfirmation", c.ExitConfirmation);
  ResetConfirmation = Check(page, "SResetConfirmation", c.ResetConfirmation);
  FullScreenConfirmation = Check(page, "SShowFullScreenConfirmation", c.FullScreenConfirmation);
  GrabConfirmation = Check(page, "SConfirmationGrabInput", c.GrabInputConfirmation);

  page = add_page("SIntegrationCategory");
  const TDesktopIntegration* desktop = Targets.Desktop;
  Associate = Check(page, "SAssociateWithVX", desktop && desktop->IsAssociated());
  Shortcut = Check(page, "SPutToDesktop", desktop && desktop->HasDesktopShortcut());
  ProgramGroup = Check(page, "SCreateProgramGroup", desktop && desktop->HasProgramGroup());
  // Without a desktop target the three boxes show unchecked and disabled.
  for (QCheckBox* box : {Associate, Shortcut, ProgramGroup}) box->setEnabled(desktop != nullptr);

  page = add_page("SPathsCategory");
  auto folder_row = [&](const char* check_label, const char* label, const char* button_label, bool is_default,
                        const std::string& folder, QCheckBox*& check, QLineEdit*& edit, QPushButton*& button) {
    check = Check(page, check_label, is_default);
    edit = new QLineEdit(QString::fromStdString(folder));
    button = new QPushButton(Tr(button_label));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    page->addRow(Tr(label), row);
    // The lambda outlives this call, so it captures the line edit's pointer value rather than the
    // reference parameter.
    QLineEdit* target = edit;
    connect(button, &QPushButton::clicked, this, [this, target] {
      QString chosen = QFileDialog::getExistingDirectory(this, QString(), target->text());
      if (!chosen.isEmpty()) target->setText(chosen);
    });
    // Toggling "default" switches the folder edit and its button between usable and not.
    connect(check, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  };
  folder_row("SDefaultProgramsDirectory", "SProgramsDirectory", "SSelectProgramsDirectory",
             c.DefaultProgrammesDirectory, c.CustomProgrammesDirectory, DefaultProgrammes, Programmes,
             ProgrammesButton);
  folder_row("SDefaultFloppiesDirectory", "SFloppiesDirectory", "SSelectFloppiesDirectory",
             c.DefaultFloppiesDirectory, c.CustomFloppiesDirectory, DefaultFloppies, Floppies, FloppiesButton);

  page = add_page("SScaleCategory");
  Scale = new QComboBox;
  for (int percent : ScalePercents) Scale->addItem(QString("%1%").arg(percent), percent);
  int scale = Targets.ScaleM ? *Targets.ScaleM : 100;
  // A scale not in the list gives -1, which max turns into the first entry.
  Scale->setCurrentIndex(std::max(0, Scale->findData(scale)));
  FontSize = new QComboBox;
  for (int size = 8; size <= 30; ++size) FontSize->addItem(QString::number(size), size);
  // Clamping to the offered 8–30 guarantees findData finds the size.
  int font_size = std::clamp(Targets.FontSize ? *Targets.FontSize : 10, 8, 30);
  FontSize->setCurrentIndex(FontSize->findData(font_size));
  page->addRow(Tr("SLabelScale"), Scale);
  page->addRow(Tr("SLabelFontSize"), FontSize);

  connect(Pages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ShowPage(item->data(0, Qt::UserRole).toInt());
  });
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(Tr("SOkayButton"), QDialogButtonBox::AcceptRole);
  buttons->addButton(Tr("SButtonCancel"), QDialogButtonBox::RejectRole);
  QPushButton* apply = buttons->addButton(Tr("SApplyButton"), QDialogButtonBox::ApplyRole);
  // An error is shown and the window stays open, so the setting can be corrected.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The window closes only when RunGuarded reports that Apply finished.
    if (RunGuarded([this] { Apply(); })) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The Apply button applies but keeps the window open either way.
  connect(apply, &QPushButton::clicked, this, Guarded([this] { Apply(); }));
  outer->addWidget(buttons);
  Pages->setCurrentItem(Pages->topLevelItem(0));
  // Called directly so the header text is set even if the selection change did not emit.
  ShowPage(0);
  // The boxes were checked before their toggled signals were connected, so the initial enabled
  // state must be set here.
  UpdateEnabled();
  resize(620, 420);
}

void TSettingsForm::ShowPage(int index) {
  Stack->setCurrentIndex(index);
  // The two spaces indent the header text.
  if (QTreeWidgetItem* item = Pages->topLevelItem(index)) Header->setText("  " + item->text(0));
}

void TSettingsForm::UpdateEnabled() {
  // The stream controls are usable only when an output other than the first is chosen and a
  // streaming output exists to change.
  bool streaming = Sounder->currentIndex() > 0 && Targets.Streaming != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{Frequency, BitsCount, ChannelsCount, Volume, BuffersCount})
    w->setEnabled(streaming);
  // A custom folder can be edited only while its "default" box is clear.
  Programmes->setEnabled(!DefaultProgrammes->isChecked());
  ProgrammesButton->setEnabled(!DefaultProgrammes->isChecked());
  Floppies->setEnabled(!DefaultFloppies->isChecked());
  FloppiesButton->setEnabled(!DefaultFloppies->isChecked());
}

void TSettingsForm::Apply() {
  // Plain fields are written first, so they hold even if a later step fails.
  if (TCommonSettings* c = Targets.Common) {
    c->BilinearFiltering = BilinearFiltering->isChecked();
    c->ShowTipsAtStartup = ShowTips->isChecked();
    c->MakeBackupCopy = MakeBackup->isChecked();
    c->HighPriority = HighPriority->isChecked();
    c->Multithread = Multithread->isChecked();
    c->MaxRecentFiles = MaxRecentFiles->value();
    c->MaxRecentFolders = MaxRecentFolders->value();
  }
  if (TRendererSettings* r = Targets.Renderer) {
    r->Center = Center->isChecked();
    r->Stretch = Stretch->isChecked();
    r->FullScreenCenter = FullScreenCenter->isChecked();
    r->FullScreenStretch = FullScreenStretch->isChecked();
    r->ShowSpeed = ShowSpeed->isChecked();
    r->SkipCount = SkipCount->value();
  }
  // A page that cannot be applied (the sound device refuses a format, the
  // desktop folder cannot be written) leaves the other pages applied; its
  // reasons are raised together at the end.
  std::string failures;
  // Each step's std::exception message is collected, one per line, and the remaining steps still
  // run.
  auto attempt = [&failures](const std::function<void()>& work) {
    try {
      work();
    } catch (const std::exception& e) {
      failures += (failures.empty() ? "" : "\n") + std::string(e.what());
    }
  };
  attempt([&] {
    // A changed choice replaces the output and does not send the page's stream values to the new
    // one. Without ChangeSounder the values go to the current stream output instead.
    if (Sounder->currentIndex() != Targets.SounderIndex && Targets.ChangeSounder) {
      Targets.SounderIndex = Sounder->currentIndex();
      Targets.Streaming = nullptr;  // the old output is gone
      Targets.ChangeSounder(Targets.SounderIndex);
    } else if (TDirectSoundSounder* s = Targets.Streaming) {
      s->SetFrequency(Frequency->currentData().toInt());
      s->SetBits(BitsCount->currentIndex() == 1 ? 16 : 8);
      s->SetChannels(ChannelsCount->currentIndex() == 1 ? 2 : 1);
      s->SetVolume(SliderToVolume(Volume->value()));
      s->SetBuffers(BuffersCount->value());
    }
  });
  if (TCommonSettings* c = Targets.Common) {
    c->ExitConfirmation = ExitConfirmation->isChecked();
    c->ResetConfirmation = ResetConfirmation->isChecked();
    c->FullScreenConfirmation = FullScreenConfirmation->isChecked();
    c->GrabInputConfirmation = GrabConfirmation->isChecked();
  }
  if (const TDesktopIntegration* desktop = Targets.Desktop) {
    attempt([&] { desktop->SetAssociation(Associate->isChecked()); });
    attempt([&] { desktop->SetDesktopShortcut(Shortcut->isChecked()); });
    attempt([&] { desktop->SetProgramGroup(ProgramGroup->isChecked()); });
  }
  if (TCommonSettings* c = Targets.Common) {
    c->DefaultProgrammesDirectory = DefaultProgrammes->isChecked();
    // A custom folder is stored only if it exists; other text leaves the earlier stored folder,
    // while the "default" flag is stored either way.
    if (FolderExists(Programmes->text()))
      c->CustomProgrammesDirectory = IncludeTrailingSeparator(Programmes->text().toStdString());
    c->DefaultFloppiesDirectory = DefaultFloppies->isChecked();
    if (FolderExists(Floppies->text()))
      c->CustomFloppiesDirectory = IncludeTrailingSeparator(Floppies->text().toStdString());
  }
  if (Targets.ScaleM) *Targets.ScaleM = Scale->currentData().toInt();
  // ScaleD is always 100 while ScaleM takes the chosen percent, so choosing 125% stores 125 and
  // 100.
  if (Targets.ScaleD) *Targets.ScaleD = 100;
  if (Targets.FontSize) *Targets.FontSize = FontSize->currentData().toInt();
  // Applied runs even when failures were collected, so the caller sees the parts that did take
  // effect before the error is raised.
  if (Targets.Applied) Targets.Applied();
  // One EEmulatorError carries every failure, one per line.
  if (!failures.empty()) throw EEmulatorError(failures);
}

// Changes made earlier with the Apply button stay in effect even when the window is cancelled.
bool TSettingsForm::Execute() { return ExecDialog(*this, "TSettingsForm") == QDialog::Accepted; }
