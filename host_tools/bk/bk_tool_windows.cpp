// The BK models' own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/bk/bk_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/bk/bk0010.h"

namespace {

const TFamilyToolWindows BKToolWindows(110, [] {
  // Offers the settings window for any machine whose dynamic type is, or derives from, TBK0010;
  // each call of the factory makes a fresh form.
  RegisterToolWindowClass({"TBKSettingsForm", [](TComputer& m) { return dynamic_cast<TBK0010*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TBKSettingsForm>()); }, {}});
});

}  // namespace
