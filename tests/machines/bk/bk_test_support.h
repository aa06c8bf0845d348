#pragma once
// A BK built through the real catalogue with firmware from the ROM search
// path, run frame by frame, typed on and read back as screen text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/virtual_keys.h"
#include "machines/bk/bk0010.h"
#include "tests/support/machine_bench.h"
#include "tests/support/test_paths.h"

inline const char* const BK001001 = "BK/BK0010-01.cfg";
inline const char* const BK0010Focal = "BK/BK0010Focal.cfg";
inline const char* const BK0011M = "BK/BK0011M.cfg";

class TBKTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::Load; }
  std::vector<std::string> Messages;
};

inline std::string JoinBKLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class TBKBench : public TMachineBench<TBK0010, TBKTestHost> {
 public:
  using TMachineBench::TMachineBench;
};
