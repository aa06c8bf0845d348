/*
 * Tests TNESSettingsForm on a TNES created for each test from the registered machine classes,
 * beside the fixture's ordinary Machine. SetUp connects the form to that console. TearDown
 * destroys the form before the console it was connected to, then runs the base teardown. Type sets
 * a field and emits editingFinished directly, so a field commits without focus or key events.
 * Click presses any named button, radio buttons included.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "emulator/tool_windows.h"
#include "framework/virtual_keys.h"
#include "host_tools/nes/nes_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "output/draw_device.h"
#include "tests_tools/tool_test_support.h"

class NESSettingsFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    // The static_cast relies on the class registered as "TNES" creating a TNES.
    Console = CreateMachine(*FindMachineClass("TNES"));
    Nes = static_cast<TNES*>(Console.get());
    Form = std::make_unique<TNESSettingsForm>();
    Form->Connect(*Nes);
  }
  void TearDown() override {
    Form.reset();
    Console.reset();
    ToolWindowTest::TearDown();
  }
  void Type(const QString& name, const QString& text) {
    auto* edit = Form->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setText(text);
    emit edit->editingFinished();
  }
  QString Text(const QString& name) { return Form->findChild<QLineEdit*>(name)->text(); }
  void Click(const char* name) {
    auto* button = Form->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  std::unique_ptr<TMachine> Console;
  TNES* Nes = nullptr;
  std::unique_ptr<TNESSettingsForm> Form;
};

TEST_F(NESSettingsFormTest, IsOfferedForTheConsoleOnly) {
  // The form is registered and then looked up by name, and it must be usable for the console and
  // refused for the fixture's other machine.
  RegisterToolWindows();
  bool found = false;
  for (const TToolWindowClass& c : ToolWindowClasses()) {
    if (c.Name != "TNESSettingsForm") continue;
    found = true;
    EXPECT_TRUE(c.IsUsable(*Nes));
    EXPECT_FALSE(c.IsUsable(*Machine));
  }
  EXPECT_TRUE(found);
}

TEST_F(NESSettingsFormTest, StandardsSetTimingClockAndFrameRate) {
  EXPECT_TRUE(Form->findChild<QRadioButton*>("NTSC")->isChecked());
  // The tacts field is editable only under Custom.
  EXPECT_FALSE(Form->findChild<QLineEdit*>("TactsPerFrame")->isEnabled());
  Click("PAL");
  EXPECT_EQ(Nes->TactsPerFrame, 35736);
  EXPECT_EQ(Nes->VBlankScanline, 244);
  EXPECT_EQ(Nes->LinesPerFrame, 312);
  EXPECT_EQ(Nes->Display()->FrameRate(), 50);
  EXPECT_EQ(Nes->Frequency(), TNES::StandardClock);
  EXPECT_EQ(Text("TactsPerFrame"), "35736");
  Click("NTSC");
  EXPECT_EQ(Nes->TactsPerFrame, 29780);
  EXPECT_EQ(Nes->Display()->FrameRate(), 60);
  EXPECT_EQ(Nes->Frequency(), TNES::StandardClock);
}

TEST_F(NESSettingsFormTest, CustomTimingIsCheckedBeforeItIsTaken) {
  Click("Custom");
  ASSERT_TRUE(Form->findChild<QLineEdit*>("TactsPerFrame")->isEnabled());
  struct TCase {
    const char* tacts;
    const char* vblank;
    const char* first;
    const char* last;
  } refused[] = {
      {"200", "242", "0", "239"},    // fewer tacts than lines
      {"29780", "262", "0", "239"},  // vertical blank past the frame
      {"29780", "200", "0", "239"},  // vertical blank inside the picture
      {"29780", "242", "10", "5"},   // first after last
      {"29780", "242", "-1", "239"},
      {"29780", "242", "0", "240"},
      {"lots", "242", "0", "239"},
  };
  // Each refused set must add one error, keep the NTSC timing, refill the fields and recheck the
  // NTSC button; seven sets give seven errors.
  for (const TCase& c : refused) {
    Click("Custom");
    Type("TactsPerFrame", c.tacts);
    Type("VBlankScanline", c.vblank);
    Type("FirstScanline", c.first);
    Type("LastScanline", c.last);
    Click("ApplyTiming");
    EXPECT_EQ(Nes->TactsPerFrame, 29780) << c.tacts << " " << c.vblank << " " << c.first << " " << c.last;
    EXPECT_EQ(Nes->FirstScanline, 0);
    EXPECT_EQ(Nes->LastScanline, 239);
    EXPECT_EQ(Text("LastScanline"), "239") << "the fields show the timing in use again";
    EXPECT_TRUE(Form->findChild<QRadioButton*>("NTSC")->isChecked());
  }
  EXPECT_EQ(Errors.size(), std::size(refused));
  Click("Custom");
  Type("TactsPerFrame", "30000");
  Type("VBlankScanline", "250");
  Type("FirstScanline", "8");
  Type("LastScanline", "231");
  Click("ApplyTiming");
  EXPECT_EQ(Nes->TactsPerFrame, 30000);
  EXPECT_EQ(Nes->VBlankScanline, 250);
  // The clock follows the tacts at the NTSC rate, 60 * 30000 = 1800000, and rows 8 to 231 make 231
  // - 8 + 1 = 224 visible lines.
  EXPECT_EQ(Nes->Frequency(), 60 * 30000);
  EXPECT_EQ(Nes->Display()->VisibleTop(), 8) << "the shown rows follow at once";
  EXPECT_EQ(Nes->Display()->VisibleHeight(), 224);
  EXPECT_TRUE(Form->findChild<QRadioButton*>("Custom")->isChecked());
}

TEST_F(NESSettingsFormTest, AutoRepeatAndJoypadKeys) {
  Form->findChild<QCheckBox*>("AutoRepeat")->setChecked(true);
  EXPECT_TRUE(Nes->AutoRepeatEnabled);
  Type("AutoRepeatDelay", "4");
  EXPECT_EQ(Nes->AutoRepeatDelay, 4);
  // A negative delay is refused, and the field goes back to 4.
  Type("AutoRepeatDelay", "-2");
  EXPECT_EQ(Nes->AutoRepeatDelay, 4);
  EXPECT_EQ(Text("AutoRepeatDelay"), "4");

  // Keys are shown and entered by name. Slot 6 of the first joypad and slot 4 of the second are
  // the ones checked here, and a name that VirtualKeyFromName cannot parse keeps both the key and
  // the field text.
  EXPECT_EQ(Text("Joypad1Start"), QString::fromStdString(VirtualKeyName(13)));
  Type("Joypad1Start", "F2");
  EXPECT_EQ(Nes->JoypadKeys1[6], *VirtualKeyFromName("F2"));
  Type("Joypad2A", "Q");
  EXPECT_EQ(Nes->JoypadKeys2[4], 'Q');
  Type("Joypad2A", "no such key");
  EXPECT_EQ(Nes->JoypadKeys2[4], 'Q');
  EXPECT_EQ(Text("Joypad2A"), "Q");
}
