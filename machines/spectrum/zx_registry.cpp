// The Spectrum machine classes, registered in catalogue order.
#include "framework/machine_registry.h"
#include "machines/spectrum/pentagon512.h"
#include "machines/spectrum/profi1024k.h"
#include "machines/spectrum/scorpion256.h"
#include "machines/spectrum/zx_atm_turbo1.h"
#include "machines/spectrum/zx_atm_turbo2.h"
#include "machines/spectrum/zx_atm_turbo2_plus.h"
#include "machines/spectrum/zx_atm_turbo2_plus_plus.h"
#include "machines/spectrum/zx_spectrum128.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "machines/spectrum/zx_spectrum_plus2.h"
#include "machines/spectrum/zx_spectrum_plus2a.h"
#include "machines/spectrum/zx_spectrum_plus3.h"
#include "machines/spectrum/zx_spectrum_plus3e.h"
#include "machines/spectrum/zx_spectrum_plus4.h"

// SNA snapshots name TZXSpectrum48 or TZXSpectrum128, and Apply switches to the model by that
// exact class name.
VARNIX_REGISTER_MACHINE(TZXSpectrum48);
VARNIX_REGISTER_MACHINE(TZXSpectrum128);
VARNIX_REGISTER_MACHINE(TZXSpectrumPlus2);
VARNIX_REGISTER_MACHINE(TZXSpectrumPlus2A);
VARNIX_REGISTER_MACHINE(TZXSpectrumPlus3);
VARNIX_REGISTER_MACHINE(TZXSpectrumPlus3E);
VARNIX_REGISTER_MACHINE(TZXSpectrumPlus4);
VARNIX_REGISTER_MACHINE(TPentagon512);
VARNIX_REGISTER_MACHINE(TScorpion256);
VARNIX_REGISTER_MACHINE(TProfi1024K);
// TZXATMTurbo1 sets FdfdPageMask to 3 and installs no memory manager, so its MemoryManager() is
// null and it draws through the 128K screen code.
VARNIX_REGISTER_MACHINE(TZXATMTurbo1);
VARNIX_REGISTER_MACHINE(TZXATMTurbo2);
// The Turbo 2+ keeps FDFDh bits 0-2 as page bits, while the 2++ sets the mask to 0 and takes every
// window from the memory manager.
VARNIX_REGISTER_MACHINE(TZXATMTurbo2Plus);
VARNIX_REGISTER_MACHINE(TZXATMTurbo2PlusPlus);
