// The Agat's drive window: its registers and drive pages follow the
// controller, its menus open, save, save as and close disks, and it keeps
// the page last shown.
#include <QAction>
#include <QLabel>
#include <QTabWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chips/floppy/floppy_drive.h"
#include "emulator/tool_windows.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/settings_tree.h"
#include "framework/stream.h"
#include "host_tools/agat/agat_ec5323_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/agat/agat7.h"
#include "machines/agat/agat_floppy.h"
#include "tests/support/test_paths.h"
#include "tests_tools/tool_test_support.h"

namespace {

// An Agat without firmware (the window needs none) whose disk dialogs start
// in the test's folder.
class TAgatWindowEnvironment : public TMachineEnvironment {
 public:
  // The constructor registers this object as the machine environment, and the destructor clears it
  // again. TearDown therefore destroys the machine before the environment.
  explicit TAgatWindowEnvironment(std::string folder) : Folder(std::move(folder)) { SetMachineEnvironment(this); }
  ~TAgatWindowEnvironment() override { SetMachineEnvironment(nullptr); }
  // Disk dialogs start in this folder, which the menu test checks through StartFolders.
  std::string FloppiesFolder() override { return Folder; }
  std::string Folder;
};

// SetUp creates the environment before the Agat, and TearDown releases them in the reverse order.
// The static_cast relies on the "TAgat7" class creating a TAgat7.
class AgatEC5323FormTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    Environment = std::make_unique<TAgatWindowEnvironment>(PathOf("disks") + "/");
    Agat = CreateMachine(*FindMachineClass("TAgat7"));
    Floppy = static_cast<TAgat7*>(Agat.get())->Floppy();
  }
  void TearDown() override {
    Agat.reset();
    Environment.reset();
    ToolWindowTest::TearDown();
  }
  // Looks up a label by its object name. A missing label records a test failure and yields an
  // empty string instead of crashing.
  static QString Text(TAgatEC5323Form& form, const char* name) {
    auto* label = form.findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
  }
  // A lamp is a label whose "lit" property carries its state. A missing lamp counts as unlit.
  static bool Lit(TAgatEC5323Form& form, const char* name) {
    auto* lamp = form.findChild<QLabel*>(name);
    EXPECT_NE(lamp, nullptr) << name;
    return lamp && lamp->property("lit").toBool();
  }
  // Returns the named menu action, or null after recording a failure.
  static QAction* Command(TAgatEC5323Form& form, const char* name) {
    auto* action = form.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  std::unique_ptr<TAgatWindowEnvironment> Environment;
  std::unique_ptr<TMachine> Agat;
  TAgatFloppy* Floppy = nullptr;
};

// Connecting lists the tool windows offered for a machine. The Agat must get exactly one drive
// window, and the fixture's other Machine must get none. Each Connect is paired with a Disconnect
// before the next one.
TEST_F(AgatEC5323FormTest, OfferedForTheAgatOnly) {
  RegisterToolWindows();
  TToolWindows forms;
  forms.Connect(*static_cast<TComputer*>(Agat.get()));
  int found = 0;
  for (int i = 0; i < forms.Count(); ++i) found += forms.Name(i) == "TAgatEC5323Form";
  EXPECT_EQ(found, 1);
  forms.Disconnect();
  forms.Connect(*Machine);
  for (int i = 0; i < forms.Count(); ++i) EXPECT_NE(forms.Name(i), "TAgatEC5323Form");
  forms.Disconnect();
}

// At rest the window shows RK $00, RD $FF and status $F0. Drive 1 shows no disk and has its
// track-0 lamp lit.
TEST_F(AgatEC5323FormTest, PagesShowTheControllerAndTheDrives) {
  TAgatEC5323Form form;
  form.Connect(*static_cast<TComputer*>(Agat.get()));
  ASSERT_EQ(form.findChild<QTabWidget*>("Pages")->count(), 3);
  EXPECT_EQ(Text(form, "RK"), "$00");
  EXPECT_EQ(Text(form, "RD"), "$FF");
  EXPECT_EQ(Text(form, "Status"), "$F0") << "the motor is off";
  EXPECT_EQ(Text(form, "File1"), TToolForm::Tr("SAgatEC5323NoDisk"));
  EXPECT_TRUE(Lit(form, "Track01"));
  EXPECT_FALSE(Lit(form, "Motor1"));

  // Motor on, the disk turned a quarter and a bit, the head stepped in once.
  Floppy->WriteRegister(2, TAgatFloppy::MotorBit | TAgatFloppy::StepInBit);
  Floppy->Advance(0);
  Floppy->Advance(50000);
  Floppy->WriteRegister(9, 0);
  // The labels change only when Refresh reads the controller again.
  form.Refresh();
  EXPECT_EQ(Text(form, "RK"), "$84");
  // Angle counts 65536 steps to a turn. For example, 16384 shows as 16384·360/65536 = 90 degrees
  // and 16384·100/65535 = 25%.
  const int32_t angle = Floppy->Drive(0)->Angle;
  ASSERT_GT(angle, 0);
  EXPECT_EQ(Text(form, "Angle1"), QString::number(angle * 360 / 65536));
  EXPECT_EQ(Text(form, "Position1"), QString::number(angle * 100 / 65535) + "%");
  EXPECT_EQ(Text(form, "Track1"), "1");
  EXPECT_TRUE(Lit(form, "Motor1"));
  EXPECT_FALSE(Lit(form, "Track01"));
  EXPECT_FALSE(Lit(form, "Motor2")) << "drive 2 never turns";
  // The status appears as "$" followed by two uppercase hex digits.
  EXPECT_EQ(Text(form, "Status"), QString("$%1").arg(Floppy->Status(), 2, 16, QChar('0')).toUpper());
  form.Disconnect();
}

// Dialogs records each filter and start folder it is asked for and answers with the names in
// Files.
TEST_F(AgatEC5323FormTest, MenusOpenSaveAndCloseDisks) {
  const std::string source = TestDataFile("programs/agat/ikp7.DSK");
  const std::vector<uint8_t> original = ReadWholeFile(source);
  TAgatEC5323Form form;
  form.Connect(*static_cast<TComputer*>(Agat.get()));
  // Nothing to save in an empty drive: no dialog is asked.
  EXPECT_FALSE(Command(form, "SaveAs2")->isEnabled());
  // Calling the save methods directly on an empty drive asks no dialog either.
  form.SaveDiskAs(1);
  form.SaveDisk(1);
  EXPECT_TRUE(Dialogs.Filters.empty());

  Dialogs.Files = {source};
  // The open dialog offers .IM and .DSK files and starts in the environment's folder.
  Command(form, "Open1")->trigger();
  ASSERT_EQ(Dialogs.Filters.size(), 1u);
  EXPECT_NE(Dialogs.Filters[0].find("(*.IM,*.DSK)"), std::string::npos);
  EXPECT_EQ(Dialogs.StartFolders, std::vector<std::string>{PathOf("disks") + "/"});
  EXPECT_EQ(Floppy->Image(0).FileName, source);
  EXPECT_EQ(Text(form, "File1"), QString::fromStdString(source));
  EXPECT_TRUE(Command(form, "Save1")->isEnabled());

  // Save as writes the disk to the chosen file and takes its name.
  const std::string copy = PathOf("copy.DSK");
  Dialogs.Files = {copy};
  // Save as must produce a byte-for-byte copy of the source, and the drive then carries the copy's
  // name.
  Command(form, "SaveAs1")->trigger();
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(ReadWholeFile(copy), original);
  EXPECT_EQ(Floppy->Image(0).FileName, copy);

  // Save goes to that name, keeping the former file as .BAK.
  Floppy->Image(0).Data[static_cast<size_t>(TAgatFloppyImage::DataOffset(5, 3))] ^= 0xFF;
  Command(form, "Save1")->trigger();
  std::vector<uint8_t> changed = original;
  // With a 256-byte header and 21 sectors of 256 bytes per track, sector 3 of track 5 lies at 256
  // + 108·256 = 27904.
  changed[256 + (5 * 21 + 3) * 256] ^= 0xFF;  // after the file's header
  EXPECT_EQ(ReadWholeFile(copy), changed);
  // The file as it was before this save is kept beside it as copy.BAK.
  EXPECT_EQ(ReadWholeFile(PathOf("copy.BAK")), original);

  // A file that is no disk is reported and leaves the disk in place.
  const std::vector<uint8_t> short_file(1000, 0xE5);
  // A 1000-byte file is too short to be a disk. Opening it reports one error that names the file,
  // and the drive keeps the disk it had.
  WriteWholeFile(PathOf("short.DSK"), short_file.data(), short_file.size());
  Dialogs.Files = {PathOf("short.DSK")};
  Command(form, "Open1")->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("short.DSK"), std::string::npos);
  EXPECT_EQ(Floppy->Image(0).FileName, copy);

  // Drive 2 takes its own disk; closing drive 1 leaves it.
  Dialogs.Files = {source};
  // Drive 2 gets its own disk. Closing drive 1 empties only Image(0) and disables that drive's
  // Save.
  Command(form, "Open2")->trigger();
  Command(form, "Close1")->trigger();
  EXPECT_TRUE(Floppy->Image(0).Empty());
  EXPECT_EQ(Text(form, "File1"), TToolForm::Tr("SAgatEC5323NoDisk"));
  EXPECT_FALSE(Command(form, "Save1")->isEnabled());
  EXPECT_EQ(Floppy->Image(1).FileName, source);
  EXPECT_EQ(Text(form, "File2"), QString::fromStdString(source));
  form.Disconnect();
}

TEST_F(AgatEC5323FormTest, KeepsTheActivePage) {
  // The form stores its active page through ToolHost().Settings. The pointer is cleared at the end
  // because the filer is local to this test.
  TQrBinaryGroupFiler settings(PathOf("Varnix.config"), false);
  ToolHost().Settings = &settings;
  {
    // This scope destroys the first form before the second is built, so the second one must read
    // page 2 back from the settings.
    TAgatEC5323Form form;
    form.Connect(*static_cast<TComputer*>(Agat.get()));
    form.SetActivePage(2);
    form.Disconnect();
  }
  TAgatEC5323Form form;
  form.Connect(*static_cast<TComputer*>(Agat.get()));
  EXPECT_EQ(form.ActivePage(), 2);
  // A page number that does not exist is ignored, and the page last chosen stays active.
  form.SetActivePage(7);  // no such page
  EXPECT_EQ(form.ActivePage(), 2);
  form.Disconnect();
  ToolHost().Settings = nullptr;
}

}  // namespace
