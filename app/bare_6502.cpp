// varnix-run --bare6502 FILE --load ADDR --start ADDR [--until ADDR] [--limit TACTS]:
// runs a 6502 test program in 64 KiB of RAM and prints where it stopped.
#include <cstdio>
#include <exception>
#include <optional>

#include "app/bare_runner.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "harness/bare_6502.h"

// About a minute of a fast host; a program that never settles ends here.
static constexpr uint64_t DefaultTactLimit = 10'000'000'000ULL;

static int Usage() {
  std::fprintf(stderr,
               "usage: varnix-run --bare6502 FILE --load ADDR --start ADDR [--until ADDR] [--limit TACTS]\n"
               "       addresses are hexadecimal: 0400h, $0400, 0x0400 or 0400\n");
  return 2;
}

// Options may come in any order. The single argument that does not start with "--" is the file,
// and a second one ends in the usage text. Exit codes: 2 for usage or a bad value, 3 when the file
// cannot be read or loaded, 1 when the tact limit stops the run, 0 for any other stop.
static int RunBare6502(const std::vector<std::string>& args) {
  std::string file;
  std::optional<uint16_t> load, start, until;
  uint64_t limit = DefaultTactLimit;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--load" || arg == "--start" || arg == "--until") {
      if (!has_value) return Usage();
      // The pre-increment consumes the value, so the loop does not treat it as an option on the
      // next pass.
      std::optional<uint16_t> address = ParseBareAddress(args[++i]);
      if (!address) {
        std::fprintf(stderr, "varnix-run: \"%s\" is not an address from 0000h to FFFFh\n", args[i].c_str());
        return 2;
      }
      (arg == "--load" ? load : arg == "--start" ? start : until) = address;
    } else if (arg == "--limit") {
      if (!has_value) return Usage();
      std::optional<int64_t> value = ParseInt64(args[++i]);
      // Zero is refused along with negative numbers, so the limit is never 0.
      if (!value || *value <= 0) {
        std::fprintf(stderr, "varnix-run: \"%s\" is not a positive tact count\n", args[i].c_str());
        return 2;
      }
      limit = static_cast<uint64_t>(*value);
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      return Usage();
    }
  }
  // --until is optional, but a run needs a file, a load address and a start address.
  if (file.empty() || !load || !start) return Usage();

  TBare6502 machine;
  try {
    machine.Load(ReadWholeFile(file), *load);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    return 3;
  }
  // The start address is set only after loading, so it can differ from the load address.
  machine.Processor->PC = *start;
  TBare6502::TResult result = machine.Run(until, limit);
  std::printf("Stopped at %sh (%s) after %llu tacts\n", IntToHex(result.PC, 4).c_str(), BareStopText(result.Reason),
              static_cast<unsigned long long>(result.Tacts));
  // Only the tact limit counts as failure. Reaching --until, or any other stop reason, exits with
  // 0.
  return result.Reason == TBare6502::TStop::TactLimit ? 1 : 0;
}

static TBareRunnerRegistration Bare6502Registration(
    {"--bare6502", "--bare6502 FILE --load ADDR --start ADDR [--until ADDR] [--limit TACTS]", RunBare6502});
