#include "output/none_sounder.h"

#include "output/sound_device.h"

void TNoneSounder::Apply() {
  if (Sound) Sound->Setup(0, 0);
}

// First in the list of outputs.
static TSounderRegistration<TNoneSounder> NoneSounderRegistration("TNoneSounder", 0);
