#pragma once
// A bare CP/M machine for processor test programs: 64 KiB of RAM, the
// program at 0100h, BDOS function 2 (character in E) and 9 ("$"-terminated
// string at DE) through CALL 5, and a jump to 0000h ends the run.
#include <cstdint>
#include <string>
#include <vector>

struct TCpmResult {
  std::string Console;
  uint64_t Tacts = 0;
  bool Finished = false;  // reached 0000h (false: the tact limit ran out)
};

struct TCpmProcessor {
  const char* Name;  // "z80", "i8080"
  TCpmResult (*Run)(const std::vector<uint8_t>& program, uint64_t max_tacts);
};

void RegisterCpmProcessor(const TCpmProcessor& processor);
const TCpmProcessor* FindCpmProcessor(const std::string& name);
const std::vector<TCpmProcessor>& CpmProcessors();

// Prints BDOS output for function C of the bare machine into the console text.
void CpmBdosCall(uint8_t function, uint8_t e, uint16_t de, const uint8_t* memory, std::string& console);

struct TCpmRegistration {
  explicit TCpmRegistration(const TCpmProcessor& processor) { RegisterCpmProcessor(processor); }
};
