/*
 * Gives every tool window its shared behaviour: a caption and texts that follow the current
 * language, a placement kept in a settings group named after the window, and an optional refresh
 * timer that runs only while the window is shown. Connect stores the machine and then loads the
 * settings. Disconnect saves the settings before it clears the machine. A subclass's
 * SaveOwnSettings and LoadOwnSettings run inside the same group, after the placement.
 */
#include "host_tools/tool_form.h"

#include <QTimer>

#include "framework/common_settings.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "host_tools/error_guard.h"
#include "host_tools/tool_host.h"

TToolForm::TToolForm(std::string name, std::string caption, std::string menu_item)
    : QWidget(nullptr, Qt::Tool), Name(std::move(name)), CaptionId(std::move(caption)), MenuItemId(std::move(menu_item)) {
  setObjectName(QString::fromStdString(Name));
  UpdateCaption();
  // The listener is keyed by this so the destructor can remove it. A language change sets the
  // caption again and then lets the subclass set its own texts.
  Languages().CurrentTexts().AddListener(this, [this] {
    UpdateCaption();
    Retranslate();
  });
}

TToolForm::~TToolForm() { Languages().CurrentTexts().RemoveListener(this); }

void TToolForm::UpdateCaption() { setWindowTitle(Tr(CaptionId)); }

void TToolForm::Connect(TComputer& machine) {
  Computer = &machine;
  // Without a settings tree nothing is loaded, and the window keeps the placement it has.
  if (TQrGroupFiler* settings = ToolHost().Settings) {
    settings->Reader().Reset();
    LoadSettings(settings->Reader());
  }
}

void TToolForm::Disconnect() {
  if (TQrGroupFiler* settings = ToolHost().Settings) {
    settings->Writer().Reset();
    SaveSettings(settings->Writer());
  }
  Computer = nullptr;
}

void TToolForm::SaveSettings(TQrWriter& writer) {
  writer.BeginGroup(Name);
  TWindowPlacement placement;
  // When normalGeometry is invalid, the current geometry stands in for the restored rectangle.
  QRect frame = frameGeometry(), normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.Left = frame.left();
  placement.Top = frame.top();
  placement.Width = width();
  placement.Height = height();
  // Minimized is tested first, so it is stored as 1 even if the window is also maximized.
  placement.WindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  placement.Visible = isVisible();
  placement.NormalLeft = normal.left();
  placement.NormalTop = normal.top();
  // QRect::right() is left + width - 1, so 1 is added to store an exclusive edge. For example, a
  // normal rectangle at x 10 that is 100 wide stores 110.
  placement.NormalRight = normal.right() + 1;
  placement.NormalBottom = normal.bottom() + 1;
  placement.Save(writer);
  SaveOwnSettings(writer);
  writer.EndGroup(Name);
}

void TToolForm::LoadSettings(TQrReader& reader) {
  reader.BeginGroup(Name);
  TWindowPlacement placement;
  // The current position and size are the starting values that Load may overwrite. Visible starts
  // false.
  placement.Left = x();
  placement.Top = y();
  placement.Width = width();
  placement.Height = height();
  placement.Visible = false;
  placement.Load(reader);
  move(placement.Left, placement.Top);
  // A width or height of zero or less is not applied, and the current size stays.
  if (placement.Width > 0 && placement.Height > 0) resize(placement.Width, placement.Height);
  LoadOwnSettings(reader);
  reader.EndGroup(Name);
  // The window is shown only after its own settings are read and the group is ended. Minimized or
  // maximized state is applied after that.
  if (placement.Visible) show();
  if (placement.WindowState == 1) showMinimized();
  if (placement.WindowState == 2) showMaximized();
}

void TToolForm::ReportError(const std::string& text) { ToolHost().ShowError(this, text); }

void TToolForm::RefreshWhileShown() {
  // A second call keeps the first timer.
  if (RefreshTimer) return;
  RefreshTimer = new QTimer(this);
  RefreshTimer->setInterval(RefreshInterval);
  // The tick refreshes only while a machine is connected.
  connect(RefreshTimer, &QTimer::timeout, this, Guarded([this] {
    if (Computer) Refresh();
  }));
  // A timer created while the window is hidden is started later by showEvent.
  if (isVisible()) RefreshTimer->start();
}

void TToolForm::showEvent(QShowEvent* event) {
  if (RefreshTimer) {
    RefreshTimer->start();
    // Refreshing at once on show means the window does not wait a full interval with old values.
    if (Computer) Refresh();
  }
  QWidget::showEvent(event);
}

void TToolForm::hideEvent(QHideEvent* event) {
  if (RefreshTimer) RefreshTimer->stop();
  QWidget::hideEvent(event);
}

// dynamic_cast gives nullptr when the tool window is not also a QWidget.
QWidget* ToolWidget(TToolWindow& window) { return dynamic_cast<QWidget*>(&window); }

QString TToolForm::Tr(const std::string& identifier) { return QString::fromStdString(Translate(identifier)); }
