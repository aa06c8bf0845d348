// Emulated frames per second of the Radio-86RK family's five models idling
// at their monitors' prompts (the keyboard scan and the once-a-frame text
// screen), and the multiple of real time that makes.
//   radio86_bench [frames] [data folder] [firmware folders]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "computer/computer.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/machine_tables.h"
#include "output/sound_device.h"

namespace {

// The firmware of one description, read as the program reads it.
class TDescriptionEnvironment : public TMachineEnvironment {
 public:
  // Loads the description tables when constructed; every ROM read from the machine is then
  // answered from those tables.
  explicit TDescriptionEnvironment(const std::string& description) { Tables.LoadFromFile(description); }
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    return Tables.ReadRomFile(name, buffer, size);
  }
  TRomStatus ReadRom(const std::string& name, void* buffer, size_t size) override {
    return Tables.ReadRom(name, buffer, size);
  }

 private:
  TMachineTables Tables;
};

// An environment variable that is set but empty counts as unset, so the fallback is used.
std::string Setting(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for a non-numeric argument, which leaves the timed loop with no frames to run.
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string data = argc > 2 ? argv[2] : Setting("VARNIX_DATA", std::string(VARNIX_BUILD_DIR) + "/data");
  Folders().SetRomPath(argc > 3 ? argv[3]
                                : Setting("VARNIX_ROM_PATH", std::string(VARNIX_SOURCE_DIR) + "/../shared/roms"));
  // Each entry pairs a description file under data/Machines with the registered class name used to
  // build that model.
  static const struct {
    const char* Description;
    const char* Class;
  } models[] = {{"RK86/RK86.cfg", "TRK86"},     {"RK86/Microsha.cfg", "TMicrosha"}, {"RK86/Partner.cfg", "TPartner"},
                {"RK86/Apogee.cfg", "TApogee"}, {"RK86/Micro80.cfg", "TMicro80"}};
  int status = 0;
  for (const auto& model : models) {
    try {
      TDescriptionEnvironment environment(data + "/Machines/" + model.Description);
      // The environment is cleared after each model, whether it was built or failed, because the
      // local environment is destroyed at the end of the iteration.
      SetMachineEnvironment(&environment);
      std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass(model.Class));
      // The cast relies on each listed class deriving from TComputer.
      auto& machine = static_cast<TComputer&>(*built);
      machine.Sound()->Setup(44100, 882);
      auto run = [&machine](int count) {
        for (int i = 0; i < count; ++i) {
          machine.RunFrame(machine.FrameTacts());
          machine.EndFrame();
        }
      };
      // 150 untimed frames bring the machine to its idle prompt before the clock starts.
      run(150);  // to the prompt
      const auto wall = std::chrono::steady_clock::now();
      run(frames);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      // Emulated time is frames × tacts per frame / clock frequency; for example, 1000 frames of
      // 40000 tacts at 2000000 Hz give 20 s.
      const double emulated = double(frames) * machine.FrameTacts() / machine.Frequency();
      std::printf("%-10s at the prompt: %d frames in %.3f s, %.0f frames per second, %.1f times real time\n",
                  model.Class, frames, seconds, frames / seconds, emulated / seconds);
      // The machine is destroyed inside the try while its environment is still set and alive.
      built.reset();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", model.Description, e.what());
      // A failing model sets the exit status to 1, but the remaining models are still measured.
      status = 1;
    }
    SetMachineEnvironment(nullptr);
  }
  return status;
}
