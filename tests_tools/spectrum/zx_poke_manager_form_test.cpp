/*
 * Tests the Spectrum poke-manager window on a real 48K. A .pok file loaded through the scripted
 * dialog becomes a list of cheats. Ticking a cheat writes its bytes, and unticking writes the
 * other value back. After each frame the box shows on, off or partial from what is in memory. Only
 * Spectrum models are offered the window.
 */
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "chips/memory/memory.h"
#include "emulator/tool_windows.h"
#include "framework/stream.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/spectrum/zx_poke_manager_form.h"
#include "tests_tools/spectrum48_bench.h"
#include "tests_tools/tool_test_support.h"

class ZXPokeManagerFormTest : public ToolWindowTest {};

TEST_F(ZXPokeManagerFormTest, BoxesShowTheMemoryAndSwitchTheCheats) {
  TSpectrum48Bench bench;
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(100);
  // Frames as the program's driver runs them, with the windows told after each.
  ToolHost().SetDriver(&bench.Driver);
  bench.Driver.SetAcceleration(true);
  bench.Machine->SetActive(true);
  // Kept so the test can check that each frame() call runs exactly one frame: the four cases give
  // first_frame + 4.
  const uint64_t first_frame = bench.Driver.FramesRun;
  auto frame = [&] { bench.Driver.IdleFrame(); };
  // A cheat is an N line with its name and then poke lines, the Z line being its last. The Y line
  // ends the file, so "After the end" is never read. The columns are a bank, an address, the value
  // written when on, and the value written back when off.
  const std::string text =
      "NInfinite lives\r\nM  8 40960 201   0\r\nZ  8 40961  62   0\r\n"
      "NBank ignored\r\nZ  3 40970  99   0\r\nY\r\nNAfter the end\r\nZ  8 40980   1   0\r\n";
  WriteWholeFile(PathOf("game.pok"), text.data(), text.size());
  TMemory& memory = *bench.Machine->Memory();
  for (int32_t offset : {40960, 40961, 40970}) memory.SetByte(offset, 0);

  TZXPokeManagerForm form;
  form.Connect(*bench.Machine);
  auto* cheats = form.findChild<QListWidget*>("Cheats");
  ASSERT_NE(cheats, nullptr);
  Dialogs.Files = {PathOf("game.pok")};
  QTest::mouseClick(form.findChild<QPushButton*>("Load"), Qt::LeftButton);
  // The Load click opens a single file dialog, which offers the .pok filter.
  ASSERT_EQ(Dialogs.Filters.size(), 1u);
  EXPECT_NE(Dialogs.Filters[0].find("*.pok"), std::string::npos);
  ASSERT_EQ(cheats->count(), 2) << "reading stops at the Y line";
  EXPECT_EQ(cheats->item(0)->text(), "Infinite lives");
  EXPECT_EQ(cheats->item(1)->text(), "Bank ignored");
  QListWidgetItem* lives = cheats->item(0);
  EXPECT_EQ(lives->checkState(), Qt::Unchecked);

  lives->setCheckState(Qt::Checked);
  EXPECT_EQ(memory.GetByte(40960), 201);
  EXPECT_EQ(memory.GetByte(40961), 62);
  EXPECT_EQ(lives->checkState(), Qt::Checked);

  // The boxes follow the memory after every frame.
  struct Case {
    uint8_t first, second;
    Qt::CheckState shown;
  } cases[] = {
      {201, 7, Qt::PartiallyChecked},  // a byte matching neither
      {201, 0, Qt::PartiallyChecked},  // one on, one off
      {0, 0, Qt::Unchecked},
      {201, 62, Qt::Checked},
  };
  for (const Case& c : cases) {
    memory.SetByte(40960, c.first);
    memory.SetByte(40961, c.second);
    frame();
    EXPECT_EQ(lives->checkState(), c.shown) << int(c.first) << " " << int(c.second);
  }
  EXPECT_EQ(bench.Driver.FramesRun, first_frame + 4);
  lives->setCheckState(Qt::Unchecked);
  // Unticking writes the off value, 0, into both bytes.
  EXPECT_EQ(memory.GetByte(40960), 0);
  EXPECT_EQ(memory.GetByte(40961), 0);
  // A greyed box clicked switches the cheat on, as the list's check toggling does.
  memory.SetByte(40961, 62);
  frame();
  // A matching second byte with an off first byte reads as partial.
  ASSERT_EQ(lives->checkState(), Qt::PartiallyChecked);
  lives->setCheckState(Qt::Checked);
  EXPECT_EQ(memory.GetByte(40960), 201);
  EXPECT_EQ(lives->checkState(), Qt::Checked);

  cheats->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(memory.GetByte(40970), 99) << "the 48K takes the address as it is";

  // A file that cannot be read is reported; the list stays.
  Dialogs.Files = {PathOf("missing.pok")};
  QTest::mouseClick(form.findChild<QPushButton*>("Load"), Qt::LeftButton);
  // The failure reaches the fixture through ToolHost's OnError, once.
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(cheats->count(), 2);
  form.Disconnect();
}

TEST_F(ZXPokeManagerFormTest, OfferedForSpectrumModelsOnly) {
  RegisterToolWindows();
  // Each call connects a fresh TToolWindows and disconnects it before returning, so nothing stays
  // attached to the machine.
  auto names = [](TComputer& machine) {
    TToolWindows forms;
    forms.Connect(machine);
    std::vector<std::string> result;
    for (int i = 0; i < forms.Count(); ++i) result.push_back(forms.Name(i));
    forms.Disconnect();
    return result;
  };
  TSpectrum48Bench bench;
  ASSERT_NE(bench.Machine, nullptr);
  std::vector<std::string> spectrum = names(*bench.Machine);
  EXPECT_NE(std::find(spectrum.begin(), spectrum.end(), "TZXPokeManagerForm"), spectrum.end());
  // The crack window is offered to the 48K too.
  EXPECT_NE(std::find(spectrum.begin(), spectrum.end(), "TCrackForm"), spectrum.end());
  std::vector<std::string> other = names(*Machine);
  EXPECT_EQ(std::find(other.begin(), other.end(), "TZXPokeManagerForm"), other.end());
}
