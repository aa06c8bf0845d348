/*
 * Builds the tool-window registry: first the common windows, each offered by a test on the
 * machine's display, sound or devices, then the machine families' windows. Each TFamilyToolWindows
 * constructor runs during static initialisation and queues its rank and registration function in
 * Families. RegisterToolWindows sorts that list by rank and calls each function, so menu order
 * follows rank rather than link order.
 */
#include "host_tools/register_tool_windows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "chips/floppy/kr1818vg93.h"
#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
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

namespace {

template <class T>
std::unique_ptr<TToolWindow> Make() {
  return std::make_unique<T>();
}

// A function-local static is built on first use. This lets static TFamilyToolWindows objects in
// other files append to it during static initialisation, whatever order those files initialise in.
std::vector<std::pair<int, void (*)()>>& Families() {
  static std::vector<std::pair<int, void (*)()>> families;
  return families;
}

}  // namespace

TFamilyToolWindows::TFamilyToolWindows(int rank, void (*registration)()) {
  Families().emplace_back(rank, registration);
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
  // stable_sort keeps families of equal rank in the order their constructors ran.
  std::stable_sort(Families().begin(), Families().end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& family : Families()) family.second();
}
