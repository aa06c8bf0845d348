// Loads arbitrary bytes as the saved state of the bare K1801VM1 machine
// (processor registers, pending requests, RAM, console) and runs it for a
// bounded number of tacts: any state must run without a fault.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "harness/bare_vm1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream in(data, size);
    TBareVM1 machine;
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    machine.Processor->ExtendedArithmetic = data[0] & 1;  // the variant's instructions too
    machine.Run(2, static_cast<uint64_t>(machine.Processor->TotalTacts()) + 200000);
  } catch (const std::exception&) {
  }
  return 0;
}
