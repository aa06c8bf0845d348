// The console around its chips: joypads with their serial reads and
// auto-repeat, sprite DMA, step-mode slices, and saved states whose values
// are brought into range before use.
#include <gtest/gtest.h>

#include <string>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/virtual_keys.h"
#include "machines/nes/nes_apu.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_cartridge_image.h"
#include "machines/nes/nes_ppu.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {

// A program that counts frames at 0010h from its NMI and otherwise waits.
std::vector<uint8_t> WaitingProgram() {
  // The main loop only re-reads 0010h: BEQ returns while it is zero and JMP returns once it is
  // not, so the counter changes only through the NMI routine at C011h.
  std::vector<uint8_t> prg = MakeProgram({
      0xA9, 0x80, 0x8D, 0x00, 0x20,  // C000 NMI on
      0xA9, 0x1E, 0x8D, 0x01, 0x20,  // C005 picture on
      0xA5, 0x10,                    // C00A LDA 10h
      0xF0, 0xFC,                    // C00C BEQ C00A
      0x4C, 0x0A, 0xC0,              // C00E JMP C00A
      0xE6, 0x10,                    // C011 NMI: INC 10h
      0x40,                          // C013 RTI
  });
  // Offset 3FFAh of the program image holds the low byte of the NMI vector; 11h points it at the
  // INC at C011h.
  prg[0x3FFA] = 0x11;
  return prg;
}

// Serialises the whole machine state as text into memory and returns that text, the form that
// Patch edits.
std::string SaveText(TNES& nes) {
  TMemoryStream stream;
  TQrTextWriter writer(&stream);
  nes.SaveState(writer);
  return stream.Text();
}

// Reads a text state back through the group reader into the given console; here it is used on a
// fresh machine.
void LoadText(TNES& nes, const std::string& text) {
  TMemoryStream stream(text.data(), text.size());
  TQrGroupTextReader reader(&stream);
  nes.LoadState(reader);
}

// Sets every "Key = value" line of that key to the new value.
std::string Patch(const std::string& text, const std::string& key, const std::string& value) {
  // The leading space keeps a key from matching the tail of a longer name, for example Timer
  // inside StartTimer.
  const std::string marker = " " + key + " = ";
  std::string result;
  size_t from = 0;
  // Each match copies the text from the end of the last value through " = ", appends the new value
  // and resumes at the line break, which drops the old value; " ScrollX = 3\r\n" patched with 200
  // becomes " ScrollX = 200\r\n".
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    const size_t start = at + marker.size();
    result += text.substr(from, start - from) + value;
    from = text.find_first_of("\r\n", start);
  }
  // The tail after the last patched value is kept, and a key that never occurs leaves the text
  // unchanged.
  return result + text.substr(from);
}

}  // namespace

TEST(NESConsole, JoypadSerialReads) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  TNES& nes = *bench.Machine;
  bench.Hold(vk::Return);  // Start, bit 3 of joypad 1
  bench.Hold('X');          // Down, bit 5 of joypad 2
  // The keys are held through one frame before the strobe latches them.
  bench.Run(1);
  // Strobe high then low latches both pads; each later read of 4016h or 4017h shifts the next
  // button into bit 0, in the order A, B, Select, Start, Up, Down, Left, Right.
  nes.WriteBus(0x4016, 1);
  nes.WriteBus(0x4016, 0);
  std::string first, second;
  for (int read = 0; read < 24; ++read) {
    first += char('0' + (nes.ReadBus(0x4016) & 1));
    second += char('0' + (nes.ReadBus(0x4017) & 1));
  }
  EXPECT_EQ(first, "000100000000000000010000") << "eight buttons, then 0, and 1 on the twentieth read";
  EXPECT_EQ(second, "000001000000000000100000") << "the second port answers 1 on the nineteenth";
  // This is the 25th read of port 1, and its upper seven bits are 0.
  EXPECT_EQ(nes.ReadBus(0x4016) & 0xFE, 0) << "the other bits read 0";
  // Only the falling edge of the strobe restarts the reads.
  nes.WriteBus(0x4016, 0);
  // A 0 written while the strobe is already low reloads nothing, so this read is still past the
  // twentieth and gives 0.
  EXPECT_EQ(nes.ReadBus(0x4016), 0);
  nes.WriteBus(0x4016, 1);
  nes.WriteBus(0x4016, 0);
  // After a new 1-then-0 strobe the sequence restarts: three reads of 0, then Start on the fourth
  // read as a whole byte of 1.
  EXPECT_EQ(nes.ReadBus(0x4016), 0);
  EXPECT_EQ(nes.ReadBus(0x4016), 0);
  EXPECT_EQ(nes.ReadBus(0x4016), 0);
  EXPECT_EQ(nes.ReadBus(0x4016), 1);
}

TEST(NESConsole, AutoRepeatTogglesTheFireButtons) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  TNES& nes = *bench.Machine;
  nes.AutoRepeatEnabled = true;
  nes.AutoRepeatDelay = 1;  // two frames a phase
  bench.Hold(vk::Menu);     // A
  bench.Hold(vk::Up);
  std::string phases;
  for (int frame = 0; frame < 8; ++frame) {
    bench.Run(1);
    phases += (nes.Joypad1 & 1) ? 'A' : '-';
    EXPECT_TRUE(nes.Joypad1 & 0x10) << "directions are not repeated";
  }
  // With a delay of 1 the first frame shows A pressed, then the bit is off on frames 2-3, on for
  // 4-5, off for 6-7 and on at 8.
  EXPECT_EQ(phases, "A--AA--A");
  nes.AutoRepeatEnabled = false;
  // Two frames after auto-repeat is switched off, the held A reads as steadily pressed.
  bench.Run(2);
  EXPECT_EQ(nes.Joypad1 & 1, 1);
}

TEST(NESConsole, SpriteDMACopiesAPageAndCosts512Tacts) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  TNES& nes = *bench.Machine;
  // Page 03h gets i XOR 5Ah, so no byte equals its own offset.
  for (int i = 0; i < 256; ++i) nes.WriteBus(uint16_t(0x0300 + i), uint8_t(i ^ 0x5A));
  // The sprite address starts at 0, so the 256 bytes land at sprite bytes 0 to 255 in order.
  nes.WriteBus(0x2003, 0);
  const int32_t before = nes.Processor()->LocalTacts;
  // Writing page 03h to 4014h copies 0300h-03FFh into sprite RAM within the write itself and adds
  // 512 to the processor's LocalTacts.
  nes.WriteBus(0x4014, 0x03);
  EXPECT_EQ(nes.Processor()->LocalTacts - before, 512);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(nes.PPU()->SPRRAM()->GetByte(i), i ^ 0x5A) << i;
  // Reading 4014h gives FFh, the same as the unmapped address 5000h.
  EXPECT_EQ(nes.ReadBus(0x4014), 255);
  EXPECT_EQ(nes.ReadBus(0x5000), 255);
}

// A frame run in step-mode slices of a few hundred tacts ends where one
// whole frame ends, picture included.
TEST(NESConsole, StepSlicesMakeTheSameFrame) {
  std::unique_ptr<TMachine> whole_owner = CreateMachine(*FindMachineClass("TNES"));
  std::unique_ptr<TMachine> sliced_owner = CreateMachine(*FindMachineClass("TNES"));
  auto& whole = static_cast<TNES&>(*whole_owner);
  auto& sliced = static_cast<TNES&>(*sliced_owner);
  TNESCartridgeImage image;
  image.PRG = WaitingProgram();
  // Both consoles get the same cartridge and the same video contents; one runs each frame in a
  // single call, the other in slices of 333 tacts.
  for (TNES* nes : {&whole, &sliced}) {
    image.Insert(*nes);
    // Tile t goes to row t, column t of the first name table (33 is one row of 32 plus one); rows
    // 30 and 31 fall on its attribute bytes.
    for (int t = 0; t < 32; ++t) nes->PPU()->WriteVideo(uint16_t(0x2000 + t * 33), uint8_t(t));
    // a * 7 reaches at most 1785, so the modulo never wraps; every seventh pattern byte holds its
    // index.
    for (int a = 0; a < 0x100; ++a) nes->Cartridge()->PpuWrite(uint16_t(a * 7 % 0x2000), uint8_t(a));
  }
  for (int frame = 0; frame < 3; ++frame) {
    whole.RunFrame(whole.FrameTacts());
    int slices = 0;
    do {
      sliced.RunFrame(333);
      ++slices;
    } while (sliced.Processor()->LocalTacts < sliced.TactsPerFrame);
    // More than 50 slices shows that the frame really was cut up rather than finished in one call.
    EXPECT_GT(slices, 50);
    EXPECT_EQ(sliced.Processor()->LocalTacts, whole.Processor()->LocalTacts);
    EXPECT_EQ(sliced.Processor()->PC, whole.Processor()->PC);
    EXPECT_EQ(sliced.ScanLine, whole.ScanLine);
    // The NMI counter at 0010h shows one vertical blank per frame in the sliced run.
    EXPECT_EQ(sliced.ReadBus(0x10), frame + 1);
  }
  const TEmSurface& a = *whole.Display()->MainSurface();
  const TEmSurface& b = *sliced.Display()->MainSurface();
  // Each of the 240 picture lines is compared as 256 bytes.
  for (int y = 0; y < 240; ++y)
    ASSERT_EQ(std::memcmp(a.ScanLine(y), b.ScanLine(y), 256), 0) << "line " << y;
}

TEST(NESConsole, LoadedValuesAreBroughtIntoRange) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  TNES& nes = *bench.Machine;
  TNESCartridgeImage image;
  image.PRG = WaitingProgram();
  image.Insert(nes);
  // Writing 0Fh to 4015h enables both squares, the triangle and the noise channel, so their values
  // are saved while they are running.
  nes.APU()->WriteRegister(0x4015, 0x0F);
  bench.Run(3);
  std::string text = SaveText(nes);
  // Every value lies outside what its field allows: a bad mirror mode, overlong timers, a negative
  // shift, a scanline past the frame, a tiny frame and a 128-character run of F for the program
  // page list.
  struct TPatch {
    const char* key;
    std::string value;
  } patches[] = {
      {"MirrorMode", "9"},      {"ScrollX", "200"},    {"StartTimer", "65535"}, {"Volume", "99"},
      {"SweepRate", "20"},      {"RightShift", "-3"},  {"ShiftCount", "9"},     {"ScanLine", "99999"},
      {"LocalTacts", "-5"},     {"TactsPerFrame", "5"}, {"FirstScanline", "250"}, {"EnvelopeDecay", "2147483647"},
      {"PRGPages", std::string(128, 'F')},
  };
  // Patch changes every occurrence, so a key shared by the channels is changed in each channel.
  for (const TPatch& p : patches) text = Patch(text, p.key, p.value);
  std::unique_ptr<TMachine> owner = CreateMachine(*FindMachineClass("TNES"));
  auto& fresh = static_cast<TNES&>(*owner);
  // 735 samples a frame is 44100 / 60.
  fresh.Sound()->Setup(44100, 735);
  LoadText(fresh, text);
  // Mirror mode 9 becomes horizontal, ScrollX 200 keeps its low three bits (200 & 7 = 0), a timer
  // of 65535 is cut to 7FFh, volume 99 to 15, sweep rate 20 to 7, and a right shift of -3 to 0.
  EXPECT_EQ(fresh.Cartridge()->MirrorMode, MirrorHorizontal);
  EXPECT_EQ(fresh.PPU()->ScrollX, 200 & 7);
  for (const TNES_APU::TChannel& channel : fresh.APU()->Channels) {
    EXPECT_EQ(channel.StartTimer, 0x7FF);
    EXPECT_EQ(channel.Volume, 15);
    EXPECT_EQ(channel.SweepRate, 7);
    EXPECT_EQ(channel.RightShift, 0);
    EXPECT_LE(channel.EnvelopeDecay, 15 * 65536);
  }
  // ShiftCount 9 is cut to at most 4, and each program page offset must fall inside the program
  // ROM.
  EXPECT_LE(fresh.Cartridge()->ShiftCount, 4);
  for (int32_t offset : fresh.Cartridge()->PRGPages) {
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, fresh.Cartridge()->PRG()->Size());
  }
  // A frame of 5 tacts is unusable, so the timing becomes NTSC again, and FirstScanline 250
  // becomes 0.
  EXPECT_EQ(fresh.Standard(), TNES::TStandard::NTSC) << "an unusable timing falls back to NTSC";
  EXPECT_EQ(fresh.FirstScanline, 0);
  EXPECT_LE(fresh.ScanLine, fresh.LinesPerFrame);
  EXPECT_GE(fresh.Processor()->LocalTacts, 0);
  // And it runs, whatever its program banks now show.
  for (int frame = 0; frame < 3; ++frame) {
    // Three whole frames run, and each ends with ScanLine at LinesPerFrame.
    fresh.RunFrame(fresh.FrameTacts());
    fresh.EndFrame();
  }
  EXPECT_EQ(fresh.ScanLine, fresh.LinesPerFrame);
}

TEST(NESConsole, PALAndCustomTimingsSurviveTheSettings) {
  std::unique_ptr<TMachine> owner = CreateMachine(*FindMachineClass("TNES"));
  auto& nes = static_cast<TNES&>(*owner);
  // PAL first; a changed frame length and first visible line then make the standard Custom while
  // its 312 lines stay.
  nes.SetStandard(TNES::TStandard::PAL);
  TNES::TTiming custom = nes.Timing();
  custom.TactsPerFrame = 36000;
  custom.FirstScanline = 8;
  nes.SetTiming(custom);
  ASSERT_EQ(nes.Standard(), TNES::TStandard::Custom);
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    nes.SaveSettings(writer);
  }
  std::unique_ptr<TMachine> other_owner = CreateMachine(*FindMachineClass("TNES"));
  auto& other = static_cast<TNES&>(*other_owner);
  TMemoryStream in(stream.Bytes());
  TQrGroupTextReader reader(&in);
  other.LoadSettings(reader);
  EXPECT_EQ(other.TactsPerFrame, 36000);
  EXPECT_EQ(other.FirstScanline, 8);
  EXPECT_EQ(other.LinesPerFrame, 312);
  EXPECT_EQ(other.Display()->FrameRate(), 50);
  EXPECT_EQ(other.Frequency(), 50 * 36000);
  EXPECT_EQ(other.Display()->VisibleTop(), 8);
  // A whole frame under the loaded timing ends on scanline 312.
  other.RunFrame(other.FrameTacts());
  EXPECT_EQ(other.ScanLine, 312);
}
