// varnix-run --cpm CPU FILE.COM: runs a CP/M test program on a bare machine,
// prints its console output and the tacts it took.
#include <cstdio>
#include <exception>

#include "app/bare_runner.h"
#include "framework/stream.h"
#include "harness/cpm_harness.h"

// Takes exactly a processor name and a file, in that order. It exits with 2 for usage or an
// unknown processor, 3 for a file that cannot be read or is too large, and otherwise 0 or 1
// depending on whether the program finished.
static int RunCpm(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: varnix-run --cpm CPU FILE.COM\n");
    return 2;
  }
  const TCpmProcessor* cpu = FindCpmProcessor(args[0]);
  if (!cpu) {
    std::fprintf(stderr, "varnix-run: unknown processor \"%s\"; known:", args[0].c_str());
    for (auto& p : CpmProcessors()) std::fprintf(stderr, " %s", p.Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<uint8_t> program;
  try {
    program = ReadWholeFile(args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    return 3;
  }
  // The program sits above 0100h, so at most 0x10000 - 0x100 = 65280 bytes fit. A file of 65281
  // bytes is refused.
  if (program.size() > 0x10000 - 0x100) {
    std::fprintf(stderr, "varnix-run: \"%s\" does not fit in 64 KiB above 0100h\n", args[1].c_str());
    return 3;
  }
  // UINT64_MAX sets no tact limit from this side.
  TCpmResult result = cpu->Run(program, UINT64_MAX);
  std::fwrite(result.Console.data(), 1, result.Console.size(), stdout);
  // The leading newline starts the tact line on a new line even when the console output does not
  // end with one.
  std::printf("\nTacts: %llu\n", static_cast<unsigned long long>(result.Tacts));
  return result.Finished ? 0 : 1;
}

static TBareRunnerRegistration CpmRegistration({"--cpm", "--cpm z80|i8080 FILE.COM", RunCpm});
