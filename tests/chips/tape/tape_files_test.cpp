/*
 * Moves tape contents through the T3 and WAVE importers and exporters, which are found by class
 * name in the registries, using a storage machine and a temporary folder. Import and Export wrap
 * the machine in a document context, check that the format applies to it, then run the format on a
 * file path. MakeWave assembles wave files byte by byte, so any header field can be set or
 * falsified. RecordPattern and Bits write a tape and read it back as a string of bits, so results
 * compare as text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "chips/tape/tape_files.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/stream.h"
#include "tests/chips/storage_test_machine.h"

namespace {
// A document context bound to one machine. Switching machines throws, and confirming a program
// file does nothing.
class TContext : public TDocumentContext {
 public:
  explicit TContext(TMachine* machine) : Current(machine) {}
  TMachine* Machine() override { return Current; }
  TMachine* SwitchMachine(const std::string&) override { throw EEmulatorError("no catalogue here"); }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  TMachine* Current;
};

class TNoTapeMachine : public TMachine {
 public:
  const char* ClassName() const override { return "TNoTapeMachine"; }
};

// ASSERT_TRUE returns from this helper, not from the test, so a format that refuses the machine
// skips the import while the failure is still recorded.
void Import(const std::string& class_name, const std::string& file, TMachine& machine) {
  TContext context(&machine);
  const TImporterClass& importer = Importers().Item(Importers().IndexOf(class_name));
  ASSERT_TRUE(importer.CanImport(context));
  // An import that rejects the file throws EEmulatorError out to the caller, as the bad-wave cases
  // expect.
  importer.Create(file)->Import(context);
}

void Export(const std::string& class_name, const std::string& file, TMachine& machine) {
  TContext context(&machine);
  const TExporterClass& exporter = Exporters().Item(Exporters().IndexOf(class_name));
  ASSERT_TRUE(exporter.CanExport(context));
  exporter.Create(file)->Export(context);
}

// Little-endian: 0x1234 is written as 0x34, then 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Fields of a PCM WAVE header, defaulting to 8-bit mono at 22050 Hz. data_size lets a case write a
// length that disagrees with the bytes, and with_format false leaves out the format chunk.
struct TWaveFile {
  uint16_t tag = 1, channels = 1, bits = 8;
  uint32_t rate = 22050;
  std::vector<uint8_t> data;
  int64_t data_size = -1;  // as written in the header; -1 = the real size
  bool with_format = true;
};

std::vector<uint8_t> MakeWave(const TWaveFile& wave) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, 0);
  PutTag(out, "WAVE");
  if (wave.with_format) {
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, wave.tag);
    Put16(out, wave.channels);
    Put32(out, wave.rate);
    // Byte rate and block alignment follow from the other fields: 16-bit stereo at 48000 Hz gives
    // 192000 bytes per second and 4 bytes per frame.
    Put32(out, wave.rate * wave.channels * wave.bits / 8);
    Put16(out, uint16_t(wave.channels * wave.bits / 8));
    Put16(out, wave.bits);
  }
  PutTag(out, "data");
  Put32(out, uint32_t(wave.data_size >= 0 ? wave.data_size : int64_t(wave.data.size())));
  out.insert(out.end(), wave.data.begin(), wave.data.end());
  // The RIFF size counts everything after its own eight bytes, so it is patched in once all chunks
  // are in place.
  const uint32_t riff = uint32_t(out.size() - 8);
  std::memcpy(out.data() + 4, &riff, 4);
  return out;
}

std::vector<uint8_t> Samples16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> out;
  for (int16_t v : values) Put16(out, uint16_t(v));
  return out;
}

std::string Bits(const TTape& tape) {
  std::string bits;
  for (int64_t i = 0; i < tape.Length; ++i) bits += tape.Bit(i) ? '1' : '0';
  return bits;
}

void RecordPattern(TTape& tape) {
  tape.StartRecording();
  // Edge times in seconds. The recorded level alternates, starting with 1 at time 0.
  const double edges[] = {0, 0.0003, 0.0007, 0.0008, 0.0015, 0.0031, 0.0032, 0.0047};
  bool level = true;
  for (double t : edges) {
    tape.Record(level, t);
    level = !level;
  }
  tape.Stop();
}
}  // namespace

TEST(TapeFiles, T3GivesEightBitsPerByteAndSavesThemBack) {
  TTempFolder folder;
  std::vector<uint8_t> bytes(1000);
  // The bytes i * 37 + 5, taken modulo 256, vary, so a wrong bit order would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 5);
  WriteWholeFile(folder.File("in.t3"), bytes.data(), bytes.size());
  TStorageTestMachine machine;
  machine.Tape->Seek(0);
  Import("TImporterT3", folder.File("in.t3"), machine);
  EXPECT_EQ(machine.Tape->Length, 8000);
  EXPECT_EQ(machine.Tape->Position, 0);
  // Bit 8 is the top bit of byte 1: bits are stored most significant first.
  EXPECT_EQ(machine.Tape->Bit(8), (bytes[1] & 0x80) != 0);
  Export("TExporterT3", folder.File("out.t3"), machine);
  // The exported file must match the input byte for byte.
  EXPECT_EQ(ReadWholeFile(folder.File("out.t3")), bytes);
}

TEST(TapeFiles, ExportThenImportGivesTheSameBits) {
  TTempFolder folder;
  TStorageTestMachine source;
  // 22050 instead of the machine's 44100, so the WAVE round trip has to carry the rate.
  source.Tape->SampleRate = 22050;
  RecordPattern(*source.Tape);
  const std::string recorded = Bits(*source.Tape);
  ASSERT_GT(recorded.size(), 100u);
  for (const char* format : {"T3", "TapeWAV"}) {
    SCOPED_TRACE(format);
    const std::string file = folder.File(std::string("tape.") + format);
    if (std::string(format) == "T3") {
      Export("TExporterT3", file, source);
    } else {
      TContext context(&source);
      // The WAVE exporter is not in the exporter registry, so it is constructed directly.
      TExporterTapeWAV(file).Export(context);
    }
    TStorageTestMachine target;
    Import(std::string("TImporter") + format, file, target);
    std::string loaded = Bits(*target.Tape);
    // T3 keeps whole bytes: the last one is padded.
    if (std::string(format) == "T3") {
      // A recording of 101 bits, for instance, comes back as 104.
      ASSERT_EQ(loaded.size(), (recorded.size() + 7) / 8 * 8);
      loaded.resize(recorded.size());
    } else {
      EXPECT_EQ(target.Tape->SampleRate, 22050);
    }
    EXPECT_EQ(loaded, recorded);
  }
}

TEST(TapeFiles, WaveSamplesBecomeBits) {
  // 8-bit samples read as 1 from 127 upward, and 16-bit samples from -1 upward. For stereo, only
  // the left sample of each pair counts, so {9000, -9000, -9000, 9000, 5, 5} gives 1, 0, 1.
  struct Case {
    const char* name;
    TWaveFile wave;
    std::string bits;
  } cases[] = {
      {"8-bit mono", {1, 1, 8, 11025, {0, 126, 127, 128, 255, 3}}, "001110"},
      {"16-bit mono", {1, 1, 16, 44100, Samples16({-10000, -2, -1, 0, 10000, -32768})}, "001110"},
      {"16-bit stereo, left channel", {1, 2, 16, 48000, Samples16({9000, -9000, -9000, 9000, 5, 5})}, "101"},
      {"8-bit stereo, left channel", {1, 2, 8, 8000, {200, 10, 10, 200}}, "10"},
  };
  TTempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = MakeWave(c.wave);
    WriteWholeFile(folder.File("in.wav"), bytes.data(), bytes.size());
    TStorageTestMachine machine;
    Import("TImporterTapeWAV", folder.File("in.wav"), machine);
    EXPECT_EQ(Bits(*machine.Tape), c.bits);
    // The tape takes the file's sample rate.
    EXPECT_EQ(machine.Tape->SampleRate, int32_t(c.wave.rate));
  }
}

TEST(TapeFiles, UnusableWaveIsAnErrorAndLeavesTheTape) {
  const std::vector<uint8_t> some = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each file breaks one rule: a data length beyond the file or near 4 GiB, a non-PCM tag, 24-bit
  // samples, zero channels, no format chunk, a wrong RIFF tag, or no bytes at all.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"data chunk longer than the file", MakeWave({1, 1, 8, 8000, some, 1000})},
      {"data chunk size near 4 GiB", MakeWave({1, 1, 16, 8000, some, 0xFFFFFFF0})},
      {"floating point", MakeWave({3, 1, 32, 8000, some})},
      {"24-bit", MakeWave({1, 1, 24, 8000, {1, 2, 3, 4, 5, 6}})},
      {"no channels", MakeWave({1, 0, 8, 8000, some})},
      {"no format chunk", MakeWave({1, 1, 8, 8000, some, -1, false})},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"empty", {}},
  };
  TTempFolder folder;
  TStorageTestMachine machine;
  // A tape with a known bit string, to show that a failed import changes nothing.
  RecordPattern(*machine.Tape);
  const std::string before = Bits(*machine.Tape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(folder.File("bad.wav"), c.file.data(), c.file.size());
    EXPECT_THROW(Import("TImporterTapeWAV", folder.File("bad.wav"), machine), EEmulatorError);
    EXPECT_EQ(Bits(*machine.Tape), before);
    // The sample rate also stays at the machine's 44100.
    EXPECT_EQ(machine.Tape->SampleRate, 44100);
  }
}

TEST(TapeFiles, FormatsApplyOnlyToMachinesWithATape) {
  TNoTapeMachine machine;
  // without has a machine with no tape, and none has no machine at all.
  TContext without(&machine), none(nullptr);
  for (const char* name : {"TImporterT3", "TImporterTapeWAV"}) {
    const TImporterClass& importer = Importers().Item(Importers().IndexOf(name));
    EXPECT_FALSE(importer.CanImport(without)) << name;
    EXPECT_FALSE(importer.CanImport(none)) << name;
  }
  EXPECT_FALSE(Exporters().Item(Exporters().IndexOf("TExporterT3")).CanExport(without));
  EXPECT_EQ(Exporters().IndexOf("TExporterTapeWAV"), -1);  // the recorder window saves WAVE itself
  // T3 is registered ahead of WAVE.
  EXPECT_LT(Importers().IndexOf("TImporterT3"), Importers().IndexOf("TImporterTapeWAV"));
}
