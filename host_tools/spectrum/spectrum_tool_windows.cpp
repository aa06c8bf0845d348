// The Spectrum models' own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/spectrum/zx_poke_manager_form.h"
#include "machines/spectrum/zx_spectrum48.h"

namespace {

// Rank 100 makes this the first family registered among those shown. The dynamic_cast test offers
// the poke manager to TZXSpectrum48 and any model derived from it.
const TFamilyToolWindows SpectrumToolWindows(100, [] {
  RegisterToolWindowClass({"TZXPokeManagerForm",
                           [](TComputer& m) { return dynamic_cast<TZXSpectrum48*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TZXPokeManagerForm>()); }, {}});
});

}  // namespace
