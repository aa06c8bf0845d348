// The ColecoVision's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/coleco/coleco_vision_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/coleco/coleco_vision.h"

namespace {

const TFamilyToolWindows ColecoToolWindows(200, [] {
  // Offers the ColecoVision window for any machine that casts to TColecoVision, subclasses
  // included; the factory creates a new form each time it is called.
  RegisterToolWindowClass({"TColecoVisionForm",
                           [](TComputer& m) { return dynamic_cast<TColecoVision*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TColecoVisionForm>()); }, {}});
});

}  // namespace
