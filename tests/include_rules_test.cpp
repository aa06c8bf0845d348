// Includes run one way only: every project header is named from the top of
// the source tree, and no folder reaches up or sideways past its place.
//
//   framework/   itself only
//   output/      framework/
//   cpu/<chip>/  framework/, output/, its own folder
//   chips/       framework/, output/, chips/
//   computer/    framework/, output/
//   emulator/    framework/, output/, computer/
//   harness/     framework/, output/, cpu/, chips/, computer/
//   machines/<family>/  framework/, output/, cpu/, chips/, computer/, its own
//                folder and the folders all families share
//   host_tools/  never host/ or app/; machines/ only from host_tools/<family>/,
//                for that family
//   host/        never app/
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders whose headers every machine family may include.
const std::vector<std::string> SharedMachineFolders = {"machines/shared"};

// Top-level folders that hold sources.
const std::vector<std::string> SourceFolders = {"framework", "output",     "cpu",         "chips", "computer",
                                                "emulator",  "harness",    "machines",    "host",  "host_tools",
                                                "app",       "tests",      "tests_host",  "tests_tools",
                                                "bench",     "fuzz",       "tools"};

// rfind from position 0 can match only at the start, so this tests a prefix without searching the
// rest of the text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The added slash keeps "host" from matching "host_tools/tool_form.h".
bool Under(const std::string& path, const std::string& folder) { return StartsWith(path, folder + "/"); }

// The first two components of a path ("machines/spectrum"), or the first
// when there is no second folder.
std::string FamilyFolder(const std::string& path) {
  const size_t first = path.find('/');
  if (first == std::string::npos) return path;
  const size_t second = path.find('/', first + 1);
  return second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
}

bool UnderAny(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (Under(path, folder)) return true;
  return false;
}

// Why a source file may not include a project header; empty when it may.
std::string IncludeRuleViolation(const std::string& file, const std::string& header) {
  // Catches "./" and "../" anywhere in the name, and bare names such as "test_paths.h" that have
  // no folder.
  if (header.find("./") != std::string::npos || header.find('/') == std::string::npos)
    return "names a header relative to its own folder";
  // "z80/zilog80.h" has top folder "z80", which is not a source folder, so it is refused here.
  const std::string top = header.substr(0, header.find('/'));
  if (std::find(SourceFolders.begin(), SourceFolders.end(), top) == SourceFolders.end())
    return "names a header outside the source folders";

  const std::vector<std::string> core = {"framework", "output"};
  // The file's top folder picks its rule, and each branch returns, so only one rule applies to any
  // file.
  if (Under(file, "framework"))
    return Under(header, "framework") ? "" : "framework/ includes only framework/";
  if (Under(file, "output"))
    return UnderAny(header, core) ? "" : "output/ includes only framework/ and output/";
  // The own folder is the file's first two components, so cpu/z80 may include cpu/z80 but not
  // cpu/i8080.
  if (Under(file, "cpu"))
    return UnderAny(header, core) || Under(header, FamilyFolder(file))
               ? ""
               : "a processor includes only framework/, output/ and its own folder";
  // A chip may also include other chips/ headers, as kr1818vg93.h includes memory.h in the cases
  // below.
  if (Under(file, "chips"))
    return UnderAny(header, {"framework", "output", "chips"}) ? "" : "chips/ include only framework/ and output/";
  // computer/, emulator/ and harness/ may each also include their own folder.
  if (Under(file, "computer"))
    return UnderAny(header, {"framework", "output", "computer"}) ? ""
                                                                 : "computer/ includes only framework/ and output/";
  if (Under(file, "emulator"))
    return UnderAny(header, {"framework", "output", "computer", "emulator"})
               ? ""
               : "emulator/ includes only framework/, output/ and computer/";
  if (Under(file, "harness"))
    return UnderAny(header, {"framework", "output", "cpu", "chips", "computer", "harness"})
               ? ""
               : "harness/ includes only the core, processors and chips";
  // The checks run in this order so that the core, the family's own folder and the shared folders
  // pass first. Only then does a reach into another family get its own message.
  if (Under(file, "machines")) {
    if (UnderAny(header, {"framework", "output", "cpu", "chips", "computer"})) return "";
    if (Under(header, FamilyFolder(file)) || UnderAny(header, SharedMachineFolders)) return "";
    if (Under(header, "machines")) return "one machine family includes another's folder";
    return "machines/ include only the core, processors, chips and the computer base";
  }
  // host_tools/ may include anything except host/ and app/, and machines/ only from the matching
  // family.
  if (Under(file, "host_tools")) {
    if (UnderAny(header, {"host", "app"})) return "host_tools/ never includes host/ or app/";
    // For "host_tools/spectrum/zx_poke_manager_form.h" this is "host_tools/spectrum", so the
    // header must lie under "machines/spectrum".
    const std::string folder = FamilyFolder(file);
    // A file directly under host_tools/ has folder "host_tools" and may include no machines/
    // header at all. The short-circuit means the family comparison is never made for it.
    if (Under(header, "machines") &&
        (folder == "host_tools" || FamilyFolder(header) != "machines/" + folder.substr(folder.find('/') + 1)))
      return "only a family's own folder of host_tools/ includes that family's machines";
    return "";
  }
  if (Under(file, "host")) return Under(header, "app") ? "host/ never includes app/" : "";
  // Folders such as app/, tests/ and bench/ face only the two naming checks at the top.
  return "";
}

}  // namespace

// Each case is one file and one include, and Allowed must agree with whether the violation text is
// empty.
TEST(IncludeRules, RulesRefuseWrongDirections) {
  struct TCase {
    const char* File;
    const char* Header;
    bool Allowed;
  };
  const TCase cases[] = {
      {"framework/device.cpp", "framework/device.h", true},
      {"framework/device.cpp", "output/em_surface.h", false},
      {"framework/computer_like.h", "computer/computer.h", false},
      {"output/draw_device.h", "framework/device.h", true},
      {"output/emulator_sounder.cpp", "computer/computer.h", false},
      {"cpu/z80/zilog80.h", "framework/callback.h", true},
      {"cpu/z80/zilog80_ops.cpp", "cpu/z80/zilog80_alu.h", true},
      {"cpu/z80/zilog80.cpp", "cpu/i8080/intel8080.h", false},
      {"cpu/z80/zilog80.cpp", "chips/memory/memory.h", false},
      {"chips/sound/ay8910.cpp", "output/sound_device.h", true},
      {"chips/floppy/kr1818vg93.h", "chips/memory/memory.h", true},
      {"chips/sound/ay8910.cpp", "machines/spectrum/zx_spectrum48.h", false},
      {"chips/tape/tape.cpp", "computer/computer.h", false},
      {"computer/computer.h", "output/em_color.h", true},
      {"computer/computer.cpp", "emulator/emulator.h", false},
      {"emulator/frame_driver.cpp", "computer/computer.h", true},
      {"emulator/emulator.cpp", "machines/spectrum/zx_spectrum48.h", false},
      {"machines/spectrum/zx_spectrum48.cpp", "cpu/z80/zilog80.h", true},
      {"machines/spectrum/zx_spectrum48.cpp", "machines/spectrum/zx_spectrum48.h", true},
      {"machines/orion/orion128.h", "machines/shared/rk_computer.h", true},
      {"machines/orion/orion128.h", "machines/radio86/rk86.h", false},
      {"machines/spectrum/zx_snapshot.cpp", "emulator/emulator_document.h", false},
      {"machines/spectrum/zx_spectrum48.cpp", "host/main_form.h", false},
      {"machines/spectrum/zx_spectrum48.cpp", "host_tools/tool_form.h", false},
      {"machines/spectrum/zx_spectrum48.cpp", "app/runner_script.h", false},
      {"host_tools/register_tool_windows.cpp", "machines/spectrum/zx_spectrum48.h", false},
      {"host_tools/spectrum/zx_poke_manager_form.h", "machines/spectrum/zx_poke_manager.h", true},
      {"host_tools/spectrum/zx_poke_manager_form.h", "machines/nes/nes_cycle_table.h", false},
      {"host_tools/monitor_form.cpp", "host/main_form.h", false},
      {"host/main_form.cpp", "host_tools/tool_form.h", true},
      {"host/main_form.cpp", "app/runner_script.h", false},
      {"app/varnix_run.cpp", "machines/spectrum/zx_spectrum48.h", true},
      {"tests/cpu/z80/fuse_test.cpp", "tests/support/test_paths.h", true},
      {"tests/cpu/z80/fuse_test.cpp", "test_paths.h", false},
      {"tests/cpu/z80/fuse_test.cpp", "../support/test_paths.h", false},
      {"bench/zx_bench.cpp", "z80/zilog80.h", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IncludeRuleViolation(c.File, c.Header).empty(), c.Allowed) << c.File << " -> " << c.Header;
}

TEST(IncludeRules, EverySourceFollowsThem) {
  // VARNIX_SOURCE_DIR is a macro set at build time to the root of the source tree.
  const fs::path root = VARNIX_SOURCE_DIR;
  // Only quoted includes are checked; headers in angle brackets never match.
  const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  int files = 0;
  std::vector<std::string> violations;
  for (const std::string& folder : SourceFolders) {
    // A missing folder is skipped rather than failing; the file count below catches a wrong root.
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      // generic_string gives forward slashes on every host, the form the rules compare against.
      const std::string file = fs::relative(entry.path(), root).generic_string();
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      // Lines are counted from 1 so that each report points at the include.
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string header = match[1];
        std::string why = IncludeRuleViolation(file, header);
        // Existence is checked only after the rules pass, so each bad include reports exactly one
        // reason.
        if (why.empty() && !fs::exists(root / header)) why = "names a header that does not exist";
        if (!why.empty()) violations.push_back(file + ":" + std::to_string(number) + ": " + header + ": " + why);
      }
    }
  }
  // With a wrong root nothing is read and no violations would be found, so fewer than 101 files
  // fails the test.
  EXPECT_GT(files, 100) << "the source tree was not found at " << root;
  std::string report;
  for (const std::string& v : violations) report += v + "\n";
  // Lists all violations together, one per line.
  EXPECT_TRUE(violations.empty()) << report;
}
