#pragma once
// Shared pieces of the desktop tests: an emulator over the built data
// folder, a host that answers nothing, a click on a dialog once it runs, the
// errors reported, the main window's commands and whether frames run.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "framework/file_formats.h"
#include "framework/state_convert.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "host/main_form.h"
#include "host_tools/tool_host.h"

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

// The errors the guard and the tool windows report, instead of message windows.
class TErrorRecorder {
 public:
  TErrorRecorder() {
    ToolHost().OnError = [this](const std::string& text) { Errors.push_back(text); };
  }
  ~TErrorRecorder() { ToolHost().OnError = nullptr; }
  bool Contains(const std::string& part) const {
    for (const std::string& error : Errors)
      if (error.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Errors;
};

// A main-window command by its language identifier.
inline QAction* CommandAction(QWidget& window, const std::string& id) {
  for (QAction* action : window.actions())
    if (action->data().toString().toStdString() == id) return action;
  return nullptr;
}

// Whether the window's frame loop runs frames (a few within two seconds).
inline bool RunsFrames(TMainForm& form) {
  const uint64_t before = form.Driver().FramesRun;
  for (int i = 0; i < 200 && form.Driver().FramesRun < before + 3; ++i) QTest::qWait(10);
  return form.Driver().FramesRun >= before + 3;
}

// Compiles a text description into a binary .cfg file, as varnix-cfg does.
inline void CompileDescription(const std::string& text, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  TMemoryStream in(text.data(), text.size());
  TQrGroupTextReader reader(&in);
  TSafeFileStream out(path);
  TQrBinaryWriter writer(&out);
  WriteStateTree(reader, writer);
  out.Commit();
}
