// The Vector-06C's files and readers: program files, saved state and
// settings, the EDD and EPROM files, a monitor that cannot be read, and the
// printer-port devices they feed.
#include <gtest/gtest.h>

#include <filesystem>

#include "chips/intel/intel8255.h"
#include "chips/sound/ay8910.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "tests/machines/vector06c/vector06c_support.h"

namespace fs = std::filesystem;

namespace {

// State is written through the text writer into memory and returned as a string, so tests can
// search it and remove lines before loading it back.
std::string SaveStateText(TVector06C& machine) {
  TMemoryStream out;
  TQrTextWriter writer(&out);
  machine.SaveState(writer);
  const std::vector<uint8_t>& bytes = out.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The stream reads straight from the string's bytes, so the text must stay alive until LoadState
// returns; the const reference keeps it alive for the call.
void LoadStateText(TVector06C& machine, const std::string& text) {
  TMemoryStream in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  TQrGroupTextReader reader(&in);
  machine.LoadState(reader);
}

// An environment whose monitor cannot be read, keeping what is reported.
class TNoMonitorEnvironment : public TMachineEnvironment {
 public:
  // Failing every monitor read makes the machine be built with no firmware. Translate returns
  // identifiers unchanged, so the reported problem still contains the identifier the test searches
  // for.
  bool ReadMonitorFile(void*, size_t) override { return false; }
  std::string Translate(const std::string& identifier) override { return identifier; }
  void ReportProblem(const std::string& text) override { Problems.push_back(text); }
  std::vector<std::string> Problems;
};

}  // namespace

// The program is DI, MVI A,5Ah, STA 9000h, HLT. As VEC it belongs at 0100h; as VE0 at 0000h, where
// its MVI operand A5h lands at 0002h.
TEST(Vector06CFiles, VecAndVe0ProgramsLoadWhereTheyBelongAndOversizedOnesAreRefused) {
  const std::string dir = UniqueTempDir("vector_programs");
  std::vector<uint8_t> program = {0xF3, 0x3E, 0x5A, 0x32, 0x00, 0x90, 0x76};
  WriteWholeFile(dir + "p.vec", program.data(), program.size());
  // VE0: the same program moved to 0000h.
  std::vector<uint8_t> zero = {0xF3, 0x3E, 0xA5, 0x32, 0x00, 0x90, 0x76};
  WriteWholeFile(dir + "p.ve0", zero.data(), zero.size());

  TVectorBench bench;
  TVector06C& m = *bench.Machine;
  bench.Run(5);
  // The tact count taken before opening shows that loading a program does not reset the
  // processor's time.
  const int64_t tacts = m.Processor()->TotalTacts();
  ASSERT_TRUE(bench.Open(dir + "p.vec"));
  EXPECT_EQ(m.Processor()->PC, 0x0100);
  EXPECT_FALSE(m.ROMActive);
  EXPECT_EQ(m.Processor()->TotalTacts(), tacts) << "time runs on";
  bench.Run(1);
  EXPECT_EQ(m.Memory()->GetByte(0x9000), 0x5A);

  ASSERT_TRUE(bench.Open(dir + "p.ve0"));
  EXPECT_EQ(m.Processor()->PC, 0x0000);
  EXPECT_EQ(m.Memory()->GetByte(0x0002), 0xA5);
  bench.Run(1);
  EXPECT_EQ(m.Memory()->GetByte(0x9000), 0xA5);

  // One byte too many for each: refused, memory and processor as they were.
  for (const auto& [name, size] : {std::pair{"big.vec", 65281}, std::pair{"big.ve0", 65537}}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> big(static_cast<size_t>(size), 0x11);
    WriteWholeFile(dir + name, big.data(), big.size());
    const uint16_t pc = m.Processor()->PC;
    EXPECT_FALSE(bench.Open(dir + name));
    EXPECT_EQ(m.Memory()->GetByte(0x0200), 0x00);
    EXPECT_EQ(m.Processor()->PC, pc);
  }
  // The largest VEC file fills memory up to FFFFh.
  std::vector<uint8_t> largest(65280, 0x22);
  WriteWholeFile(dir + "largest.vec", largest.data(), largest.size());
  ASSERT_TRUE(bench.Open(dir + "largest.vec"));
  EXPECT_EQ(m.Memory()->GetByte(0xFFFF), 0x22);
  EXPECT_EQ(m.Memory()->GetByte(0x00FF), 0x00) << "below 0100h untouched";
  fs::remove_all(dir);
}

// Every saved value is out of range. The expected results keep the low two bits of the block
// values (7 becomes 3, FEh becomes 2) and the low four of the borders (35h becomes 5, -1 becomes
// 15). They pull the positions back to FramePositions and 0.
TEST(Vector06CFiles, StateValuesAreBroughtIntoRangeAndOldDocumentsKeepTheRamDisk) {
  TBareVector a;
  a.Machine->RAMDiskBlockAsRAM = 7;
  a.Machine->RAMDiskBlockAsStack = 0xFE;
  a.Machine->RAMDiskAsRAMBlock = 0x13;
  a.Machine->Border = 0x35;
  a.Machine->OldBorder = -1;
  a.Machine->NewPosition = 100000;
  a.Machine->OldPosition = -8;
  a.Machine->RAMDisk()->SetByte(0x3FFFF, 0x77);
  const std::string text = SaveStateText(*a.Machine);
  ASSERT_NE(text.find("RAMDisk ="), std::string::npos);

  TBareVector b;
  LoadStateText(*b.Machine, text);
  TVector06C& m = *b.Machine;
  EXPECT_EQ(m.RAMDiskBlockAsRAM, 3);
  EXPECT_EQ(m.RAMDiskBlockAsStack, 2);
  EXPECT_EQ(m.RAMDiskAsRAMBlock, 3);
  EXPECT_EQ(m.Border, 5);
  EXPECT_EQ(m.OldBorder, 15);
  EXPECT_EQ(m.NewPosition, TVector06C::FramePositions);
  EXPECT_EQ(m.OldPosition, 0);
  EXPECT_EQ(m.RAMDisk()->GetByte(0x3FFFF), 0x77);
  b.Frame();  // draws within the surface with the loaded values

  // A document from before the RAM disk was saved keeps the disk as it is.
  std::string old;
  // Every line containing "RAMDisk =" is dropped and the others are kept with their newlines. A
  // last line without a newline is taken to the end of the text.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    if (line.find("RAMDisk =") == std::string::npos) old += line;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  TBareVector c;
  c.Machine->RAMDisk()->SetByte(0x12345, 0x99);
  LoadStateText(*c.Machine, old);
  EXPECT_EQ(c.Machine->RAMDisk()->GetByte(0x12345), 0x99);
  // The byte 77h from the first machine is not there, because its line was removed; this fresh
  // machine's E5h fill is read instead.
  EXPECT_EQ(c.Machine->RAMDisk()->GetByte(0x3FFFF), 0xE5);
}

// The EDD file is 70000 bytes of i mod 251. The 40000-byte EPROM file is longer than MaxEpromSize,
// and its last byte that fits, at 7FFFh, is marked 4Dh.
TEST(Vector06CFiles, SettingsRoundTripAndTheEddFileOutlivesTheReset) {
  const std::string dir = UniqueTempDir("vector_settings");
  std::vector<uint8_t> edd(70000);
  for (size_t i = 0; i < edd.size(); ++i) edd[i] = static_cast<uint8_t>(i % 251);
  WriteWholeFile(dir + "disk.edd", edd.data(), edd.size());
  std::vector<uint8_t> eprom(40000, 0x3C);  // longer than the EPROM's space
  eprom[0x7FFF] = 0x4D;
  WriteWholeFile(dir + "big.emr", eprom.data(), eprom.size());

  TBareVector a;
  TVector06C& m = *a.Machine;
  m.SetEDDFileName(dir + "disk.edd");
  m.SetEPROMFileName(dir + "big.emr");
  EXPECT_EQ(m.EPROM()->Size(), TVector06C::MaxEpromSize) << "the EPROM is read up to 32 768 bytes";
  EXPECT_EQ(m.EPROM()->GetByte(0x7FFF), 0x4D);
  m.Reset();
  // Reset refills the disk with E5h and reads the 70000 EDD bytes back over it, so byte 69999
  // comes from the file and byte 70000 stays E5h.
  EXPECT_EQ(m.RAMDisk()->GetByte(69999), edd[69999]) << "the EDD file is read again after the E5h fill";
  EXPECT_EQ(m.RAMDisk()->GetByte(70000), 0xE5);
  EXPECT_EQ(m.EPROM()->GetByte(0x7FFF), 0x4D) << "the EPROM is not cleared by reset";
  m.Mouse_Enabled = true;
  m.RSoundEnabled = false;
  m.Video_PaletteChange = false;

  TMemoryStream saved;
  {
    // The writer's block ends before the saved bytes are copied into a new stream for reading.
    TQrTextWriter writer(&saved);
    m.SaveSettings(writer);
  }
  TBareVector b;
  TMemoryStream in(saved.Bytes());
  TQrGroupTextReader reader(&in);
  b.Machine->LoadSettings(reader);
  EXPECT_TRUE(b.Machine->Mouse_Enabled);
  EXPECT_FALSE(b.Machine->RSoundEnabled);
  EXPECT_FALSE(b.Machine->Video_PaletteChange);
  // Loading the settings also reads the named EDD file into the second machine's RAM disk, as byte
  // 1000 shows.
  EXPECT_EQ(b.Machine->EDDFileName(), dir + "disk.edd");
  EXPECT_EQ(b.Machine->RAMDisk()->GetByte(1000), edd[1000]);
  EXPECT_EQ(b.Machine->EPROMFileName(), dir + "big.emr");

  // A file that is gone clears the name; the RAM disk stays.
  fs::remove(dir + "disk.edd");
  // Byte 5 is set beforehand to show that a missing EDD file leaves the disk contents as they
  // were.
  TBareVector c;
  c.Machine->RAMDisk()->SetByte(5, 0x12);
  TMemoryStream again(saved.Bytes());
  TQrGroupTextReader reader2(&again);
  c.Machine->LoadSettings(reader2);
  EXPECT_EQ(c.Machine->EDDFileName(), "");
  EXPECT_EQ(c.Machine->RAMDisk()->GetByte(5), 0x12);
  fs::remove_all(dir);
}

TEST(Vector06CFiles, AnUnreadableMonitorIsReportedAndTheRomReadsFF) {
  TNoMonitorEnvironment environment;
  // The environment is cleared right after the machine is built, because the local environment
  // would otherwise outlive its use.
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TVector06C"));
  SetMachineEnvironment(nullptr);
  auto* m = dynamic_cast<TVector06C*>(built.get());
  ASSERT_NE(m, nullptr) << "the machine is still built";
  ASSERT_FALSE(environment.Problems.empty());
  EXPECT_NE(environment.Problems[0].find("SVectorMonitorUnreadable"), std::string::npos);
  // With no monitor read, ROM addresses at the start, middle and end all read FFh.
  for (int32_t a : {0x0000, 0x0800, 0x7FFF}) EXPECT_EQ(m->ReadByte(static_cast<uint16_t>(a)), 0xFF) << a;
}

TEST(Vector06CFiles, PrinterPortDevices) {
  const std::string dir = UniqueTempDir("vector_eprom");
  std::vector<uint8_t> eprom(0x300);
  for (size_t i = 0; i < eprom.size(); ++i) eprom[i] = static_cast<uint8_t>(i ^ 0x5A);
  WriteWholeFile(dir + "e.emr", eprom.data(), eprom.size());
  TBareVector v;
  TVector06C& m = *v.Machine;
  m.PortOut(0x04, 0x82);  // PPI2: A and C output, B input
  // EPROM: C bit 7 enables it, C bits 0-6 and A the address (wrapping at its size).
  m.SetEPROMFileName(dir + "e.emr");
  // The EPROM address is C bits 0 to 6 as the high byte and port A as the low byte. A = 34h with C
  // = 81h gives 0134h. C = 83h gives 0334h, which the 0300h-byte file wraps to 34h.
  m.PortOut(0x07, 0x34);
  m.PortOut(0x05, 0x81);
  EXPECT_EQ(m.PortIn(0x06), eprom[0x134]);
  m.PortOut(0x05, 0x83);
  EXPECT_EQ(m.PortIn(0x06), eprom[0x034]) << "0334h wraps to 0034h";
  m.PortOut(0x05, 0x01);
  EXPECT_EQ(m.PortIn(0x06), 0xFF) << "bit 7 clear: the EPROM is silent";
  m.ClearEPROMFile();
  // The "P" joysticks by C bits 6-5; the mouse before them when enabled.
  m.FirstJoystick_P_Right = true;
  m.SecondJoystick_P_Button1 = true;
  // C = 40h reads the first joystick (Right gives 01h) and C = 20h the second (Button1 gives 80h).
  // C = 60h reads FFh until the enabled mouse, pressed, gives 08h.
  m.PortOut(0x05, 0x40);
  EXPECT_EQ(m.PortIn(0x06), 0x01);
  m.PortOut(0x05, 0x20);
  EXPECT_EQ(m.PortIn(0x06), 0x80);
  m.PortOut(0x05, 0x60);
  EXPECT_EQ(m.PortIn(0x06), 0xFF);
  m.Mouse_Enabled = true;
  m.Mouse_Down = true;
  EXPECT_EQ(m.PortIn(0x06), 0x08);
  // USPID on port A.
  m.PortOut(0x04, 0x90);  // A input
  // Up and Button together read 88h on port A; with USPID disabled the port reads 00h.
  m.Joystick_USPID_Up = m.Joystick_USPID_Button = true;
  EXPECT_EQ(m.PortIn(0x07), 0x88);
  m.Joystick_USPID_Enabled = false;
  EXPECT_EQ(m.PortIn(0x07), 0x00);
  // The second AY: C = 6 selects a register, C = 4 writes it, C = 8 resets the chip.
  m.PortOut(0x04, 0x80);
  // Writing 0 with C = 6 selects register 0, then 6Fh with C = 4 stores it, so tone A's period
  // becomes 6Fh. C = 8 then resets it to 0.
  m.PortOut(0x05, 0x06);
  m.PortOut(0x06, 0x00);
  m.PortOut(0x05, 0x04);
  m.PortOut(0x06, 0x6F);
  EXPECT_EQ(m.RSound()->TonePeriod(0), 0x6F);
  EXPECT_EQ(m.AY()->TonePeriod(0), 0) << "the first AY is apart";
  m.PortOut(0x05, 0x08);
  EXPECT_EQ(m.RSound()->TonePeriod(0), 0);
  m.RSoundEnabled = false;
  m.PortOut(0x05, 0x06);
  m.PortOut(0x06, 0x00);
  m.PortOut(0x05, 0x04);
  m.PortOut(0x06, 0x12);
  EXPECT_EQ(m.RSound()->TonePeriod(0), 0) << "switched off, it is not decoded";
  fs::remove_all(dir);
}

// Up and Fire from the pad set the first P joystick's Up and Button1 on ScanKeyboard. An empty pad
// is not present, so a later scan changes neither joystick.
TEST(Vector06CFiles, TheHostJoystickDrivesTheFirstPJoystickAlone) {
  class TPadEnvironment : public TMachineEnvironment {
   public:
    THostJoystick HostJoystick() override { return Pad; }
    THostJoystick Pad;
  } environment;
  TBareVector v;
  SetMachineEnvironment(&environment);
  environment.Pad = {.Present = true, .Up = true, .Fire = true};
  v.Machine->ScanKeyboard();
  EXPECT_TRUE(v.Machine->FirstJoystick_P_Button1);
  v.Machine->FirstJoystick_P_Button1 = false;
  // With Button1 cleared by hand, port 0Eh reads 04h, left by the pad's Up, and port 0Fh reads
  // FFh.
  EXPECT_EQ(v.Machine->PortIn(0x0E), 0x04);
  EXPECT_EQ(v.Machine->PortIn(0x0F), 0xFF);
  environment.Pad = {};
  v.Machine->SecondJoystick_P_Left = true;
  v.Machine->ScanKeyboard();
  SetMachineEnvironment(nullptr);
  EXPECT_TRUE(v.Machine->FirstJoystick_P_Up) << "without a host joystick the state is left alone";
  EXPECT_TRUE(v.Machine->SecondJoystick_P_Left);
}
