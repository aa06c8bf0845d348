// Parses arbitrary bytes as a binary state document (a ".vx" or ".cfg").
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/catalogue.h"
#include "framework/machine_tables.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs get the header for free so the fuzzer reaches the records.
  std::vector<uint8_t> bytes;
  if (size > 0 && data[0] & 1) bytes.assign(BinaryStateHeader.begin(), BinaryStateHeader.end());
  bytes.insert(bytes.end(), data + (size > 0 ? 1 : 0), data + size);
  try {
    TMemoryStream in(bytes);
    TQrGroupBinaryReader reader(&in);
    TMachineInfo info;
    ReadMachineInfo(reader, info);
    TMachineTables tables;
    tables.Load(reader, "/nonexistent/");
    uint8_t block[8];
    reader.ReadBinary("Block", block, sizeof block);
    reader.ReadSingle("Single", 0);
  } catch (const std::exception&) {
  }
  return 0;
}
