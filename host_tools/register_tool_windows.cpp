#include "host_tools/register_tool_windows.h"

#include "framework/computer.h"
#include "framework/tool_windows.h"
#include "host_tools/audio_capture_form.h"
#include "host_tools/machine_form.h"
#include "host_tools/monitor_form.h"
#include "host_tools/video_capture_form.h"

template <class T>
static std::unique_ptr<TToolWindow> Make() {
  return std::make_unique<T>();
}

void RegisterToolWindows() {
  for (const TToolWindowClass& c : ToolWindowClasses())
    if (c.Name == "TMonitorForm") return;  // already registered
  RegisterToolWindowClass({"TMonitorForm", [](TComputer& m) { return m.Display() != nullptr; }, Make<TMonitorForm>, {}});
  RegisterToolWindowClass({"TMachineForm", [](TComputer&) { return true; }, Make<TMachineForm>, {}});
  RegisterToolWindowClass(
      {"TVideoCaptureForm", [](TComputer& m) { return m.Display() != nullptr; }, Make<TVideoCaptureForm>, {}});
  RegisterToolWindowClass(
      {"TAudioCaptureForm", [](TComputer& m) { return m.Sound() != nullptr; }, Make<TAudioCaptureForm>, {}});
}
