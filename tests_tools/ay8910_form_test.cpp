/*
 * Drives the AY8910 tool form through its widgets and checks that the chip in a
 * TDeviceTestComputer follows, and that the form shows the chip's state after Refresh. SetUp
 * connects the form to the test computer before each test. Type clears a field, types the text and
 * commits it with Return. Register reads one chip register and then restores the chip's register
 * selection, so the checks do not change the state under test.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "chips/sound/ay8910_volumes.h"
#include "host_tools/ay8910_form.h"
#include "output/sound_buffer.h"
#include "tests_tools/device_test_computer.h"
#include "tests_tools/tool_test_support.h"

class AY8910FormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    // Every test relies on this connection; without it the widgets would have no chip to write to.
    Form.Connect(Devices);
  }
  void Type(const char* name, const QString& text) {
    QLineEdit* edit = Form.findChild<QLineEdit*>(name);
    // A name that is not a plain line edit is taken as an editable combo box, and its inner line
    // edit is typed into.
    if (!edit) edit = Form.findChild<QComboBox*>(name)->lineEdit();
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    // Select all and then Backspace empties the field, so the typed text replaces the old value
    // instead of adding to it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  std::string Text(const char* name) { return Form.findChild<QLineEdit*>(name)->text().toStdString(); }
  uint8_t Register(int index) {
    uint8_t selected = Devices.Chip->CurrentRegister();
    Devices.Chip->SelectRegister(uint8_t(index));
    uint8_t value = Devices.Chip->ReadData();
    Devices.Chip->SelectRegister(selected);
    return value;
  }
  TDeviceTestComputer Devices;
  TAY8910Form Form;
};

TEST_F(AY8910FormTest, VolumeListShowsTheMatchingTableOrNone) {
  auto* volumes = Form.findChild<QComboBox*>("Volumes");
  // The list holds the 16 presets.
  ASSERT_EQ(volumes->count(), 16);
  EXPECT_EQ(volumes->currentIndex(), AY8910DefaultVolumePreset);
  Devices.Chip->SetVolumeTable(AY8910PresetVolumes(8));
  Form.Refresh();
  EXPECT_EQ(volumes->currentIndex(), 8);
  EXPECT_EQ(volumes->currentText().toStdString(), "Default for AY");
  // Emitting activated directly has the same effect as a user's choice: preset 2 is loaded into
  // the chip.
  volumes->activated(2);
  EXPECT_EQ(Devices.Chip->Volumes(), AY8910PresetVolumes(2));
  TAY8910::TVolumeTable own = AY8910PresetVolumes(2);
  // Changing a single entry is enough for the table to match no preset, so the list shows index
  // -1.
  own[31] = 0.5;
  Devices.Chip->SetVolumeTable(own);
  Form.Refresh();
  EXPECT_EQ(volumes->currentIndex(), -1) << "a table that is no preset selects nothing";
}

TEST_F(AY8910FormTest, ModelAndClock) {
  auto* model = Form.findChild<QComboBox*>("Model");
  model->activated(0);
  EXPECT_FALSE(Devices.Chip->YM2149);
  model->activated(1);
  EXPECT_TRUE(Devices.Chip->YM2149);
  Type("Clock", "1773400");
  EXPECT_EQ(Devices.Chip->Clock(), 1773400);
  // Text that is not a number is ignored, and the clock stays at 1773400.
  Type("Clock", "fast");
  EXPECT_EQ(Devices.Chip->Clock(), 1773400);
  Type("Clock", "123456");
  EXPECT_EQ(Devices.Chip->Clock(), 123456) << "any typed integer";
}

TEST_F(AY8910FormTest, RegistersAreWrittenThroughWithoutMovingTheProgramsSelection) {
  Devices.Chip->SelectRegister(7);
  // A pair field holds 16 bits: $0123 puts the low byte 0x23 in R0 and the high byte 0x01 in R1,
  // so tone period 0 becomes 0x123.
  Type("R1R0", "$0123");
  EXPECT_EQ(Register(0), 0x23);
  EXPECT_EQ(Register(1), 0x01);
  EXPECT_EQ(Devices.Chip->TonePeriod(0), 0x123);
  Type("R12R11", "$ABCD");
  EXPECT_EQ(Devices.Chip->EnvelopePeriod(), 0xABCD);
  EXPECT_EQ(Text("R12R11"), "$ABCD");
  Type("R8", "$0F");
  EXPECT_EQ(Register(8), 0x0F);
  // $1FF needs 9 bits, so it is refused, and the field shows the stored $0F again.
  Type("R8", "$1FF");  // too wide for one register
  EXPECT_EQ(Register(8), 0x0F);
  EXPECT_EQ(Text("R8"), "$0F");
  Type("R3R2", "nonsense");
  EXPECT_EQ(Text("R3R2"), "$0000");
  EXPECT_EQ(Devices.Chip->CurrentRegister(), 7) << "the program's register selection stays";

  Type("SelectedRegister", "14");
  EXPECT_EQ(Devices.Chip->CurrentRegister(), 14);

  QTest::mouseClick(Form.findChild<QPushButton*>("Reset"), Qt::LeftButton);
  EXPECT_EQ(Devices.Chip->TonePeriod(0), 0);
  EXPECT_EQ(Text("R1R0"), "$0000");
}

TEST_F(AY8910FormTest, OnlyTheCustomLayoutEnablesThePositionBars) {
  auto* stereo = Form.findChild<QComboBox*>("Stereo");
  auto* pan = Form.findChild<QSlider*>("PanB");
  // Records the buffer's routing, to show that picking a layout leaves it unchanged.
  uint8_t routing = Devices.Chip->BufferB()->Channel();
  stereo->activated(1);
  EXPECT_FALSE(pan->isEnabled());
  EXPECT_EQ(Devices.Chip->BufferB()->Channel(), routing) << "choosing a layout leaves the buffers";
  stereo->activated(3);
  EXPECT_TRUE(pan->isEnabled());
  // The two pans add up to 256: a right pan of 200 leaves 256 - 200 = 56 on the left.
  pan->setValue(200);
  EXPECT_EQ(Devices.Chip->BufferB()->RightPan, 200);
  EXPECT_EQ(Devices.Chip->BufferB()->LeftPan, 56);
}
