#pragma once
// Shared pieces of the desktop tests: an emulator over the built data
// folder, a host that answers nothing, and a click on a dialog once it runs.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "framework/file_formats.h"

class TQuietHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return true; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {}
  std::vector<std::string> Messages;
};

// Runs action on the first modal dialog that appears (after exec starts).
inline void WhenDialogShows(std::function<void(QDialog&)> action) {
  QTimer::singleShot(0, [action] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
        action(*dialog);
        return;
      }
  });
}
