// The Radio-86RK settings window switches the memory size at once for the
// decoding and the cursor of the CRT, and follows the machine.
#include <QCheckBox>
#include <QComboBox>

#include <cstring>
#include <filesystem>
#include <map>

#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "emulator/frame_driver.h"
#include "emulator/tool_windows.h"
#include "framework/machine_environment.h"
#include "framework/stream.h"
#include "host_tools/radio86/rk86_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/radio86/rk86.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"
#include "tests_tools/tool_test_support.h"

namespace {

// A Radio-86RK with its monitors and font read from the ROM folder.
class TRK86Bench : public TMachineEnvironment {
 public:
  // Reads the three firmware files into Roms under the names the machine asks for. A missing file
  // is reported, but the constructor carries on. The bench is set as the machine environment
  // before CreateMachine, so the machine reads its ROMs through ReadRomFile.
  TRK86Bench() {
    for (auto [name, file] : {std::pair{"ROM32", "rk86/mon32.bin"}, std::pair{"ROM16", "rk86/mon16.bin"},
                              std::pair{"FONT", "rk86/sgr.bin"}}) {
      const std::string path = RomFolder() + "/" + file;
      EXPECT_TRUE(std::filesystem::exists(path)) << "missing firmware: " << path;
      if (std::filesystem::exists(path)) Roms[name] = ReadWholeFile(path);
    }
    SetMachineEnvironment(this);
    Owner = CreateMachine(*FindMachineClass("TRK86"));
    Machine = dynamic_cast<TRK86*>(Owner.get());
    // 44100 / 50 gives 882 samples per buffer, a fiftieth of a second at this rate.
    Machine->Sound()->Setup(44100, 44100 / 50);
    Driver.Bind(Machine, nullptr, nullptr);
  }
  // The steps run in reverse order of construction: the driver lets go of the machine before the
  // machine is freed, and the environment is cleared last.
  ~TRK86Bench() override {
    Driver.Unbind();
    Owner.reset();
    SetMachineEnvironment(nullptr);
  }
  // Copies at most size bytes. A longer file is cut short, a shorter one leaves the rest of the
  // buffer as it was, and an unknown name gives false.
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    auto it = Roms.find(name);
    if (it == Roms.end()) return false;
    std::memcpy(buffer, it->second.data(), std::min(size, it->second.size()));
    return true;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }

  std::map<std::string, std::vector<uint8_t>> Roms;
  std::unique_ptr<TMachine> Owner;
  TRK86* Machine = nullptr;
  TFrameDriver Driver;
};

class RK86SettingsFormTest : public ToolWindowTest {};

TEST_F(RK86SettingsFormTest, MemorySizeAndCursor) {
  TRK86Bench bench;
  ASSERT_NE(bench.Machine, nullptr);
  // The machine runs 50 frames before the window connects, so the form reads the state of a
  // machine that has already started.
  bench.Run(50);
  TRK86SettingsForm form;
  form.Connect(*bench.Machine);
  auto* size = form.findChild<QComboBox*>("MemorySize");
  auto* cursor = form.findChild<QCheckBox*>("ShowCursor");
  ASSERT_NE(size, nullptr);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(size->currentIndex(), 1);
  EXPECT_TRUE(cursor->isChecked());

  TIntel8080& cpu = *bench.Machine->Processor();
  // The byte goes in through the CPU's own bus at 5000h. Once 16 KB is chosen, the same read gives
  // FFh, without any reset.
  cpu.OnWriteByte(0x5000, 0x42);
  size->setCurrentIndex(0);
  EXPECT_FALSE(bench.Machine->MemorySize32());
  EXPECT_EQ(cpu.OnReadByte(0x5000), 0xFF) << "the decoding follows at once";
  // The monitor for 16 KB comes with the next reset.
  EXPECT_EQ(bench.Machine->Memory()->GetByte(0xF83D), 0x76);
  // The reset loads the other monitor: the byte at F83Dh changes from 76h to 36h.
  bench.Machine->Reset();
  EXPECT_EQ(bench.Machine->Memory()->GetByte(0xF83D), 0x36);

  cursor->setChecked(false);
  EXPECT_FALSE(bench.Machine->CRT()->ShowCursor);
  // The window follows the machine.
  bench.Machine->SetMemorySize32(true);
  bench.Machine->CRT()->ShowCursor = true;
  // The machine was changed directly, so the boxes show it only after Refresh.
  form.Refresh();
  EXPECT_EQ(size->currentIndex(), 1);
  EXPECT_TRUE(cursor->isChecked());
  form.Disconnect();
}

TEST_F(RK86SettingsFormTest, OfferedToTheRadio86RKOnly) {
  RegisterToolWindows();
  TRK86Bench bench;
  TToolWindows forms;
  forms.Connect(*bench.Machine);
  bool found = false;
  // The |= keeps found true once any entry has matched.
  for (int i = 0; i < forms.Count(); ++i) found |= forms.Name(i) == "TRK86SettingsForm";
  EXPECT_TRUE(found);
  forms.Disconnect();
  forms.Connect(*Machine);  // the test computer
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TRK86SettingsForm");
  forms.Disconnect();
}

}  // namespace
