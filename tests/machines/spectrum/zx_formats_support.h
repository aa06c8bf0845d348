/*
 * Gives the format tests two ways to run a machine. TZXFormatContext owns one firmware-free
 * machine through a unique_ptr and rebuilds it whenever an importer asks for a different class.
 * Each rebuild increments Switches, so a test can tell whether a file replaced the machine.
 * TZXFormatEmulator sets the global data root and ROM path, builds a TEmulator on the catalogue
 * entry it is given, and clears those globals again when it is destroyed, so only one should exist
 * at a time. The remaining helpers write files and fill or read RAM pages laid out 4000h apart in
 * the memory block.
 */
#pragma once
// Helpers of the snapshot and screen format tests: a document context that
// builds Spectrum models without firmware, a full emulator with the real
// catalogue and firmware, and builders of small snapshot files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/folders.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/spectrum/zx_spectrum128.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

// A document of one machine, built by class name without firmware.
class TZXFormatContext : public TDocumentContext {
 public:
  // Building in the constructor leaves Switches at 1 before any file is loaded.
  explicit TZXFormatContext(const std::string& class_name = "TZXSpectrum48") { Build(class_name); }
  TMachine* Machine() override { return Current.get(); }
  // The current machine is kept when it is already an instance of the wanted class. An unknown
  // name throws before anything changes.
  TMachine* SwitchMachine(const std::string& class_name) override {
    const TMachineClass* wanted = FindMachineClass(class_name);
    if (!wanted) throw EEmulatorError("no machine class " + class_name);
    if (!Current || !wanted->IsInstance(*Current)) Build(class_name);
    return Current.get();
  }
  // Requires the exact class name; an unknown name throws in Build and leaves the current machine
  // in place.
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    if (!Current || class_name != Current->ClassName()) Build(class_name);
    return Current.get();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

  // The reference dynamic_cast throws std::bad_cast when the current machine is not of that type.
  TZXSpectrum48& Spectrum() { return dynamic_cast<TZXSpectrum48&>(*Current); }
  TZXSpectrum128& Spectrum128() { return dynamic_cast<TZXSpectrum128&>(*Current); }
  int Switches = 0;

 private:
  // Assigning to Current destroys the previous machine, so pointers a test kept to it are only
  // good for comparison, not use.
  void Build(const std::string& class_name) {
    const TMachineClass* found = FindMachineClass(class_name);
    if (!found) throw EEmulatorError("no machine class " + class_name);
    Current = CreateMachine(*found);
    ++Switches;
  }
  std::unique_ptr<TMachine> Current;
};

class TZXFormatHost : public TEmulatorHost {
 public:
  // Messages are collected, and Confirm always answers false, so no dialog can stop a test.
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  std::vector<std::string> Messages;
};

// The emulator with the catalogue of the build folder and the firmware of
// the ROM search path; files go through the document as the user opens them.
class TZXFormatEmulator {
 public:
  explicit TZXFormatEmulator(const std::string& description) {
    // The globals are set before TEmulator is built; an unknown description fails the expectation
    // but falls back to index 0 so the test can go on.
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    int index = Emulator->Catalogue.IndexOf(description, "");
    EXPECT_GE(index, 0) << description << " is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
  }
  ~TZXFormatEmulator() {
    // The driver is unbound before the emulator and its machine are destroyed, then the globals
    // are cleared for the next test.
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }
  // Null when the document's machine is not a TZXSpectrum48 or a class derived from it.
  TZXSpectrum48* Machine() { return dynamic_cast<TZXSpectrum48*>(Emulator->Document.Machine()); }
  // Importer -1 leaves the choice of format to the emulator, which is how a wrong-sized SCR file
  // gets refused.
  bool Open(const std::string& path, int importer = -1) { return Emulator->OpenDocument(path, importer); }
  void Save(const std::string& path, const std::string& exporter_class) {
    Emulator->SaveDocumentAs(path, Exporters().IndexOf(exporter_class));
  }
  // Binds again on every call because Open may have replaced the machine. Sound is set to 44100 Hz
  // with 882 samples, 44100 / 50, per frame.
  void Run(int frames) {
    TZXSpectrum48* machine = Machine();
    ASSERT_NE(machine, nullptr);
    machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(machine, nullptr, nullptr);
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }

  TZXFormatHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TFrameDriver Driver;
};

inline std::string ZXTempFile(const std::string& name) {
  // The process id keeps runs of the tests in parallel processes from sharing files.
  std::string folder = testing::TempDir() + "zx_formats_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  return folder + name;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path, bytes.data(), bytes.size());
}

// Little-endian, low byte first, as the snapshot formats store words.
inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Fills every RAM page of a model with bytes that name the page and offset.
inline void FillPages(TZXSpectrum48& machine, int pages) {
  uint8_t* data = machine.Memory()->Data();
  for (int p = 0; p < pages; ++p)
    for (int k = 0; k < 0x4000; ++k) data[p * 0x4000 + k] = static_cast<uint8_t>(p * 37 + k * 7 + (k >> 8));
}

inline std::vector<uint8_t> PageBytes(TZXSpectrum48& machine, int page) {
  const uint8_t* data = machine.Memory()->Data() + page * 0x4000;
  return std::vector<uint8_t>(data, data + 0x4000);
}
