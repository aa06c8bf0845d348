// varnix-run --barevm1 FILE --load ADDR --start ADDR [--passes N] [--max-tacts N]:
// runs a K1801VM1 test program on the bare console machine, copies its
// console output to standard output and prints where it stopped.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/bare_runner.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "harness/bare_vm1.h"

// About a minute of a fast host; a program that never settles ends here.
static constexpr uint64_t DefaultTactLimit = 60'000'000'000ULL;

static int Usage() {
  std::fprintf(stderr,
               "usage: varnix-run --barevm1 FILE --load ADDR --start ADDR [--passes N] [--max-tacts N]\n"
               "       addresses are octal with a leading 0: 0200\n");
  return 2;
}

// Prints its own message on failure, so a caller only has to return 2 when it gets nullopt. Zero
// counts as a failure.
static std::optional<int64_t> PositiveValue(const std::string& text, const char* what) {
  std::optional<int64_t> value = ParseInt64(text);
  if (!value || *value <= 0) {
    std::fprintf(stderr, "varnix-run: \"%s\" is not a positive %s\n", text.c_str(), what);
    return std::nullopt;
  }
  return value;
}

// Parses options in any order, like the 6502 mode. Addresses here are octal, and passes stays 0
// unless --passes is given.
static int RunBareVM1(const std::vector<std::string>& args) {
  std::string file;
  std::optional<uint16_t> load, start;
  int passes = 0;
  uint64_t limit = DefaultTactLimit;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--load" || arg == "--start") {
      if (!has_value) return Usage();
      // A value without the leading 0, such as "200", is refused along with values beyond 0177777.
      std::optional<uint16_t> address = ParseOctalAddress(args[++i]);
      if (!address) {
        std::fprintf(stderr, "varnix-run: \"%s\" is not an octal address from 0 to 0177777 with a leading 0\n",
                     args[i].c_str());
        return 2;
      }
      (arg == "--load" ? load : start) = address;
    } else if (arg == "--passes") {
      if (!has_value) return Usage();
      std::optional<int64_t> value = PositiveValue(args[++i], "pass count");
      if (!value) return 2;
      // The count is capped at 1,000,000 so it fits in an int. For example, --passes 5000000
      // becomes 1000000.
      passes = static_cast<int>(std::min<int64_t>(*value, 1'000'000));
    } else if (arg == "--max-tacts") {
      if (!has_value) return Usage();
      std::optional<int64_t> value = PositiveValue(args[++i], "tact count");
      if (!value) return 2;
      // Any positive count is taken as is, with no upper cap, unlike the pass count.
      limit = static_cast<uint64_t>(*value);
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty() || !load || !start) return Usage();

  TBareVM1 machine;
  try {
    machine.Load(ReadWholeFile(file), *load);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnix-run: %s\n", e.what());
    return 3;
  }
  // The start address is set after loading, so the load can place the image anywhere.
  machine.Processor->SetPC(*start);
  // The machine writes console output to standard output as it runs. That is why the summary line
  // below begins with a newline.
  machine.Echo = stdout;
  TBareVM1::TResult result = machine.Run(passes, limit);
  // The stop address is printed in octal with a leading 0, the same form that --load and --start
  // accept. The pass count comes from the machine, not from the option.
  std::printf("\nStopped at 0%o (%s) after %llu tacts, %d passes\n", result.PC, BareVM1StopText(result.Reason),
              static_cast<unsigned long long>(result.Tacts), machine.Passes);
  // Only a stop for completed passes is success. The tact limit and every other reason give 1.
  return result.Reason == TBareVM1::TStop::Passes ? 0 : 1;
}

static TBareRunnerRegistration BareVM1Registration(
    {"--barevm1", "--barevm1 FILE --load ADDR --start ADDR [--passes N] [--max-tacts N]", RunBareVM1});
