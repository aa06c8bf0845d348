#include "host_tools/register_tool_windows.h"

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/audio_capture_form.h"
#include "host_tools/ay8910_form.h"
#include "host_tools/covox_form.h"
#include "host_tools/crack_form.h"
#include "host_tools/machine_form.h"
#include "host_tools/monitor_form.h"
#include "host_tools/speaker_form.h"
#include "host_tools/tape_recorder_form.h"
#include "host_tools/video_capture_form.h"
#include "host_tools/wd1793_form.h"
#include "host_tools/spectrum/zx_poke_manager_form.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/floppy/kr1818vg93.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "chips/tape/tape.h"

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
  RegisterToolWindowClass({"TTapeRecorderForm", [](TComputer& m) { return m.FindDevice<TTape>() != nullptr; },
                           Make<TTapeRecorderForm>, {}});
  RegisterToolWindowClass({"TWD1793Form", [](TComputer& m) { return m.FindDevice<TKR1818VG93>() != nullptr; },
                           Make<TWD1793Form>, {}});
  RegisterToolWindowClass(
      {"TAY8910Form", [](TComputer& m) { return m.FindDevice<TAY8910>() != nullptr; }, Make<TAY8910Form>, {}});
  RegisterToolWindowClass(
      {"TSpeakerForm", [](TComputer& m) { return m.FindDevice<TSpeaker>() != nullptr; }, Make<TSpeakerForm>, {}});
  RegisterToolWindowClass(
      {"TCovoxForm", [](TComputer& m) { return m.FindDevice<TCovox>() != nullptr; }, Make<TCovoxForm>, {}});
  RegisterToolWindowClass(
      {"TCrackForm", [](TComputer& m) { return m.FindDevice<TMemory>() != nullptr; }, Make<TCrackForm>, {}});
  RegisterToolWindowClass({"TZXPokeManagerForm",
                           [](TComputer& m) { return dynamic_cast<TZXSpectrum48*>(&m) != nullptr; },
                           Make<TZXPokeManagerForm>, {}});
}
