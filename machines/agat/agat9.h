#pragma once
// The Agat-9 as the Agat-7 it can behave as: the same machine with its own
// monitor, font and controller firmware, read back through the Agat-9's
// character set.
#include "machines/agat/agat7.h"

class TAgat9 : public TAgat7 {
 public:
  TAgat9() { Characters = &Agat9Characters; }
  const char* ClassName() const override { return "TAgat9"; }

 protected:
  // KOI-8 as the Agat-9's font holds it: graphics, Greek letters, small
  // Latin and small Cyrillic letters below 80h, the Agat-7's characters
  // from A0h on.
  static const TCharacterTable Agat9Characters;
};
