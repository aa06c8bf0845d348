// The Agat's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/agat/agat_ec5323_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/agat/agat_floppy.h"

namespace {

// Registers the EC5323 window for machines that contain a TAgatFloppy. The factory creates a new
// form on each call.
const TFamilyToolWindows AgatToolWindows(110, [] {
  RegisterToolWindowClass({"TAgatEC5323Form", [](TComputer& m) { return m.FindDevice<TAgatFloppy>() != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TAgatEC5323Form>()); }, {}});
});

}  // namespace
