// Loads any registered machine class from a document and runs two frames.
// The class is the one the document names (a damaged name picks one by its
// hash), so every machine class is fuzzed through its documents as soon as
// it is registered. At start the target saves a document of every class,
// text and binary, into the first corpus folder as seeds; the corpus keeps
// a folder per class (fuzz/corpus/documents/<class>/).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/main_formats.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "fuzz/machine_fuzz_context.h"

namespace {

// A document as the program saves it: the class, the description file and
// the machine's state (TEmulatorDocument::SaveTo).
void SaveSeed(TMachine& machine, TQrWriter& writer) {
  writer.WriteString("MachineClassName", machine.ClassName());
  writer.WriteString("MachineFileName", "");
  machine.SaveState(writer);
}

void WriteSeeds(const std::string& folder) {
  for (const TMachineClass& machine_class : MachineClasses()) {
    std::unique_ptr<TMachine> machine = CreateMachine(machine_class);
    for (bool binary : {false, true}) {
      const std::string path = folder + "/" + machine_class.Name + (binary ? ".binary.vx" : ".text.vx");
      if (std::filesystem::exists(path)) continue;
      TMemoryStream stream;
      if (binary) {
        TQrBinaryWriter writer(&stream);
        SaveSeed(*machine, writer);
      } else {
        TQrTextWriter writer(&stream);
        SaveSeed(*machine, writer);
      }
      WriteWholeFile(path, stream.Bytes().data(), stream.Bytes().size());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = (*argv)[i];
    if (argument.empty() || argument[0] == '-') continue;
    std::error_code error;
    if (std::filesystem::is_directory(argument, error)) WriteSeeds(argument);
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream in(data, size);
    // The document importer's checks: size, form, a stream that ends early.
    std::unique_ptr<TQrTextReader> reader = TEmulatorMainImporter::ReadDocument(in);
    const TMachineClass& machine_class = FuzzMachineClass(reader->ReadString("MachineClassName", ""));
    if (!reader->HasGroup("Machine") || !reader->HasGroup("Devices")) return 0;  // refused as the program does
    std::unique_ptr<TMachine> machine = CreateMachine(machine_class);
    machine->LoadState(*reader);
    RunFuzzFrames(machine.get(), 2);
  } catch (const std::exception&) {
  }
  return 0;
}
