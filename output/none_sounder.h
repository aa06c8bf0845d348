#pragma once
// The silent output: every buffer has length 0, so sources write nothing.
#include "output/emulator_sounder.h"

class TNoneSounder : public TEmulatorSounder {
 public:
  using TEmulatorSounder::TEmulatorSounder;
  void Apply() override;
  bool IsStereo() const override { return false; }
  void Stop() override {}
  std::string GetName() const override { return "None"; }
};
