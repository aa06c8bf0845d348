// The Z80 test suite of the fuse format: each test sets up registers and
// memory, runs for a number of tacts and compares registers, tacts and
// memory with the expected results.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/z80/zilog80.h"
#include "tests/support/test_paths.h"

namespace {

// Holds one register block of the suite. In Start, Tacts is how far to run; in End, it is the
// count the run must reach.
struct TFuseRegisters {
  unsigned Pairs[12] = {};  // AF BC DE HL AF' BC' DE' HL' IX IY SP PC
  unsigned I = 0, R = 0, IFF1 = 0, IFF2 = 0, IM = 0, Halted = 0, Tacts = 0;
};

// Joins one case from both files by name. Memory holds the blocks written before the run, and
// Changed holds the blocks expected to differ after it.
struct TFuseCase {
  std::string Name;
  TFuseRegisters Start, End;
  // Each pair is a start address and the bytes that follow it; addresses wrap past FFFFh when
  // written.
  std::vector<std::pair<unsigned, std::vector<uint8_t>>> Memory, Changed;
};

// Skips lines that are empty or hold only blanks, tabs or CR, so names and register lines are
// found whatever blank lines separate them; returns false at the end of the stream.
bool NextLine(std::istream& in, std::string& line) {
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
  return false;
}

// Reads the next two non-blank lines: twelve hex pairs in the order of TFuseRegisters::Pairs, then
// I, R, IFF1, IFF2, IM, the halted flag and the tact count.
void ReadRegisters(std::istream& in, TFuseRegisters& r) {
  std::string line;
  NextLine(in, line);
  std::istringstream pairs(line);
  for (unsigned& p : r.Pairs) pairs >> std::hex >> p;
  NextLine(in, line);
  std::istringstream rest(line);
  rest >> std::hex >> r.I >> r.R >> std::dec >> r.IFF1 >> r.IFF2 >> r.IM >> r.Halted >> r.Tacts;
}

// "<address> <byte>... -1" lines up to a lone "-1" (tests.in) or a blank line (tests.expected).
std::vector<std::pair<unsigned, std::vector<uint8_t>>> ReadMemory(std::istream& in, bool until_blank) {
  std::vector<std::pair<unsigned, std::vector<uint8_t>>> blocks;
  std::string line;
  while (true) {
    // Remembers where the line starts, so a line that belongs to the next case can be given back
    // to the caller.
    std::streampos mark = in.tellg();
    if (!std::getline(in, line)) break;
    // In tests.expected a blank line ends the case's memory; in tests.in blank lines are skipped
    // and only a lone -1 ends the list.
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (until_blank) break;
      continue;
    }
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "-1") break;
    // In the expected file, a line that does not start with a hex digit is not memory, so the
    // stream is rewound to it before returning.
    if (until_blank && line[0] != '0' && !std::isxdigit(static_cast<unsigned char>(line[0]))) {
      in.seekg(mark);
      break;
    }
    std::pair<unsigned, std::vector<uint8_t>> block;
    // The first word is the hex address; the byte words follow until a -1 or the end of the line,
    // each cut to 8 bits.
    block.first = static_cast<unsigned>(std::stoul(word, nullptr, 16));
    while (words >> word && word != "-1") block.second.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    blocks.push_back(block);
  }
  return blocks;
}

// Reads tests.in first, creating each case with its start registers and memory, then reads
// tests.expected into the same map entries. The map keeps the cases sorted by name, and missing
// data gives an empty map.
std::map<std::string, TFuseCase> LoadCases() {
  std::map<std::string, TFuseCase> cases;
  auto in_bytes = ReadTestData("cpu/z80/fuse/tests.in");
  auto expected_bytes = ReadTestData("cpu/z80/fuse/tests.expected");
  std::istringstream in(std::string(in_bytes.begin(), in_bytes.end()));
  std::string name;
  while (NextLine(in, name)) {
    // operator[] creates the entry on first sight; a name that repeats overwrites the earlier
    // start state.
    TFuseCase& c = cases[name];
    c.Name = name;
    ReadRegisters(in, c.Start);
    c.Memory = ReadMemory(in, false);
  }
  std::istringstream ex(std::string(expected_bytes.begin(), expected_bytes.end()));
  while (NextLine(ex, name)) {
    TFuseCase& c = cases[name];
    // Bus events are indented; the register lines are not.
    std::string line;
    // Skips the indented bus-event lines. mark keeps the start of the last line read before the
    // first unindented or empty one, and seekg returns there so ReadRegisters sees the register
    // line.
    std::streampos mark = ex.tellg();
    while (std::getline(ex, line) && !line.empty() && line[0] == ' ') mark = ex.tellg();
    ex.seekg(mark);
    ReadRegisters(ex, c.End);
    c.Changed = ReadMemory(ex, true);
  }
  return cases;
}

// A flat 64 KiB RAM; the static callbacks cast the opaque pointer back to the machine, and any
// 16-bit address indexes in range.
struct TFuseMachine {
  uint8_t Ram[0x10000] = {};
  static uint8_t Read(void* o, uint16_t a) { return static_cast<TFuseMachine*>(o)->Ram[a]; }
  static void Write(void* o, uint16_t a, uint8_t v) { static_cast<TFuseMachine*>(o)->Ram[a] = v; }
  static uint8_t In(void*, uint16_t port) { return static_cast<uint8_t>(port >> 8); }  // as the suite expects
};

// Runs one case; returns an empty string when everything matches.
std::string RunCase(const TFuseCase& c) {
  // make_unique keeps the 64 KiB array off the stack.
  auto machine = std::make_unique<TFuseMachine>();
  TZilog80 cpu(nullptr, "Processor");
  // Reset comes before the callbacks and register setup, so it cannot overwrite the case's start
  // state.
  cpu.Reset();
  cpu.OnReadMemory = {machine.get(), TFuseMachine::Read};
  cpu.OnWriteMemory = {machine.get(), TFuseMachine::Write};
  cpu.OnReadPort = {machine.get(), TFuseMachine::In};
  const auto& s = c.Start;
  cpu.SetAF(uint16_t(s.Pairs[0]));
  cpu.SetBC(uint16_t(s.Pairs[1]));
  cpu.SetDE(uint16_t(s.Pairs[2]));
  cpu.SetHL(uint16_t(s.Pairs[3]));
  cpu.SetAF1(uint16_t(s.Pairs[4]));
  cpu.SetBC1(uint16_t(s.Pairs[5]));
  cpu.SetDE1(uint16_t(s.Pairs[6]));
  cpu.SetHL1(uint16_t(s.Pairs[7]));
  cpu.SetIX(uint16_t(s.Pairs[8]));
  cpu.SetIY(uint16_t(s.Pairs[9]));
  cpu.SetSP(uint16_t(s.Pairs[10]));
  cpu.SetPC(uint16_t(s.Pairs[11]));
  cpu.I = uint8_t(s.I);
  cpu.SetR(uint8_t(s.R));
  cpu.IFF1 = s.IFF1;
  cpu.IFF2 = s.IFF2;
  cpu.IM = uint8_t(s.IM);
  // Writes the start memory with wrap at FFFFh.
  for (auto& [address, bytes] : c.Memory)
    for (size_t i = 0; i < bytes.size(); ++i) machine->Ram[(address + i) & 0xFFFF] = bytes[i];
  // The expected image is the start memory with Changed laid over it, so any byte not listed there
  // must stay the same.
  std::vector<uint8_t> expected(machine->Ram, machine->Ram + 0x10000);
  for (auto& [address, bytes] : c.Changed)
    for (size_t i = 0; i < bytes.size(); ++i) expected[(address + i) & 0xFFFF] = bytes[i];

  // Runs from LocalTacts 0 up to the start tact count; the instruction that crosses the target
  // still finishes, so the result may pass it and is checked against End.Tacts.
  cpu.Execute(int32_t(s.Tacts));

  std::ostringstream diff;
  const char* names[12] = {"AF", "BC", "DE", "HL", "AF'", "BC'", "DE'", "HL'", "IX", "IY", "SP", "PC"};
  unsigned got[12] = {cpu.GetAF(), cpu.GetBC(), cpu.GetDE(),  cpu.GetHL(), cpu.GetAF1(), cpu.GetBC1(),
                      cpu.GetDE1(), cpu.GetHL1(), cpu.GetIX(), cpu.GetIY(), cpu.GetSP(), cpu.GetPC()};
  const auto& e = c.End;
  diff << std::hex;
  // Each mismatch adds the register name and got!=expected in hex; I, IFF and IM add only their
  // names.
  for (int i = 0; i < 12; ++i)
    if (got[i] != e.Pairs[i]) diff << names[i] << " " << got[i] << "!=" << e.Pairs[i] << " ";
  if (cpu.I != e.I) diff << "I ";
  if (cpu.GetR() != e.R) diff << "R " << unsigned(cpu.GetR()) << "!=" << e.R << " ";
  if (cpu.IFF1 != bool(e.IFF1) || cpu.IFF2 != bool(e.IFF2)) diff << "IFF ";
  if (cpu.IM != e.IM) diff << "IM ";
  // Tacts are printed in decimal, then hex is restored for the memory address that may follow.
  if (unsigned(cpu.LocalTacts) != e.Tacts) diff << std::dec << "tacts " << cpu.LocalTacts << "!=" << e.Tacts << " " << std::hex;
  // Only the first differing address is reported.
  for (unsigned a = 0; a < 0x10000; ++a)
    if (machine->Ram[a] != expected[a]) {
      diff << "memory " << a << " ";
      break;
    }
  return diff.str();
}

// Cases where this processor deliberately differs from the silicon the suite
// was recorded on; machines and saved states rely on these rules.
struct TFuseException {
  // Why these cases differ from the recorded results.
  const char* Reason;
  const char* Cases;  // names separated by blanks
};
// Every name listed here must differ from the suite's results; the test fails if it matches or is
// not in the suite.
const TFuseException FuseExceptions[] = {
    {"HALT spends the rest of the slice and leaves PC past itself (the suite keeps PC on the HALT)", "76"},
    {"a DD/FD prefix without index form lets the next byte be fetched, and counted in R, once more", "dd00 ddfd00"},
    {"DD/FD forms on the index halves take 9 tacts (8 on silicon)",
     "dd24 dd25 dd2c dd2d dd44 dd45 dd4c dd4d dd54 dd55 dd5c dd5d dd60 dd61 dd62 dd63 dd64 dd65 dd67 dd68 dd69 "
     "dd6a dd6b dd6c dd6d dd6f dd7c dd7d dd84 dd85 dd8c dd8d dd94 dd95 dd9c dd9d dda4 dda5 ddac ddad ddb4 ddb5 "
     "ddbc ddbd fd24 fd25 fd2c fd2d fd44 fd45 fd4c fd4d fd54 fd55 fd5c fd5d fd60 fd61 fd62 fd63 fd64 fd65 fd67 "
     "fd68 fd69 fd6a fd6b fd6c fd6d fd6f fd7c fd7d fd84 fd85 fd8c fd8d fd94 fd95 fd9c fd9d fda4 fda5 fdac fdad "
     "fdb4 fdb5 fdbc fdbd"},
    {"BIT b,(ID+d) takes flag bits 3 and 5 from the tested byte (silicon: from the address high byte)",
     "ddcb40 ddcb41 ddcb42 ddcb44 ddcb45 ddcb46 ddcb47 ddcb48 ddcb49 ddcb4a ddcb4b ddcb4c ddcb4d ddcb50 ddcb51 "
     "ddcb52 ddcb53 ddcb54 ddcb55 ddcb56 ddcb58 ddcb5a ddcb5d ddcb5e ddcb60 ddcb61 ddcb62 ddcb63 ddcb64 ddcb66 "
     "ddcb67 ddcb68 ddcb69 ddcb6a ddcb6b ddcb6d ddcb6e ddcb6f ddcb70 ddcb73 ddcb75 ddcb76 ddcb78 ddcb79 ddcb7a "
     "ddcb7b ddcb7d ddcb7e ddcb7f fdcb40 fdcb41 fdcb42 fdcb43 fdcb44 fdcb45 fdcb46 fdcb47 fdcb48 fdcb4a fdcb4c "
     "fdcb4d fdcb4e fdcb50 fdcb51 fdcb52 fdcb53 fdcb54 fdcb55 fdcb56 fdcb57 fdcb58 fdcb5c fdcb5e fdcb60 fdcb61 "
     "fdcb62 fdcb63 fdcb64 fdcb66 fdcb67 fdcb69 fdcb6a fdcb6c fdcb6e fdcb6f fdcb70 fdcb71 fdcb72 fdcb74 fdcb76 "
     "fdcb79 fdcb7a fdcb7b fdcb7c fdcb7d fdcb7e fdcb7f"},
    {"LDI, LDD, LDIR, LDDR leave flag bits 3 and 5 unchanged", "eda0 eda8 edb0 edb8"},
    {"CPI, CPD, CPIR, CPDR take flag bits 3 and 5 from the memory byte", "eda1 eda9 edb1 edb9"},
    {"block I/O changes only Z (1 on the repeating forms) and N",
     "eda2 eda2_01 eda2_02 eda2_03 eda3 eda3_01 eda3_02 eda3_03 eda3_04 eda3_05 eda3_06 eda3_07 eda3_08 eda3_09 "
     "eda3_10 eda3_11 edaa edaa_01 edaa_02 edaa_03 edab edab_01 edab_02 edb2 edb3 edba edbb"},
};

}  // namespace

TEST(Z80Fuse, RegistersMemoryAndTactsMatch) {
  // Maps each case name to its reason; a name listed under two entries keeps the later reason.
  std::map<std::string, const char*> exceptions;
  for (auto& e : FuseExceptions) {
    std::istringstream names(e.Cases);
    std::string name;
    while (names >> name) exceptions[name] = e.Reason;
  }
  auto cases = LoadCases();
  // No cases means the data files were not found or were empty.
  ASSERT_FALSE(cases.empty());
  for (auto& [name, c] : cases) {
    std::string diff = RunCase(c);
    auto exception = exceptions.find(name);
    // Unlisted cases must match exactly; listed ones must still show some difference.
    if (exception == exceptions.end())
      EXPECT_EQ(diff, "") << name;
    else
      EXPECT_NE(diff, "") << name << " is listed as a known difference (" << exception->second << ") but matches";
  }
  // Catches listed names that no longer exist in the suite.
  for (auto& [name, reason] : exceptions) EXPECT_TRUE(cases.count(name)) << name << " is not in the suite";
}
