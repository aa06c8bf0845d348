// The console's machine class.
#include "framework/machine_registry.h"
#include "machines/nes/nes.h"

VARNIX_REGISTER_MACHINE(TNES);
