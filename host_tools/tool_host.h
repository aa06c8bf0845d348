#pragma once
// What the tool windows need from the program around them: the frame driver
// (acceleration and the call after each frame), the settings tree that keeps
// their placements, the dialogs and the error messages. The main program
// fills it once at start; tests replace the dialogs and the messages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TFrameDriver;
class TFrameListener;
class TQrGroupFiler;
class TToolDialogs;

class TToolHost {
 public:
  TToolHost();
  ~TToolHost();

  // Hooks the windows' frame listeners into the driver; none unhooks them.
  void SetDriver(TFrameDriver* driver);
  TFrameDriver* Driver() const { return FrameDriver; }
  void AddFrameListener(TFrameListener* listener);
  void RemoveFrameListener(TFrameListener* listener);
  // Calls every listener; the driver does this after each frame.
  void FrameDone(bool sound_mixed);

  // nullptr restores the Qt dialogs.
  void SetDialogs(TToolDialogs* dialogs);
  TToolDialogs& Dialogs() { return *CurrentDialogs; }

  // Shows an error; the default is a message box over the parent.
  void ShowError(QWidget* parent, const std::string& text);
  std::function<void(const std::string& text)> OnError;

  // Placements and window settings; none means nothing is kept.
  TQrGroupFiler* Settings = nullptr;
  // Default folder of single pictures.
  std::string CaptureFolder;

 private:
  TFrameDriver* FrameDriver = nullptr;
  const TFrameDriver* LastDriver = nullptr;
  uint64_t LastFrame = 0;
  std::vector<TFrameListener*> Listeners;
  std::unique_ptr<TToolDialogs> QtDialogs;
  TToolDialogs* CurrentDialogs;
};

TToolHost& ToolHost();
