#pragma once
// Vector-06C test helpers: a machine on the real catalogue and firmware, a
// bare one for the machine's own rules, the runner, and the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "cpu/i8080/intel8080.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/vector06c/vector06c.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TVectorTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  std::vector<std::string> Messages;
};

// The Vector-06C of the catalogue with one of its monitors (0 the 2 KB boot
// loader, 1 the 32 KB ROM with BASIC, 2 loader 2.4).
class TVectorBench {
 public:
  explicit TVectorBench(int monitor = 0) {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf("Vector/Vector06C.cfg", "");
    EXPECT_GE(index, 0) << "Vector/Vector06C.cfg is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    if (monitor != 0) Emulator->SelectMonitor(monitor);
    Machine = dynamic_cast<TVector06C*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (!Machine) return;
    Machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TVectorBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  // Opens a file through the document's recognition, as the desktop does.
  bool Open(const std::string& path) { return Emulator->OpenDocument(path, -1); }

  TVectorTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TVector06C* Machine = nullptr;
  TFrameDriver Driver;
};

// A Vector-06C built without firmware (its ROM reads FFh): the machine's
// own rules, driven through its hooks and small programs.
class TBareVector {
 public:
  TBareVector() {
    Built = CreateMachine(*FindMachineClass("TVector06C"));
    Machine = static_cast<TVector06C*>(Built.get());
    Machine->Sound()->Setup(44100, 44100 / 50);
  }
  // Loads a program at 0100h and starts it there (the ROM switched out).
  void Load(const std::vector<uint8_t>& program) {
    Machine->LoadProgram(program.data(), program.size(), 0x0100, 0x0100);
  }
  // Runs `tacts` tacts (a slice when below a frame, else to the frame's end).
  void Run(int32_t tacts) {
    Machine->RunFrame(tacts);
    Machine->EndFrame();
  }
  void Frame() { Run(Machine->FrameTacts()); }
  TIntel8080& Cpu() { return *Machine->Processor(); }
  uint8_t Pixel(int32_t x, int32_t y) const { return Machine->Display()->MainSurface()->ScanLine(y)[x]; }

  std::unique_ptr<TMachine> Built;
  TVector06C* Machine;
};

struct TRunResult {
  int Code = -1;
  std::string Output;  // standard output and error together
};

inline TRunResult RunVarnix(const std::string& arguments) {
  const std::string command = "VARNIX_DATA=" + std::string(VARNIX_BUILD_DIR) + "/data " + VarnixRunPath() +
                              " --rom-path " + RomFolder() + " " + arguments + " 2>&1";
  TRunResult result;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}
