#pragma once
// The document of the tape targets: a machine holding only a tape recorder,
// and the per-process file the input is written to before it is imported.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "chips/tape/tape.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/stream.h"

class TTapeMachine : public TMachine {
 public:
  TTapeMachine() { CreateDevice<TTape>("Tape")->SampleRate = 44100; }
  const char* ClassName() const override { return "TTapeMachine"; }
};

class TTapeFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return &Current; }
  TMachine* SwitchMachine(const std::string&) override { return &Current; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  TTape& Tape() { return *Current.FindDevice<TTape>(); }
  TTapeMachine Current;
};

// Writes the input to a file of this process with the given extension.
inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const char* extension) {
  const std::string path = "/tmp/varnix-fuzz-" + std::to_string(getpid()) + extension;
  TFileStream file(path, TFileStream::TMode::Create);
  file.Write(data, size);
  return path;
}
