// Every model boots UniDOS from the system disk to its prompt and lists the
// disk; a file copied under UniDOS reaches the image file on eject with the
// old image kept as ".BAK"; a saved machine goes on like the straight run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/machines/pyldin/pyldin_test_support.h"

namespace {

// Reads the whole file as raw bytes. If the file cannot be opened, the stream reports end at once
// and the result is empty.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Looks for the text's bytes anywhere in the image. The tests pass a directory entry's name as it
// lies on disk, padded with spaces to eight characters before the extension.
bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

// Every model gets its own bench in the same home, so all of them boot the same system disk copy.
// The 20000 tacts per frame are checked before booting.
TEST(Pyldin601, EveryModelBootsUniDosAndListsTheDisk) {
  const std::string home = MakePyldinHome("boot");
  for (const char* model : PyldinModels) {
    SCOPED_TRACE(model);
    TPyldinBench bench(model, home);
    ASSERT_NE(bench.Machine, nullptr);
    EXPECT_EQ(bench.Machine->FrameTacts(), 20000);
    ASSERT_TRUE(bench.BootToPrompt()) << JoinPyldinLines(bench.Machine->ScreenText());
    EXPECT_TRUE(AnyLineHas(bench.Machine->ScreenText(), "UniDOS"));
    bench.Type("DIR\n");
    bench.Run(60);
    const std::vector<std::string> lines = bench.Machine->ScreenText();
    // DIR pads each name to eight characters before the extension, hence the spaces inside each
    // expected entry.
    for (const char* name : {"UNIDOS   CMD", "FORMAT   CMD", "ATTRIB   CMD"})
      EXPECT_TRUE(AnyLineHas(lines, name)) << name << "\n" << JoinPyldinLines(lines);
  }
  std::filesystem::remove_all(home);
}

TEST(Pyldin601, CopiedFileReachesTheImageOnEjectWithABackup) {
  const std::string home = MakePyldinHome("copy");
  const std::string image = home + "Floppies/" + TPyldin601::SystemDiskName;
  // Kept to show three things: the image stays as it was until eject, it differs afterwards, and
  // this exact content becomes the backup.
  const std::vector<uint8_t> original = ReadBytes(image);
  {
    TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.BootToPrompt());
    bench.Type("COPY ATTRIB.CMD NEWFILE.CMD\n");
    ASSERT_TRUE(bench.RunUntil("copied", 300)) << JoinPyldinLines(bench.Machine->ScreenText());
    bench.Run(20);
    EXPECT_TRUE(bench.Machine->DiskSlot(0).IsDirty());
    EXPECT_EQ(ReadBytes(image), original) << "the file changes only when the disk leaves";
    // An empty name ejects drive 0. Only then is the dirty image written to its file, with the old
    // file kept as ".BAK".
    bench.Machine->InsertPyldinDisk("", 0);
    EXPECT_EQ(bench.Machine->DiskSlot(0).Name(), "");
  }
  const std::vector<uint8_t> written = ReadBytes(image);
  // The copy fills space inside the fixed-size image; the file does not grow.
  EXPECT_EQ(written.size(), original.size());
  EXPECT_TRUE(Contains(written, "NEWFILE CMD"));
  // The name was absent before, so its presence afterwards comes from the copy.
  EXPECT_FALSE(Contains(original, "NEWFILE CMD"));
  EXPECT_EQ(ReadBytes(home + "Floppies/Pyldin601-System.BAK"), original);
  std::filesystem::remove_all(home);
}

// Disk writes also reach the file when the machine goes away (machine change, exit).
TEST(Pyldin601, WrittenDiskIsSavedWhenTheMachineEnds) {
  const std::string home = MakePyldinHome("exit");
  const std::string image = home + "Floppies/" + TPyldin601::SystemDiskName;
  {
    TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.BootToPrompt());
    bench.Type("COPY FORMAT.CMD SECOND.CMD\n");
    ASSERT_TRUE(bench.RunUntil("copied", 300));
    bench.Run(20);
  }
  // Nothing ejects the disk here. Ending the bench at the closing brace is what wrote the image
  // and made the backup.
  EXPECT_TRUE(Contains(ReadBytes(image), "SECOND  CMD"));
  EXPECT_TRUE(std::filesystem::exists(home + "Floppies/Pyldin601-System.BAK"));
  std::filesystem::remove_all(home);
}

// Both exporters are tried. The document saved at the prompt, loaded into a bench built from
// another model and given the same DIR, must end with the same screen text, picture and disk image
// as the run that went straight on.
TEST(Pyldin601, SavedAtThePromptContinuesLikeTheStraightRun) {
  const std::string home = MakePyldinHome("state");
  for (const char* exporter : {"TEmulatorMainTextExporter", "TEmulatorMainBinaryExporter"}) {
    SCOPED_TRACE(exporter);
    TPyldinBench straight("Pyldin/Pyldin601.cfg", home);
    ASSERT_NE(straight.Machine, nullptr);
    ASSERT_TRUE(straight.BootToPrompt());
    const std::string document = home + exporter + ".vx";
    straight.Emulator->Document.Save(document, Exporters().IndexOf(exporter));
    straight.Type("DIR\n");
    straight.Run(40);

    TPyldinBench loaded("Pyldin/Pyldin601Fixed.cfg", home);  // the document brings its own model
    ASSERT_NE(loaded.Machine, nullptr);
    ASSERT_TRUE(loaded.Emulator->OpenDocument(document, Importers().IndexOf("TEmulatorMainImporter")));
    // Opening the document replaces the machine, so the pointer and the driver's binding are taken
    // afresh before running.
    loaded.Bind();
    ASSERT_STREQ(loaded.Machine->ClassName(), "TPyldin601");
    loaded.Type("DIR\n");
    loaded.Run(40);
    EXPECT_EQ(loaded.Machine->ScreenText(), straight.Machine->ScreenText());
    EXPECT_TRUE(loaded.Picture() == straight.Picture());
    EXPECT_TRUE(loaded.Machine->DiskSlot(0).Image() == straight.Machine->DiskSlot(0).Image());
    EXPECT_TRUE(AnyLineHas(loaded.Machine->ScreenText(), "ATTRIB   CMD"));
  }
  std::filesystem::remove_all(home);
}
