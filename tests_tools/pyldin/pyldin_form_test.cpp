// The Pyldin-601's settings window: offered only for the Pyldin, shows and
// changes the settings, puts an image into a slot and ejects it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <vector>

#include "emulator/tool_windows.h"
#include "host_tools/pyldin/pyldin_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/pyldin/pyldin601.h"
#include "tests_tools/tool_test_support.h"

// Builds a Pyldin-601 beside the base fixture's test computer, so each test has one machine that
// should get the window and one that should not.
class PyldinFormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    PyldinOwner = CreateMachine(*FindMachineClass("TPyldin601"));
    Pyldin = static_cast<TPyldin601*>(PyldinOwner.get());
  }
  template <class T>
  T* Child(QWidget& form, const QString& name) {
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  // Owns the machine; Pyldin is only a cast view of it and is valid while PyldinOwner lives.
  std::unique_ptr<TMachine> PyldinOwner;
  TPyldin601* Pyldin = nullptr;
};

TEST_F(PyldinFormTest, OfferedOnlyForThePyldin) {
  RegisterToolWindows();
  TToolWindows forms;
  forms.Connect(*Pyldin);
  bool found = false;
  // The loop goes on after a match, so the same name appearing twice would still pass.
  for (int i = 0; i < forms.Count(); ++i) found = found || forms.Name(i) == "TPyldinForm";
  EXPECT_TRUE(found);
  forms.Disconnect();
  // Machine is the fixture's test computer, which must not be offered the Pyldin window.
  forms.Connect(*Machine);
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TPyldinForm");
  forms.Disconnect();
}

TEST_F(PyldinFormTest, ChangesSettingsAndDisks) {
  TPyldinForm form;
  form.Connect(*Pyldin);
  auto* colour = Child<QCheckBox>(form, "ColorMonitor");
  auto* error = Child<QCheckBox>(form, "HardwareError");
  ASSERT_TRUE(colour && error);
  EXPECT_TRUE(colour->isChecked());
  EXPECT_TRUE(error->isChecked());
  // Each click unticks a box that starts ticked, and the form writes the new value to the machine
  // at once, without any Refresh.
  colour->click();
  error->click();
  EXPECT_FALSE(Pyldin->ColorMonitor);
  EXPECT_FALSE(Pyldin->HardwareError);
  Child<QSpinBox>(form, "FloppyPause")->setValue(40);
  EXPECT_EQ(Pyldin->FloppyPause, 40);

  const std::string image = PathOf("disk.img");
  {
    // The file is written and closed within this block, so all of its bytes are on disk before
    // slot 1 opens it.
    std::ofstream file(image, std::ios::binary);
    std::vector<char> bytes(368640, 0);
    file.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // The scripted dialog answers the next file dialog, the one Choose1 opens, with this path.
  Dialogs.Files.push_back(image);
  Child<QPushButton>(form, "Choose1")->click();
  EXPECT_EQ(Pyldin->DiskSlot(1).Name(), image);
  EXPECT_TRUE(Pyldin->DiskSlot(1).Ready());
  EXPECT_EQ(Child<QLineEdit>(form, "DiskName1")->text().toStdString(), image);
  Child<QPushButton>(form, "Eject1")->click();
  EXPECT_EQ(Pyldin->DiskSlot(1).Name(), "");
  EXPECT_TRUE(Child<QLineEdit>(form, "DiskName1")->text().isEmpty());
  Child<QPushButton>(form, "Host1")->click();
  // The Host1 button sets slot 1 to the name "B:" in place of an image file.
  EXPECT_EQ(Pyldin->DiskSlot(1).Name(), "B:");
  form.Disconnect();
}
