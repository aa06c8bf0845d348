#pragma once
// The control-panel window of machines whose description comes with a
// panel picture: the skin's buttons press the machine's controls, typed
// text presses buttons through the description's key table, and the
// machine is refreshed on the tool windows' 55 ms tick while it is shown.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "framework/control_panel_data.h"
#include "host/panel_skin.h"

class QMenu;
class QToolBar;
class TEmulator;
class TMachine;
class TPanelView;

class TControlPanelForm : public QMainWindow {
 public:
  // Builds the skin of the current machine's description; throws
  // EEmulatorError when it cannot be built (the machine runs without a panel).
  TControlPanelForm(TEmulator& emulator, std::function<void()> toggle_pause, QWidget* parent = nullptr);
  ~TControlPanelForm() override;

  // The part of the constructor that can fail: throws EEmulatorError.
  void LoadSkin();

  // Presses or releases a button (its identifier reaches the machine as a
  // positive number, its release as the negative one); moves a track bar.
  void SetButton(int control, bool down);
  void SetTrackBar(int control, int position);
  // Keys as the window receives them.
  void HandleKey(int qt_key, const QString& text, bool down, bool auto_repeat);
  // The client size the size rules give for a wanted one.
  QSize ClientSizeFor(QSize wanted) const;

  TPanelSkin& Skin() { return PanelSkin; }
  TPanelView* View() const { return Picture; }
  QMenu* PanelMenu() const { return Menu; }
  const std::vector<int>& TypedButtons() const { return Typed; }

  static constexpr int RefreshInterval = 55;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TMachine* Machine() const;
  void Retranslate();
  void ReleaseTyped();
  void ReleaseAll();
  void Tick();

  TEmulator& Emulator;
  std::function<void()> TogglePause;
  TPanelSkin PanelSkin;
  std::vector<std::string> KeyTable;
  TKeyTableTyper Typer{&KeyTable};
  std::vector<int> Typed;  // buttons held by typed text
  TPanelView* Picture = nullptr;
  QMenu* Menu = nullptr;
  QToolBar* Tools = nullptr;
  QAction *PauseItem = nullptr, *CloseItem = nullptr;
  QTimer RefreshTimer;
  bool Fitting = false;
};
