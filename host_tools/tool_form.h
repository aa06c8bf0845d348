#pragma once
// Base of the tool windows: a top-level Qt window that is also a tool window
// of the emulator. It keeps its placement (and its own keys) in a settings
// group named after the window, and re-reads its texts when the language
// changes. The main window shows it through ToolWidget.
#include <QWidget>
#include <string>

#include "emulator/tool_windows.h"

class QTimer;
class TComputer;
class TQrReader;
class TQrWriter;

class TToolForm : public QWidget, public TToolWindow {
  Q_OBJECT

 public:
  // name: the settings group; caption and menu_item: language identifiers.
  TToolForm(std::string name, std::string caption, std::string menu_item);
  ~TToolForm() override;

  const std::string& FormName() const { return Name; }
  const std::string& MenuItem() const { return MenuItemId; }
  // Where the main window offers the window: 0 the Tools menu, 1 the end of
  // Tools after a separator, 2 the Additions menu.
  int MenuPlacement() const { return Placement; }
  TComputer* Machine() const { return Computer; }

  // Subclasses call these first (Connect) and last (Disconnect).
  void Connect(TComputer& machine) override;
  void Disconnect() override;

  void SaveSettings(TQrWriter& writer);
  void LoadSettings(TQrReader& reader);
  // The translated text as a QString (a member, so the main window's own
  // helper of that name does not clash with it).
  static QString Tr(const std::string& identifier);
  // The tool windows' refresh period while shown, for windows that show live values.
  static constexpr int RefreshInterval = 55;
  bool RefreshesWhileShown() const { return RefreshTimer != nullptr; }

 protected:
  // Sets every visible text from the current language.
  virtual void Retranslate() = 0;
  // The window's own keys inside its group, after the placement.
  virtual void SaveOwnSettings(TQrWriter& writer) {}
  virtual void LoadOwnSettings(TQrReader& reader) {}
  void ReportError(const std::string& text);
  void SetMenuPlacement(int placement) { Placement = placement; }
  // Live values (the clock, acceleration, the colour adjustment) change under
  // the window; it then refreshes on the tool windows' 55 ms tick while shown.
  void RefreshWhileShown();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Counts nested refreshes so the controls' change signals do not feed back.
  int Updating = 0;
  struct TUpdateGuard {
    int& Counter;
    explicit TUpdateGuard(int& counter) : Counter(counter) { ++Counter; }
    ~TUpdateGuard() { --Counter; }
  };

 private:
  void UpdateCaption();
  std::string Name, CaptionId, MenuItemId;
  TComputer* Computer = nullptr;
  int Placement = 0;
  QTimer* RefreshTimer = nullptr;
};

// The Qt window behind a tool window, or none for windows of other kinds.
QWidget* ToolWidget(TToolWindow& window);
