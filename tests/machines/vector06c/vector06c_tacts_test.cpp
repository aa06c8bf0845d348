// The Vector-06C's stretched 8080 timing, opcode by opcode.
#include <gtest/gtest.h>

#include "machines/vector06c/vector06c_tacts.h"
#include "tests/cpu/i8080/i8080_tact_check.h"

namespace {

// One row per high opcode nibble, one entry per low nibble; every entry is a multiple of four,
// e.g. opcode 22h (row 2, entry 2) takes 20.
const char* const VectorRows[16] = {
    "4 12 8 8 8 8 8 4 4 12 8 8 8 8 8 4",
    "4 12 8 8 8 8 8 4 4 12 8 8 8 8 8 4",
    "4 12 20 8 8 8 8 4 4 12 20 8 8 8 8 4",
    "4 12 16 8 12 12 12 4 4 12 16 8 8 8 8 4",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "8 12 12 12 16 16 8 16 8 12 12 12 24 24 8 16",
    "8 12 12 12 24 16 8 16 8 12 12 12 24 24 8 16",
    "8 12 12 24 24 16 8 16 8 8 12 4 24 24 8 16",
    "8 12 12 4 24 16 8 16 8 8 12 4 24 24 8 16",
};

}  // namespace

// CheckTable compares Vector06cTacts with the parsed rows for every opcode.
TEST(Vector06cTacts, EveryOpcodeOnTheFourTactGrid) { CheckTable(&Vector06cTacts, Parse(VectorRows), 8, 8); }
