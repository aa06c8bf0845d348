// Saved states and RKSS snapshots of the five models: a state saved as text
// or binary and loaded into a fresh machine runs on exactly as the machine
// it was taken from; a snapshot brings back registers, RAM and, on the
// Radio-86RK, the screen's DMA and CRT settings and KbdMode.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "chips/intel/intel8257.h"
#include "chips/intel/intel8275.h"
#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/radio86/rk86.h"
#include "machines/shared/rk_format_machine.h"
#include "machines/shared/rss_format.h"
#include "machines/shared/rss_importer.h"
#include "output/draw_device.h"
#include "tests/machines/radio86/rk_test_support.h"

namespace {

// Each parameterized suite below runs once for each of these five descriptions.
const char* const Models[] = {"RK86/RK86.cfg", "RK86/Microsha.cfg", "RK86/Partner.cfg", "RK86/Apogee.cfg",
                              "RK86/Micro80.cfg"};

struct TRegisters {
  // PC, SP, PSW, BC, DE, HL and the processor's tact count cut to 16 bits, in that order. The
  // defaulted == compares them together with the interrupt flag.
  std::array<uint16_t, 7> Words{};
  bool Interrupts = false;
  bool operator==(const TRegisters&) const = default;
};

TRegisters Registers(TComputer& machine) {
  TIntel8080& cpu = *machine.FindDevice<TIntel8080>();
  return {{cpu.PC, cpu.SP, cpu.GetPSW(), cpu.GetBC(), cpu.GetDE(), cpu.GetHL(), uint16_t(cpu.LocalTacts)},
          cpu.InterruptFlag};
}

// Every pixel of the main surface, row by row, each cut to its low 8 bits, so that two frames
// compare as whole pictures.
std::vector<uint8_t> Picture(TComputer& machine) {
  const TEmSurface& surface = *machine.Display()->MainSurface();
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < surface.Height(); ++y)
    for (int32_t x = 0; x < surface.Width(); ++x) pixels.push_back(static_cast<uint8_t>(surface.GetPixel(x, y)));
  return pixels;
}

class RadioStates : public testing::TestWithParam<const char*> {};

TEST_P(RadioStates, TextAndBinaryDocumentsRunOnAsTheMachine) {
  TRKBench bench(GetParam());
  bench.Run(100);
  bench.Type("D0,1F\n");
  TMemoryStream text, binary;
  {
    TQrTextWriter writer(&text);
    bench.Emulator->Document.SaveTo(writer);
    TQrBinaryWriter binary_writer(&binary);
    bench.Emulator->Document.SaveTo(binary_writer);
  }
  // Fifty more frames on the source give the reference that each loaded copy must reach after its
  // own fifty: screen, registers with tact count, and picture.
  bench.Run(50);
  const std::string screen = bench.Screen();
  const TRegisters registers = Registers(*bench.Machine);
  const std::vector<uint8_t> picture = Picture(*bench.Machine);
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form == 0 ? "text" : "binary");
    TRKBench fresh(GetParam());
    TMemoryStream& stream = form == 0 ? text : binary;
    stream.Seek(0);
    if (form == 0) {
      TQrGroupTextReader reader(&stream);
      fresh.Emulator->Document.LoadFrom(reader);
    } else {
      TQrGroupBinaryReader reader(&stream);
      fresh.Emulator->Document.LoadFrom(reader);
    }
    // Bind fetches the document's machine again, since loading may replace it, and binds the frame
    // driver to it before running.
    fresh.Bind();
    fresh.Run(50);
    EXPECT_EQ(fresh.Screen(), screen);
    EXPECT_TRUE(Registers(*fresh.Machine) == registers);
    EXPECT_TRUE(Picture(*fresh.Machine) == picture);
  }
}

// The snapshot is opened on another model's machine: the document switches
// to the snapshot's model before the registers are set.
TEST_P(RadioStates, RssSnapshotRestoresRegistersAndRam) {
  TRKBench bench(GetParam());
  bench.Run(100);
  bench.Type("D0,1F\n");
  bench.Run(10);
  TMemoryStream file;
  TEmulatorRSSExporter::ExportTo(file, bench.Emulator->Document);
  TRKFormatMachine& taken = *RKFormatMachine(bench.Machine);
  const TRSSSnapshot snapshot = TRSSSnapshot::Read(file.Bytes());
  // The header's model byte, its extra tag and the size of each memory block (at most 8000h bytes)
  // are checked before any import.
  EXPECT_EQ(snapshot.Model, uint8_t(taken.RKModel()));
  EXPECT_EQ(snapshot.ExtraTag, "NULL");
  EXPECT_FALSE(snapshot.Memory.empty()) << "never a file of the header alone";
  for (const TRSSMemoryBlock& block : snapshot.Memory) EXPECT_LE(block.Bytes.size(), 0x8000u);

  // The import always lands on a different model, Micro80 for the Radio-86RK and the Radio-86RK
  // for the rest, so the document has to switch machines.
  const bool on_rk86 = std::string(GetParam()) == "RK86/RK86.cfg";
  TRKBench other(on_rk86 ? "RK86/Micro80.cfg" : "RK86/RK86.cfg");
  other.Run(5);
  file.Seek(0);
  TEmulatorRSSImporter::ImportFrom(file, other.Emulator->Document);
  other.Bind();
  ASSERT_STREQ(other.Machine->ClassName(), bench.Machine->ClassName());
  TRegisters expected = Registers(*bench.Machine), loaded = Registers(*other.Machine);
  expected.Words[6] = loaded.Words[6] = 0;  // the tact count is not in the file
  EXPECT_TRUE(loaded == expected);
  TMemory& from = taken.RKMemory();
  TMemory& to = RKFormatMachine(other.Machine)->RKMemory();
  // Every byte of every block in the file must match the source machine's memory at the same
  // address.
  for (const TRSSMemoryBlock& block : snapshot.Memory)
    for (size_t i = 0; i < block.Bytes.size(); ++i)
      ASSERT_EQ(to.GetByte(block.Address + int32_t(i)), from.GetByte(block.Address + int32_t(i)))
          << std::hex << block.Address + i;
  EXPECT_EQ(other.Screen(), bench.Screen());
  // The keyboard works on: the monitor answers a command typed after the import.
  other.Run(5);
  other.Type("DF800,F801\n");
  other.Run(20);
  const std::string answer = other.Screen();
  // The dump counts with either one or two spaces between the address and the first byte C3.
  EXPECT_TRUE(answer.find("F800 C3") != std::string::npos || answer.find("F800  C3") != std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(Models, RadioStates, testing::ValuesIn(Models));

TEST(RK86Snapshot, KeepsTheScreenChannelCrtAndKbdMode) {
  TRKBench bench("RK86/RK86.cfg");
  bench.Run(100);
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  rk.KbdMode = 0xF7;
  TMemoryStream file;
  TEmulatorRSSExporter::ExportTo(file, bench.Emulator->Document);
  const std::vector<uint8_t> bytes = file.Bytes();
  ASSERT_GE(bytes.size(), 18u + 40u + 6u + 1u);
  // The 16-bit little-endian value at offset 18 is 40 and byte 20 is 1 for 32 KB. 18 + 40 = 58 is
  // where the four tag bytes are read, and the size check above keeps these reads inside the file.
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 40);
  EXPECT_EQ(bytes[20], 1) << "32 KB";
  EXPECT_EQ(std::string(bytes.begin() + 58, bytes.begin() + 62), "NULL");

  TRKBench fresh("RK86/RK86.cfg");
  file.Seek(0);
  TEmulatorRSSImporter::ImportFrom(file, fresh.Emulator->Document);
  auto& loaded = dynamic_cast<TRK86&>(*fresh.Machine);
  // The fresh machine gets the source's DMA channel 2 settings and CRT geometry and cursor, and
  // its screen text matches without running a frame.
  EXPECT_EQ(loaded.DMAController()->Start2(), rk.DMAController()->Start2());
  EXPECT_EQ(loaded.DMAController()->Count2(), rk.DMAController()->Count2());
  EXPECT_EQ(loaded.CRT()->ScreenWidth(), rk.CRT()->ScreenWidth());
  EXPECT_EQ(loaded.CRT()->ScreenHeight(), rk.CRT()->ScreenHeight());
  EXPECT_EQ(loaded.CRT()->CursorX(), rk.CRT()->CursorX());
  EXPECT_EQ(loaded.CRT()->CursorY(), rk.CRT()->CursorY());
  EXPECT_EQ(loaded.KbdMode, 0xF7);
  EXPECT_EQ(fresh.Screen(), bench.Screen());
  // In 16 KB mode the file says so and holds 16 KB.
  rk.SetMemorySize32(false);
  TMemoryStream small;
  TEmulatorRSSExporter::ExportTo(small, bench.Emulator->Document);
  const TRSSSnapshot snapshot = TRSSSnapshot::Read(small.Bytes());
  EXPECT_EQ(snapshot.MachineBlock[2], 2);
  ASSERT_EQ(snapshot.Memory.size(), 1u);
  EXPECT_EQ(snapshot.Memory[0].Bytes.size(), 0x4000u);
}

// A damaged snapshot of another model is refused before the document
// switches: the running machine stays, with its memory.
TEST(RKSnapshotFile, DamagedSnapshotLeavesTheMachineAlone) {
  TRKBench microsha("RK86/Microsha.cfg");
  microsha.Run(50);
  TMemoryStream file;
  TEmulatorRSSExporter::ExportTo(file, microsha.Emulator->Document);
  std::vector<uint8_t> bytes = file.Bytes();
  // Cutting ten bytes off the end leaves the file incomplete while the header at its start stays
  // whole.
  bytes.resize(bytes.size() - 10);
  const std::string folder = UniqueTempDir("rk_rss");
  {
    TFileStream out(folder + "CUT.RSS", TFileStream::TMode::Create);
    out.Write(bytes.data(), bytes.size());
  }
  TRKBench bench("RK86/RK86.cfg");
  bench.Run(50);
  // The pointer is kept so the check is on the very same machine object, not merely one of the
  // same class.
  TComputer* before = bench.Machine;
  const std::string screen = bench.Screen();
  EXPECT_FALSE(bench.Open(folder + "CUT.RSS"));
  EXPECT_EQ(bench.Emulator->Document.Machine(), before);
  EXPECT_STREQ(bench.Emulator->Document.Machine()->ClassName(), "TRK86");
  EXPECT_EQ(bench.Screen(), screen);
  // Whole, it switches to the Microsha.
  {
    TFileStream out(folder + "WHOLE.RSS", TFileStream::TMode::Create);
    out.Write(file.Bytes().data(), file.Bytes().size());
  }
  EXPECT_TRUE(bench.Open(folder + "WHOLE.RSS"));
  EXPECT_STREQ(bench.Emulator->Document.Machine()->ClassName(), "TMicrosha");
  // bench.Machine still points at the replaced machine until Bind fetches the document's new one.
  bench.Bind();
  EXPECT_EQ(bench.Screen(), microsha.Screen());
  std::filesystem::remove_all(folder);
}

}  // namespace
