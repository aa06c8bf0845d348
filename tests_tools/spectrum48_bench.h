#pragma once
// A real 48K for the windows' tests: the machine class with its firmware
// read from the ROM folder. It is built without the catalogue's emulator,
// which would load the language files for every later test of the process.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/frame_driver.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TSpectrum48Bench : public TMachineEnvironment {
 public:
  TSpectrum48Bench() {
    const std::string path = RomFolder() + "/zx/48.rom";
    EXPECT_TRUE(std::filesystem::exists(path)) << "missing firmware: " << path;
    if (std::filesystem::exists(path)) Rom = ReadWholeFile(path);
    EXPECT_EQ(Rom.size(), 16384u);
    SetMachineEnvironment(this);
    Owner = CreateMachine(*FindMachineClass("TZXSpectrum48"));
    Machine = dynamic_cast<TZXSpectrum48*>(Owner.get());
    Machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TSpectrum48Bench() override {
    Driver.Unbind();
    Owner.reset();
    SetMachineEnvironment(nullptr);
  }
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    if (name != "ROM") return false;
    if (size == Rom.size()) std::memcpy(buffer, Rom.data(), size);
    return true;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }

  std::vector<uint8_t> Rom;
  std::unique_ptr<TMachine> Owner;
  TZXSpectrum48* Machine = nullptr;
  TFrameDriver Driver;
};
