/*
 * Tests the Vector-06C settings window. It is offered only to that machine. Each checkbox writes
 * its flag and follows Refresh. The EPROM and RAM-disk files are loaded, cleared or refused
 * through the scripted dialogs.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "chips/memory/memory.h"
#include "emulator/tool_windows.h"
#include "framework/stream.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/vector06c/vector06c_form.h"
#include "machines/vector06c/vector06c.h"
#include "tests_tools/tool_test_support.h"

class Vector06CFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    Built = CreateMachine(*FindMachineClass("TVector06C"));
    Vector = static_cast<TVector06C*>(Built.get());
  }
  std::unique_ptr<TMachine> Built;
  TVector06C* Vector = nullptr;
};

TEST_F(Vector06CFormTest, OfferedForTheVectorAlone) {
  RegisterToolWindows();
  // Asks the registered class directly through IsUsable, without building any windows; a class
  // that is not registered gives false.
  auto offered = [](TComputer& machine) {
    for (const TToolWindowClass& c : ToolWindowClasses())
      if (c.Name == "TVector06CForm") return c.IsUsable(machine);
    return false;
  };
  EXPECT_TRUE(offered(*Vector));
  EXPECT_FALSE(offered(*Machine));
}

TEST_F(Vector06CFormTest, BoxesSwitchTheEnables) {
  TVector06CForm form;
  form.Connect(*Vector);
  struct TCase {
    const char* Name;
    // A pointer to member lets one loop check all six flags, each against its own checkbox.
    bool TVector06C::*Field;
  };
  for (const TCase& c : {TCase{"Video_MemoryChange", &TVector06C::Video_MemoryChange},
                         TCase{"Mouse_Enabled", &TVector06C::Mouse_Enabled},
                         TCase{"Joystick_USPID_Enabled", &TVector06C::Joystick_USPID_Enabled},
                         TCase{"RSoundEnabled", &TVector06C::RSoundEnabled},
                         TCase{"EPROMEnabled", &TVector06C::EPROMEnabled},
                         TCase{"EDDEnabled", &TVector06C::EDDEnabled}}) {
    SCOPED_TRACE(c.Name);
    auto* box = form.findChild<QCheckBox*>(c.Name);
    ASSERT_NE(box, nullptr);
    const bool before = Vector->*c.Field;
    EXPECT_EQ(box->isChecked(), before);
    // A click flips the box, and the form writes the flag at once.
    box->click();
    EXPECT_EQ(Vector->*c.Field, !before);
    // The flag is restored directly and followed by Refresh, which shows the box tracks the
    // machine and leaves each flag as it was found for the next case.
    Vector->*c.Field = before;
    form.Refresh();
    EXPECT_EQ(box->isChecked(), before);
  }
}

TEST_F(Vector06CFormTest, FilesAreChosenClearedAndRefusedWhenUnreadable) {
  TVector06CForm form;
  form.Connect(*Vector);
  std::vector<uint8_t> eprom(300);
  for (size_t i = 0; i < eprom.size(); ++i) eprom[i] = static_cast<uint8_t>(i * 3);
  WriteWholeFile(PathOf("system.emr"), eprom.data(), eprom.size());
  std::vector<uint8_t> edd(1000, 0x42);
  WriteWholeFile(PathOf("disk.edd"), edd.data(), edd.size());

  // The two answers are taken in click order: the first by EPROMChoose, the second by EDDChoose.
  Dialogs.Files = {PathOf("system.emr"), PathOf("disk.edd")};
  QTest::mouseClick(form.findChild<QPushButton*>("EPROMChoose"), Qt::LeftButton);
  QTest::mouseClick(form.findChild<QPushButton*>("EDDChoose"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Filters.size(), 2u);
  EXPECT_NE(Dialogs.Filters[0].find("*.emr"), std::string::npos);
  EXPECT_NE(Dialogs.Filters[1].find("*.edd"), std::string::npos);
  EXPECT_EQ(Vector->EPROMFileName(), PathOf("system.emr"));
  // The EPROM takes the size of the file, 300 bytes.
  EXPECT_EQ(Vector->EPROM()->Size(), 300);
  EXPECT_EQ(Vector->EPROM()->GetByte(100), eprom[100]);
  EXPECT_EQ(form.findChild<QLineEdit*>("EPROMFileName")->text().toStdString(), PathOf("system.emr"));
  EXPECT_EQ(Vector->EDDFileName(), PathOf("disk.edd"));
  EXPECT_EQ(Vector->RAMDisk()->GetByte(999), 0x42);
  EXPECT_EQ(Vector->RAMDisk()->GetByte(1000), 0xE5) << "the rest of the RAM disk is cleared";
  EXPECT_TRUE(Errors.empty());

  QTest::mouseClick(form.findChild<QPushButton*>("EPROMClear"), Qt::LeftButton);
  EXPECT_EQ(Vector->EPROMFileName(), "");
  EXPECT_EQ(Vector->EPROM()->Size(), 0);
  EXPECT_TRUE(form.findChild<QLineEdit*>("EPROMFileName")->text().isEmpty());
  // With nothing loaded, the clear button is disabled.
  EXPECT_FALSE(form.findChild<QPushButton*>("EPROMClear")->isEnabled());

  // A file that vanished before it was read: the name is dropped and said so.
  Dialogs.Files = {PathOf("gone.edd")};
  QTest::mouseClick(form.findChild<QPushButton*>("EDDChoose"), Qt::LeftButton);
  EXPECT_EQ(Vector->EDDFileName(), "");
  // The failed read is reported once through OnError.
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Vector->RAMDisk()->GetByte(999), 0x42) << "the RAM disk is left alone";
}
