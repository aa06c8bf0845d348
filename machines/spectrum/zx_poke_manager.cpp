/*
 * Both calls pass the machine's memory and its ZXBanks paging (null on 48K-type models); Cheats.at
 * throws std::out_of_range for a bad index.
 */
#include "machines/spectrum/zx_poke_manager.h"

#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum48.h"

void TZXPokeManager::SetCheat(TZXSpectrum48& machine, int index, bool on) const {
  ZXApplyCheat(Cheats.at(static_cast<size_t>(index)), *machine.Memory(), ZXBanks(machine), on);
}

TZXCheatState TZXPokeManager::State(const TZXSpectrum48& machine, int index) const {
  return ZXCheatState(Cheats.at(static_cast<size_t>(index)), *machine.Memory(), ZXBanks(machine));
}
