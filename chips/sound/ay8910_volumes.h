#pragma once
// The volume tables offered for the sound chip: each is defined by its 32
// output levels (0..65535); its fractions are the levels divided by 65535.
#include <array>
#include <cstdint>
#include <span>

#include "chips/sound/ay8910.h"

struct TAY8910VolumePreset {
  // A language identifier (looked up) or a text shown as written.
  const char* Label;
  std::array<uint16_t, TAY8910::VolumeCount> Levels;
};

// The presets in the order the settings window lists them.
std::span<const TAY8910VolumePreset> AY8910VolumePresets();
// The preset the chip starts with.
inline constexpr int AY8910DefaultVolumePreset = 3;
// Fractions of the preset at that index (it must be in range).
TAY8910::TVolumeTable AY8910PresetVolumes(int index);
// Index of the preset whose fractions all equal the table, or -1.
int FindAY8910VolumePreset(const TAY8910::TVolumeTable& volumes);
