// Loads arbitrary bytes as a WAVE tape recording and plays it.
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = "/tmp/varnix-fuzz-" + std::to_string(getpid()) + ".wav";
  try {
    {
      TFileStream file(in, TFileStream::TMode::Create);
      file.Write(data, size);
    }
    TContext context;
    TImporterTapeWAV(in).Import(context);
    TTape& tape = *context.Current.FindDevice<TTape>();
    tape.Play();
    for (int i = 0; i < 64; ++i) tape.LevelAt(i * 0.001L);
  } catch (const std::exception&) {
  }
  return 0;
}
