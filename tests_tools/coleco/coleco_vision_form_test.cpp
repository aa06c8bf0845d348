/*
 * Tests the ColecoVision form against a console built from the machine class registry. It checks
 * that the form is offered only for that console, that its check boxes set the console's switches,
 * and that the key combo boxes read and write the console's Hands key table. Refresh copies
 * changes made directly on the console back into the widgets. The Child helper finds a widget by
 * name and flags it when it is missing.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "chips/sound/sn76489.h"
#include "emulator/tool_windows.h"
#include "host_tools/coleco/coleco_vision_form.h"
#include "host_tools/register_tool_windows.h"
#include "output/draw_device.h"
#include "tests_tools/tool_test_support.h"

class ColecoVisionFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    ConsoleOwner = CreateMachine(*FindMachineClass("TColecoVision"));
    Console = static_cast<TColecoVision*>(ConsoleOwner.get());
  }
  template <class T>
  T* Child(QWidget& form, const QString& name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  std::unique_ptr<TMachine> ConsoleOwner;
  TColecoVision* Console = nullptr;
};

TEST_F(ColecoVisionFormTest, OfferedOnlyForTheColecoVision) {
  RegisterToolWindows();
  TToolWindows forms;
  forms.Connect(*Console);
  bool found = false;
  for (int i = 0; i < forms.Count(); ++i) found = found || forms.Name(i) == "TColecoVisionForm";
  EXPECT_TRUE(found);
  forms.Disconnect();
  forms.Connect(*Machine);
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TColecoVisionForm");
  forms.Disconnect();
}

TEST_F(ColecoVisionFormTest, SwitchesAndKeys) {
  TColecoVisionForm form;
  form.Connect(*Console);
  Child<QCheckBox>(form, "WritingCartEnabled")->setChecked(true);
  Child<QCheckBox>(form, "WritingROMEnabled")->setChecked(true);
  Child<QCheckBox>(form, "NMI60Hertz")->setChecked(true);
  Child<QCheckBox>(form, "SoundEnabled")->setChecked(false);
  EXPECT_TRUE(Console->WritingCartEnabled);
  EXPECT_TRUE(Console->WritingROMEnabled);
  EXPECT_TRUE(Console->NMI60Hertz());
  // Choosing the 60 Hz NMI also sets the display's frame rate to 60.
  EXPECT_EQ(Console->Display()->FrameRate(), 60);
  EXPECT_FALSE(Console->SoundChip()->SoundEnabled);

  auto* up = Child<QComboBox>(form, "Hand1KeyUp");
  // The default key names: hand 1 up is "U", the number key of hand 0 is "=", and key 7 of hand 1
  // is "Num7".
  EXPECT_EQ(up->currentText(), "U");
  EXPECT_EQ(Child<QComboBox>(form, "Hand0KeyNumber")->currentText(), "=");
  EXPECT_EQ(Child<QComboBox>(form, "Hand1Key7")->currentText(), "Num7");
  const int w = up->findText("W");
  ASSERT_GE(w, 0);
  up->setCurrentIndex(w);
  // In Qt, setCurrentIndex does not emit activated, and activated is what the form handles, so the
  // signal is emitted by hand.
  emit up->activated(w);
  EXPECT_EQ(Console->Hands[1][TColecoVision::KeyUp], 'W');

  Console->WritingROMEnabled = false;
  // A key code that has no name is shown as a hex number, "$E2".
  Console->Hands[0][TColecoVision::KeyLeftFire] = 0xE2;  // a key without a name
  form.Refresh();
  EXPECT_FALSE(Child<QCheckBox>(form, "WritingROMEnabled")->isChecked());
  EXPECT_EQ(Child<QComboBox>(form, "Hand0KeyLeftFire")->currentText(), "$E2");

  // Default keys puts back 'U' for hand 1 up, in both the console and the combo box.
  QTest::mouseClick(Child<QPushButton>(form, "DefaultKeys"), Qt::LeftButton);
  EXPECT_EQ(Console->Hands[1][TColecoVision::KeyUp], 'U');
  EXPECT_EQ(Child<QComboBox>(form, "Hand1KeyUp")->currentText(), "U");
  form.Disconnect();
}
