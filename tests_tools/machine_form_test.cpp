/*
 * Drives TMachineForm through real key and mouse events and checks that the machine's clock, step
 * mode and the frame driver's acceleration change only on valid input. After every attempt the
 * fields must show the value actually in use. Type empties a line edit, types the text and presses
 * Return, so each field commits as it would for a user. Open creates and connects a fresh form, so
 * a test can prepare the machine or driver before the form reads them.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "emulator/frame_driver.h"
#include "host_tools/machine_form.h"
#include "tests_tools/tool_test_support.h"

class MachineFormTest : public ToolWindowTest {
 protected:
  // Select-all followed by Backspace empties the field whatever it held, and Return commits the
  // new text.
  void Type(const char* name, const QString& text) {
    auto* edit = Form->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  QString Text(const char* name) { return Form->findChild<QLineEdit*>(name)->text(); }
  void Open() {
    Form = std::make_unique<TMachineForm>();
    Form->Connect(*Machine);
  }
  std::unique_ptr<TMachineForm> Form;
};

TEST_F(MachineFormTest, OnlyWholeClocksTheMachineCanRunAreTaken) {
  Open();
  // The standard clock is shown with thousands grouped by spaces, while the editable field holds
  // plain digits.
  EXPECT_EQ(Text("StandardFrequency").toStdString(), "2 000 000");
  EXPECT_EQ(Text("CurrentFrequency").toStdString(), "2000000");
  // Every refused entry, whether word, zero, negative, fraction, 999, empty or too large, must
  // leave both the clock and the field at 2000000.
  for (const char* refused : {"fast", "0", "-5", "12.5", "999", "", "99999999999"}) {
    Type("CurrentFrequency", refused);
    EXPECT_EQ(Machine->Frequency(), 2000000) << refused;
    EXPECT_EQ(Text("CurrentFrequency").toStdString(), "2000000") << refused;
  }
  Type("CurrentFrequency", "3500000");
  EXPECT_EQ(Machine->Frequency(), 3500000);
  // Tacts per frame follow the clock at 50 frames a second: 3500000 / 50 = 70000.
  EXPECT_EQ(Machine->FrameTacts(), 3500000 / 50);
  EXPECT_EQ(Text("StandardFrequency").toStdString(), "2 000 000") << "the standard clock stays";

  QTest::mouseClick(Form->findChild<QPushButton*>("Default"), Qt::LeftButton);
  EXPECT_EQ(Machine->Frequency(), 2000000);
  EXPECT_EQ(Text("CurrentFrequency").toStdString(), "2000000");
}

TEST_F(MachineFormTest, StepModeAndStepCount) {
  Open();
  auto* step = Form->findChild<QCheckBox*>("StepMode");
  step->setChecked(true);
  EXPECT_TRUE(Machine->StepMode());
  Type("StepCount", "100");
  EXPECT_EQ(Machine->StepTacts(), 100);
  for (const char* refused : {"0", "-1", "ten", ""}) {
    Type("StepCount", refused);
    EXPECT_EQ(Machine->StepTacts(), 100) << refused;
    EXPECT_EQ(Text("StepCount").toStdString(), "100") << refused;
  }
  Machine->SetStepMode(false);  // changed elsewhere (the main window's trace command)
  Form->Refresh();
  EXPECT_FALSE(step->isChecked());
}

TEST_F(MachineFormTest, OpeningSwitchesAccelerationOffAndTheButtonFollowsIt) {
  // The driver's clock function always returns 0; acceleration is switched on before Open so the
  // test can see that connecting turns it off.
  TFrameDriver driver([] { return uint64_t(0); });
  ToolHost().SetDriver(&driver);
  driver.SetAcceleration(true);
  Open();
  EXPECT_FALSE(driver.Acceleration());
  auto* button = Form->findChild<QPushButton*>("Acceleration");
  button->click();
  EXPECT_TRUE(driver.Acceleration());
  driver.SetAcceleration(false);
  Form->Refresh();
  EXPECT_FALSE(button->isChecked());
}
