// The console's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/nes/nes_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/nes/nes.h"

namespace {

// Registers the settings window with a test that is true only for machines that are TNES instances
// and a factory that builds a new TNESSettingsForm on each call.
const TFamilyToolWindows NESToolWindows(200, [] {
  RegisterToolWindowClass({"TNESSettingsForm", [](TComputer& m) { return dynamic_cast<TNES*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TNESSettingsForm>()); }, {}});
});

}  // namespace
