#pragma once
// A firmware block of the Pyldin: reloaded from the description at every
// reset, so a document does not carry it.
#include <string>

#include "chips/memory/memory.h"

class TPyldinRom : public TMemory {
 public:
  TPyldinRom(TMachine* machine, std::string name) : TMemory(machine, std::move(name)) { ClearOnReset = false; }
  void SaveState(TQrWriter&) override {}
  void LoadState(TQrReader&) override {}
};
