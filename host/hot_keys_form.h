#pragma once
// The hot-keys window: the machine's key help and the emulator's own keys,
// one tab each, in a two-column table.
#include <QDialog>

class QTabBar;
class QTableWidget;
class TEmActions;

class THotKeysForm : public QDialog {
 public:
  THotKeysForm(QWidget* parent, const TEmActions& keyboard, const TEmActions& emulator);
  void ShowRows(int tab);

  QTabBar* Tabs = nullptr;
  QTableWidget* Grid = nullptr;

 private:
  const TEmActions& Keyboard;
  const TEmActions& Emulator;
};
