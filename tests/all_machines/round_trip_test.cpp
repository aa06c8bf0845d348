// Every machine class of the core, built from its description with its real
// firmware: after 100 frames its text and binary documents load into a fresh
// machine that saves exactly the same bytes again. This program links only
// the core, so every class it finds registered is a real machine.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chips/intel/kr512vi1.h"
#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/text_util.h"
#include "output/sound_device.h"
#include "tests/all_machines/all_machines_support.h"

TEST_F(AllMachines, EveryClassHasADescription) {
  std::set<std::string> described;
  for (int i = 0; i < Emulator->Catalogue.Count(); ++i) described.insert(UpperCase(Emulator->Catalogue.Items(i).Class));
  EXPECT_GE(MachineClasses().size(), 15u);
  for (const TMachineClass& machine_class : MachineClasses())
    EXPECT_TRUE(described.count(UpperCase(machine_class.Name))) << machine_class.Name << " has no machine description";
}

TEST_F(AllMachines, DocumentsLoadIntoAFreshMachineAndSaveTheSameBytes) {
  std::set<std::string> covered;
  for (int index = 0; index < Emulator->Catalogue.Count(); ++index) {
    const std::string description = Emulator->Catalogue.Items(index).FileName;
    SCOPED_TRACE(description);
    Emulator->SetMachineIndex(index);
    auto* machine = dynamic_cast<TComputer*>(Emulator->Document.Machine());
    ASSERT_NE(machine, nullptr);
    machine->Sound()->Setup(44100, 44100 / 50);
    TFrameDriver driver;
    driver.Bind(machine, nullptr, nullptr);
    for (int frame = 0; frame < 100; ++frame) driver.RunOneFrame();
    driver.Unbind();
    // A battery clock takes the host's time at every save: held still here,
    // or a second passing between the two saves would tell them apart.
    if (auto* clock = machine->FindDevice<TKR512VI1>()) clock->SystemTime = false;
    covered.insert(UpperCase(machine->ClassName()));

    for (TFormat format : {TFormat::Text, TFormat::Binary}) {
      SCOPED_TRACE(format == TFormat::Text ? "text" : "binary");
      const std::vector<uint8_t> saved = SaveDocument(Emulator->Document, format);
      ASSERT_GT(saved.size(), 100u);
      std::vector<uint8_t> again;
      {
        TEmulator fresh(Host, nullptr);
        fresh.SuppressMessages = true;
        LoadDocument(fresh.Document, saved, format);
        ASSERT_NE(fresh.Document.Machine(), nullptr);
        again = SaveDocument(fresh.Document, format);
      }
      // An emulator makes itself the machines' environment and leaves none
      // behind: the one under test takes it back, so its machine saves and
      // later gives up the indicators it added there.
      SetMachineEnvironment(Emulator.get());
      EXPECT_EQ(again.size(), saved.size());
      if (again != saved) {
        const std::string dump = testing::TempDir() + "round_trip_" + std::to_string(index);
        WriteWholeFile(dump + "_saved", saved.data(), saved.size());
        WriteWholeFile(dump + "_again", again.data(), again.size());
        ADD_FAILURE() << "the documents differ: " << dump << "_saved, " << dump << "_again";
      }
    }
  }
  for (const TMachineClass& machine_class : MachineClasses())
    EXPECT_TRUE(covered.count(UpperCase(machine_class.Name))) << machine_class.Name << " was not run";
  EXPECT_TRUE(Host.Messages.empty()) << Host.Messages.front();
}
