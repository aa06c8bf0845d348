/*
 * Tests the BK settings form against a TBK0010 built from the machine class registry. The form is
 * offered only for that machine, and its check boxes write through to the machine's switches.
 * Request builds a tape block at octal 0320 with a name padded to 16 bytes. It points R1 at the
 * block, sets the PC to the tape read entry and expects FetchTrap to take the trap. The connected
 * form then answers by loading a file into memory.
 */
#include <QCheckBox>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "emulator/tool_windows.h"
#include "framework/stream.h"
#include "host_tools/bk/bk_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/bk/bk0010.h"
#include "tests_tools/tool_test_support.h"

class BKSettingsFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    // The unique_ptr owns the machine, and BK is a typed view of it that is valid only as long as
    // BKOwner lives.
    BKOwner = CreateMachine(*FindMachineClass("TBK0010"));
    BK = static_cast<TBK0010*>(BKOwner.get());
  }
  QCheckBox* Box(QWidget& form, const char* name) {
    auto* box = form.findChild<QCheckBox*>(name);
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  // The monitor's tape block at 0320 asking for the name.
  void Request(const std::string& name) {
    uint8_t* memory = BK->Memory()->Data();
    BK->Processor()->R[1] = 0320;
    memory[0320] = 3;
    memory[0322] = memory[0323] = 0;
    // Names longer than 16 bytes are cut off, and shorter names are padded with spaces up to
    // offset 0326 + 15.
    for (int i = 0; i < 16; ++i) memory[0326 + i] = i < int(name.size()) ? name[size_t(i)] : ' ';
    BK->Processor()->SetPC(TBK0010::TapeReadEntry);
    uint16_t opcode = 0;
    EXPECT_TRUE(BK->FetchTrap(opcode));
  }
  std::unique_ptr<TMachine> BKOwner;
  TBK0010* BK = nullptr;
};

TEST_F(BKSettingsFormTest, OfferedOnlyForTheBK) {
  RegisterToolWindows();
  TToolWindows forms;
  forms.Connect(*BK);
  bool found = false;
  for (int i = 0; i < forms.Count(); ++i) found = found || forms.Name(i) == "TBKSettingsForm";
  EXPECT_TRUE(found);
  forms.Disconnect();
  forms.Connect(*Machine);
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TBKSettingsForm");
  forms.Disconnect();
}

TEST_F(BKSettingsFormTest, SwitchesFollowTheMachine) {
  TBKSettingsForm form;
  form.Connect(*BK);
  EXPECT_TRUE(Box(form, "ColorMode")->isChecked());
  Box(form, "ColorMode")->setChecked(false);
  Box(form, "TapeTrap")->setChecked(false);
  EXPECT_FALSE(BK->ColorMode);
  EXPECT_FALSE(BK->TapeTrap);
  Box(form, "CovoxEnabled")->setChecked(true);
  Box(form, "StereoCovoxEnabled")->setChecked(true);
  EXPECT_TRUE(BK->StereoCovoxEnabled);
  // Turning stereo on turns mono off, both in the machine and in its check box.
  EXPECT_FALSE(BK->CovoxEnabled) << "stereo switches mono off";
  EXPECT_FALSE(Box(form, "CovoxEnabled")->isChecked());
  form.Disconnect();
}

// The trap's file: from the folder last used without a question, else the
// user's choice, whose second filter means a name header.
TEST_F(BKSettingsFormTest, AnswersTheTapeTrap) {
  TBKSettingsForm form;
  form.Connect(*BK);
  // The header is a little-endian address and a length: {0, 02} is 0x0200, which is octal 01000,
  // with 2 data bytes. The named file's {0, 03} is octal 01400, followed by a 16-byte name.
  const std::vector<uint8_t> plain = {0, 02, 2, 0, 0x11, 0x22};
  std::vector<uint8_t> named = {0, 03, 2, 0};
  named.resize(20, ' ');
  named.push_back(0x33);
  named.push_back(0x44);
  WriteWholeFile(PathOf("chosen.bin"), named.data(), named.size());
  Dialogs.Files.push_back(PathOf("chosen.bin"));
  // Choosing filter 2 makes the form skip the 16-byte name header, so 0x33 is loaded at 01400.
  Dialogs.FilterChoices.push_back(2);
  Request("GAME");
  EXPECT_EQ(BK->Memory()->Data()[01400], 0x33);
  EXPECT_EQ(form.LastFolder, PathOf(""));
  WriteWholeFile(PathOf("GAME"), plain.data(), plain.size());
  Request("GAME");
  EXPECT_EQ(BK->Memory()->Data()[01000], 0x11);
  EXPECT_TRUE(Dialogs.Files.empty());
  form.Disconnect();
  // Disconnecting removes the form's tape request handler from the machine.
  EXPECT_FALSE(BK->OnTapeFileRequest);
}
