// Loads arbitrary bytes as a T3 tape file, plays and records on it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/stream.h"
#include "z80/tape.h"
#include "z80/tape_files.h"

namespace {
class TTapeMachine : public TMachine {
 public:
  TTapeMachine() { CreateDevice<TTape>("Tape")->SampleRate = 44100; }
  const char* ClassName() const override { return "TTapeMachine"; }
};

class TContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return &Current; }
  TMachine* SwitchMachine(const std::string&) override { return &Current; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  TTapeMachine Current;
};

std::string TempName(const char* extension) {
  return "/tmp/varnix-fuzz-" + std::to_string(getpid()) + extension;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = TempName(".t3");
  try {
    {
      TFileStream file(in, TFileStream::TMode::Create);
      file.Write(data, size);
    }
    TContext context;
    TImporterT3(in).Import(context);
    TTape& tape = *context.Current.FindDevice<TTape>();
    tape.Play();
    for (int i = 0; i < 64; ++i) tape.LevelAt(i * 0.001L);
    tape.Stop();
    tape.StartRecording();
    for (int i = 0; i < 64; ++i) tape.Record(size > 0 && (data[size_t(i) % size] & 1), 1 + i * 0.0007L);
  } catch (const std::exception&) {
  }
  return 0;
}
