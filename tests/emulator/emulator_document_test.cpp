/*
 * Tests how the emulator saves, opens and restores documents, using a scratch tree of data and
 * home folders. It covers saving and reopening in text and binary form, refusing unreadable or
 * foreign files, and the automatic document written at exit and restored at start. It also covers
 * descriptions whose firmware is missing, and palettes that belong to each description. The
 * fixture compiles two descriptions of one registered test machine whose counter device carries
 * the state that must survive. A recording host captures every message and every machine-choice
 * request, so tests can check what the user would have been shown. SetUp points the global folders
 * at the scratch tree and TearDown clears them, so the catalogue sees only these descriptions.
 */
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

#include <algorithm>
#include <filesystem>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/errors.h"
#include "output/draw_device.h"
#include "framework/device.h"
#include "framework/folders.h"
#include "framework/machine_registry.h"
#include "framework/settings_tree.h"
#include "framework/state_convert.h"
#include "framework/stream.h"

namespace fs = std::filesystem;

namespace {
// Device with one integer saved and loaded as "Value". LoadState passes the current value as the
// default, so a document without the key leaves it unchanged. Reset zeroes it, which is why a
// fallback start-up sees 0.
class TDocCounter : public TDevice {
 public:
  using TDevice::TDevice;
  void Reset() override { Value = 0; }
  void SaveState(TQrWriter& w) override { w.WriteInteger("Value", Value); }
  void LoadState(TQrReader& r) override { Value = r.ReadInteger("Value", Value); }
  int Value = 0;
};

class TDocTestMachine : public TMachine {
 public:
  // Reads the "ROM" entry of the machine's description into the 4-byte buffer. With First.cfg this
  // yields "ROM1" from first.rom. The buffer starts zeroed, so Second.cfg, which lists no files,
  // leaves zeros.
  TDocTestMachine() {
    Counter = CreateDevice<TDocCounter>("Counter");
    MachineEnvironment().ReadRomFile("ROM", Rom, sizeof Rom);
  }
  const char* ClassName() const override { return "TDocTestMachine"; }
  TDocCounter* Counter;
  char Rom[4] = {};
};
// Registration is what lets the Class field "TDocTestMachine" in the compiled descriptions resolve
// to this type.
VARNIX_REGISTER_MACHINE(TDocTestMachine);

// Host that keeps only the text of each message, not the caption, so tests compare message ids.
// Confirm always agrees. ChooseMachine counts its calls and returns -1; the corrupt-autosave test
// expects exactly one call and machine index 0 afterwards.
class TRecordingHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string& caption, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return true; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {}
  int ChooseMachine() override {
    ++Choices;
    return -1;
  }
  std::vector<std::string> Messages;
  int Choices = 0;
};

// Converts a text state tree into the binary form at path. WriteStateTree copies every entry from
// reader to writer, and the file is finished by Commit.
void Compile(const std::string& text, const std::string& path) {
  TMemoryStream in(text.data(), text.size());
  TQrGroupTextReader reader(&in);
  TSafeFileStream out(path);
  TQrBinaryWriter writer(&out);
  WriteStateTree(reader, writer);
  out.Commit();
}

// Returns the file's bytes unchanged, so comparisons include the CRLF line ends.
std::string ReadText(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

class DocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    Root = UniqueTempDir("document");
    // Removing leftovers from an earlier run matters, because the first test asserts the catalogue
    // holds exactly two descriptions.
    fs::remove_all(Root);
    fs::create_directories(Root + "data/Machines");
    fs::create_directories(Root + "data/Languages");
    fs::create_directories(Root + "home");
    fs::copy_file(std::string(VARNIX_SOURCE_DIR) + "/data/Languages/English.txt", Root + "data/Languages/English.txt");
    // First.cfg maps the ROM name "ROM" to first.rom. Second.cfg names no files, so switching to
    // it needs no firmware.
    Compile("Name = \"First\"\r\nClass = \"TDocTestMachine\"\r\ngroup Files\r\n  Count = 1\r\n  group 0\r\n"
            "    FileName = \"first.rom\"\r\n    Name = \"ROM\"\r\n  end\r\nend\r\n",
            Root + "data/Machines/First.cfg");
    Compile("Name = \"Second\"\r\nClass = \"TDocTestMachine\"\r\n", Root + "data/Machines/Second.cfg");
    WriteWholeFile(Root + "data/Machines/first.rom", "ROM1", 4);
    // The roots are set only after the files exist, so the emulator built in each test finds both
    // descriptions.
    Folders().SetDataRoot(Root + "data");
    Folders().SetHomeRoot(Root + "home");
  }
  void TearDown() override {
    // Folders() is global; clearing the roots keeps later tests from seeing this deleted tree.
    Folders().SetDataRoot("");
    Folders().SetHomeRoot("");
    fs::remove_all(Root);
  }
  std::string Root;
  TRecordingHost Host;
};

TEST_F(DocumentTest, SaveAndOpenTextAndBinaryWithBackup) {
  TEmulator emulator(Host, nullptr);
  ASSERT_EQ(emulator.Catalogue.Count(), 2);
  emulator.SetMachineIndex(0);
  auto* machine = dynamic_cast<TDocTestMachine*>(emulator.Document.Machine());
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(std::string(machine->Rom, 4), "ROM1") << "firmware comes from the new machine's description";
  machine->Counter->Value = 42;

  // Runs the same save-then-reopen cycle once per exporter. Each pass first writes "previous" at
  // the target, so the backup check applies to both formats.
  for (const char* exporter : {"TEmulatorMainTextExporter", "TEmulatorMainBinaryExporter"}) {
    std::string path = Root + "home/doc.vx";
    WriteWholeFile(path, "previous", 8);
    emulator.SaveDocumentAs(path, Exporters().IndexOf(exporter));
    // The backup replaces the extension: doc.vx becomes doc.BAK.
    EXPECT_EQ(ReadText(Root + "home/doc.BAK"), "previous") << "the old file is kept as .BAK";
    std::string text = ReadText(path);
    if (std::string(exporter) == "TEmulatorMainTextExporter") {
      // rfind at position 0 only matches a prefix, so this checks that the text document starts
      // with the class name and then the description file name.
      EXPECT_EQ(text.rfind("MachineClassName = \"TDocTestMachine\"\r\nMachineFileName = \"First.cfg\"\r\n", 0), 0u);
    }
    // Switching to the second machine first means the reopen itself must restore index 0 from the
    // MachineFileName in the document.
    emulator.SetMachineIndex(1);
    ASSERT_EQ(emulator.MachineIndex, 1);
    EXPECT_TRUE(emulator.OpenDocument(path)) << exporter;
    EXPECT_EQ(emulator.MachineIndex, 0) << "the document brings its own description back";
    auto* loaded = dynamic_cast<TDocTestMachine*>(emulator.Document.Machine());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Counter->Value, 42) << exporter;
    // Opening a document puts its path at the front of the recent-files list.
    EXPECT_EQ(emulator.Common.RecentFiles.Items().front(), path);
  }
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(DocumentTest, UnknownFilesAndMachinesLeaveTheMachine) {
  TEmulator emulator(Host, nullptr);
  emulator.SetMachineIndex(0);
  TMachine* before = emulator.Document.Machine();
  WriteWholeFile(Root + "home/garbage.vx", "garbage", 7);
  // Three failing opens: unreadable content with a known extension, an unknown extension, and
  // well-formed text that names an unregistered class.
  EXPECT_FALSE(emulator.OpenDocument(Root + "home/garbage.vx"));
  WriteWholeFile(Root + "home/unknown.xyz", "x", 1);
  EXPECT_FALSE(emulator.OpenDocument(Root + "home/unknown.xyz"));
  std::string foreign = "MachineClassName = \"TNoSuchMachine\"\r\nMachineFileName = \"None.cfg\"\r\n";
  WriteWholeFile(Root + "home/foreign.vx", foreign.data(), foreign.size());
  EXPECT_FALSE(emulator.OpenDocument(Root + "home/foreign.vx"));
  // Messages arrive in the order of the opens: the first two give SFormatUndefined and the foreign
  // class gives SErrorMachineNotFound.
  EXPECT_EQ(Host.Messages, std::vector<std::string>({"SFormatUndefined", "SFormatUndefined", "SErrorMachineNotFound"}));
  // Comparing pointers shows that the machine was not rebuilt at all, not merely rebuilt with the
  // same class.
  EXPECT_EQ(emulator.Document.Machine(), before);
  EXPECT_EQ(emulator.MachineIndex, 0);
}

TEST_F(DocumentTest, AutomaticDocumentRestoresAndCorruptOneFallsBack) {
  {
    TQrBinaryGroupFiler settings(Root + "home/Varnix.config");
    TEmulator emulator(Host, &settings);
    emulator.SetMachineIndex(1);
    static_cast<TDocTestMachine*>(emulator.Document.Machine())->Counter->Value = 7;
    // SaveAtExit writes the automatic document, Varnix.autosave, next to the settings file.
    emulator.SaveAtExit();
  }
  ASSERT_TRUE(FileExists(Root + "home/Varnix.autosave"));
  {
    TQrBinaryGroupFiler settings(Root + "home/Varnix.config");
    TEmulator emulator(Host, &settings);
    emulator.LoadCommon();
    // LoadCommon restores which description was in use, here the second one.
    EXPECT_EQ(emulator.Common.Machine, "Second.cfg");
    // An empty file argument makes start-up fall back to the automatic document, which restores
    // counter 7. It stays Untitled, so a later save does not go to the autosave path.
    emulator.ChooseStartMachine("");
    EXPECT_EQ(emulator.MachineIndex, 1);
    EXPECT_EQ(static_cast<TDocTestMachine*>(emulator.Document.Machine())->Counter->Value, 7);
    EXPECT_TRUE(emulator.Document.Untitled);
  }
  // Overwrites the automatic document with 16 bytes that cannot load as a document.
  WriteWholeFile(Root + "home/Varnix.autosave", "Varnixmachina\r\n\x09", 16);
  {
    TQrBinaryGroupFiler settings(Root + "home/Varnix.config", false);
    TEmulator emulator(Host, &settings);
    emulator.LoadCommon();
    emulator.ChooseStartMachine("");
    EXPECT_FALSE(FileExists(Root + "home/Varnix.autosave")) << "a broken automatic document is deleted";
    // Host.Choices counts only this third emulator's request, since the earlier ones started from
    // a stored machine. Because ChooseMachine answers -1, the machine ends at index 0 with a
    // counter freshly reset to 0.
    EXPECT_EQ(Host.Choices, 1) << "the machine setting is forgotten, so the selection window appears";
    EXPECT_EQ(emulator.MachineIndex, 0);
    EXPECT_EQ(static_cast<TDocTestMachine*>(emulator.Document.Machine())->Counter->Value, 0);
  }
  // The check spans all three emulators, so neither the restore nor the corrupt fallback showed
  // any message.
  EXPECT_TRUE(Host.Messages.empty()) << "the start-up fallback is silent";
}

TEST_F(DocumentTest, FirmwareNotFoundKeepsTheMachineAndNamesTheFiles) {
  // The plus sign joins parts of one firmware image. first.rom exists and gone.rom does not.
  Compile("Name = \"Third\"\r\nClass = \"TDocTestMachine\"\r\ngroup Files\r\n  Count = 1\r\n  group 0\r\n"
          "    FileName = \"first.rom+gone.rom\"\r\n    Name = \"ROM\"\r\n  end\r\nend\r\n",
          Root + "data/Machines/Third.cfg");
  TEmulator emulator(Host, nullptr);
  const int third = emulator.Catalogue.IndexOf("Third.cfg", "");
  ASSERT_GE(third, 0);
  // MissingFirmware lists only the absent parts; First.cfg's single file is present, so its list
  // is empty.
  EXPECT_EQ(emulator.MissingFirmware(third), std::vector<std::string>{"gone.rom"});
  EXPECT_TRUE(emulator.MissingFirmware(0).empty());
  emulator.SetMachineIndex(0);
  TMachine* before = emulator.Document.Machine();
  // SetMachineIndex throws EFirmwareMissing. Its text names the missing files and the Machines
  // folder where they belong, and leaves out files that were found.
  try {
    emulator.SetMachineIndex(third);
    ADD_FAILURE() << "a machine without its firmware was built";
  } catch (const EFirmwareMissing& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("gone.rom"), std::string::npos) << text;
    EXPECT_EQ(text.find("first.rom"), std::string::npos) << "found files are not named: " << text;
    EXPECT_NE(text.find(Root + "data/Machines/"), std::string::npos) << "where to put them: " << text;
  }
  // After the throw, the previous machine object and index stay in place.
  EXPECT_EQ(emulator.Document.Machine(), before);
  EXPECT_EQ(emulator.MachineIndex, 0);
  // A file that needs the class gets the first entry of it whose firmware is there.
  fs::rename(Root + "data/Machines/Third.cfg", Root + "data/Machines/A.cfg");
  TEmulator again(Host, nullptr);
  // After the rename, A.cfg sorts first, so it is entry 0 while its firmware is still incomplete.
  ASSERT_EQ(again.Catalogue.Items(0).FileName, "A.cfg");
  EXPECT_EQ(again.Catalogue.Items(again.IndexOfClass("TDocTestMachine")).FileName, "First.cfg");
}

TEST_F(DocumentTest, EveryMachineGetsThePalettesOfItsOwnDescription) {
  // Two descriptions of the registered TTestComputer class, each with one palette named after its
  // file.
  for (const char* name : {"PaletteA", "PaletteB"})
    Compile(std::string("Class = \"TTestComputer\"\r\ngroup Palettes\r\n  Count = 1\r\n  group 0\r\n"
                        "    Value = \"000000,FFFFFF\"\r\n    Name = \"") + name + "\"\r\n  end\r\nend\r\n",
            Root + "data/Machines/" + name + ".cfg");
  TEmulator emulator(Host, nullptr);
  // The order A, B, A also checks that returning to an earlier description does not keep B's
  // palette.
  for (const char* name : {"PaletteA", "PaletteB", "PaletteA"}) {
    SCOPED_TRACE(name);
    emulator.SetMachineIndex(emulator.Catalogue.IndexOf(std::string(name) + ".cfg", ""));
    auto* computer = dynamic_cast<TComputer*>(emulator.Document.Machine());
    ASSERT_NE(computer, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < computer->Display()->Palettes.Count(); ++i) names.push_back(computer->Display()->Palettes.Get(i).Name);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    // Exactly one name starting with "Palette" shows that the palettes of the previously built
    // machine were not carried over.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("Palette", 0) == 0; }), 1)
        << "not the previous machine's";
  }
}
