// Every opcode's tacts against the general table, with conditional returns and
// calls run both taken and not taken.
#include <gtest/gtest.h>

#include "cpu/i8080/intel8080_tacts.h"
#include "tests/cpu/i8080/i8080_tact_check.h"

namespace {

// Rows by high nibble of the opcode, columns by low nibble.
const char* const DefaultRows[16] = {
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 16 5 5 5 7 4 4 10 16 5 5 5 7 4",
    "4 10 13 5 10 10 10 4 4 10 13 5 5 5 7 4",
    "4 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "7 7 7 7 7 7 4 7 5 5 5 5 5 5 7 5",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 7 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "5 11 10 10 11 11 7 11 5 10 10 10 11 17 7 11",
    "5 11 10 10 11 11 7 11 5 10 10 10 11 17 7 11",
    "5 11 10 18 11 11 7 11 5 5 10 4 11 17 7 11",
    "5 10 10 4 11 11 7 11 5 5 10 4 11 17 7 11",
};

}  // namespace

TEST(Intel8080Tacts, DefaultTable) {
  CheckTable(nullptr, Parse(DefaultRows), 11, 6);
  // The totals as machines see them.
  EXPECT_EQ(MeasureTacts(nullptr, 0xC8, true), 16) << "RZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xC8, false), 5) << "RZ not taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCC, true), 17) << "CZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCC, false), 11) << "CZ not taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCA, true), 10) << "JZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCA, false), 10) << "JZ not taken";
}
