// Every test program lists the firmware-free test computer in the catalogue,
// also when it is run directly rather than through ctest.
#include <cstdlib>

namespace {
const bool TestMachinesListed = [] { return setenv("VARNIX_TEST_MACHINES", "1", 0) == 0; }();
}  // namespace
