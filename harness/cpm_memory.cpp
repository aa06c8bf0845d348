/*
 * Holds a flat 64 KiB array that the CP/M test machine reads and writes directly, saved and loaded
 * whole under "Data".
 */
#include "harness/cpm_memory.h"

#include <cstring>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

// Reset zeroes all 64 KiB.
void TCpmMemory::Reset() { std::memset(Bytes, 0, sizeof Bytes); }

void TCpmMemory::SaveState(TQrWriter& writer) { writer.WriteBinary("Data", Bytes, sizeof Bytes); }

void TCpmMemory::LoadState(TQrReader& reader) { reader.ReadBinary("Data", Bytes, sizeof Bytes); }
