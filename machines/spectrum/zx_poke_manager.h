#pragma once
// The cheats of a poke file and their switching on a Spectrum: the model
// behind the poke manager window.
#include <string>
#include <vector>

#include "machines/spectrum/zx_poke_file.h"

class TZXSpectrum48;

class TZXPokeManager {
 public:
  // Throws EEmulatorError when the file cannot be read.
  void LoadFromFile(const std::string& file_name) { Cheats = TZXPokeFile::Load(file_name); }
  // Checking a cheat writes its values, unchecking its restore values.
  void SetCheat(TZXSpectrum48& machine, int index, bool on) const;
  // What the cheat's check box shows now.
  TZXCheatState State(const TZXSpectrum48& machine, int index) const;

  std::vector<TZXCheat> Cheats;
};
