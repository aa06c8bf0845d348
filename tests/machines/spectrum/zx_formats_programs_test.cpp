#include <gtest/gtest.h>

#include <algorithm>

#include "tests/machines/spectrum/zx_formats_support.h"

namespace {

// The screen's 24 text lines matched cell by cell against a character set
// of codes 32-127 at a block offset; unknown cells read as '?'.
std::vector<std::string> ScreenLines(TZXSpectrum48& machine, int32_t charset) {
  const uint8_t* data = machine.Memory()->Data();
  const uint8_t* screen = data + machine.ScreenMode;
  std::vector<std::string> lines;
  for (int row = 0; row < 24; ++row) {
    std::string line;
    for (int column = 0; column < 32; ++column) {
      char found = '?';
      for (int code = 32; code < 128 && found == '?'; ++code) {
        bool same = true;
        for (int y = 0; y < 8 && same; ++y) {
          int line_y = row * 8 + y;
          uint8_t cell = screen[column + (line_y & 7) * 256 + (line_y & 0x38) * 4 + (line_y & 0xC0) * 32];
          same = cell == data[charset + (code - 32) * 8 + y];
        }
        if (same) found = static_cast<char>(code);
      }
      line += found;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

uint16_t ZXWordAt(TZXSpectrum48& machine, uint16_t address) {
  auto* paged = dynamic_cast<TZXSpectrum128*>(&machine);
  auto offset = [&](uint16_t a) { return paged ? paged->Banks[a >> 14] + (a & 0x3FFF) : int32_t(a); };
  const TMemory& memory = *machine.Memory();
  return static_cast<uint16_t>(memory.GetByte(offset(address)) | memory.GetByte(offset(static_cast<uint16_t>(address + 1))) << 8);
}

bool ShowsLine(TZXSpectrum48& machine, int32_t charset, const std::string& text) {
  for (const std::string& line : ScreenLines(machine, charset))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string Screen(TZXSpectrum48& machine, int32_t charset) {
  std::string all;
  for (const std::string& line : ScreenLines(machine, charset)) all += line + "\n";
  return all;
}

}  // namespace

TEST(ZXFormatsPrograms, HelloWorld) {
  TZXFormatEmulator emulator("ZX/Spectrum128.cfg");
  ASSERT_TRUE(emulator.Open(TestDataFile("programs/zx/HelloWorld.z80")));
  TZXSpectrum48* machine = emulator.Machine();
  ASSERT_NE(machine, nullptr);
  EXPECT_STREQ(machine->ClassName(), "TZXSpectrum48");
  EXPECT_EQ(machine->Processor()->GetPC(), 0x5CCB);
  emulator.Run(20);
  // The program prints with the character set it carries after its text.
  EXPECT_TRUE(ShowsLine(*machine, 0x5D12, "Hello, World!")) << Screen(*machine, 0x5D12);
}

TEST(ZXFormatsPrograms, KeyboardEchoesTheKeyPressed) {
  TZXFormatEmulator emulator("ZX/Spectrum48.cfg");
  ASSERT_TRUE(emulator.Open(TestDataFile("programs/zx/Keyboard.z80")));
  TZXSpectrum48* machine = emulator.Machine();
  emulator.Run(10);
  EXPECT_TRUE(ShowsLine(*machine, 0x5D83, "Keyboard Input = \" \"")) << Screen(*machine, 0x5D83);
  uint16_t key = 'Q';
  machine->KeyDown(key, 0);
  emulator.Run(10);
  EXPECT_TRUE(ShowsLine(*machine, 0x5D83, "Keyboard Input = \"Q\"")) << Screen(*machine, 0x5D83);
}

TEST(ZXFormatsPrograms, EmptyAndPlus3Snapshots) {
  struct Row {
    const char* file;
    const char* machine;
    int32_t charset;      // the firmware's character set, for the screen check
    const char* line;     // empty: no text to look for
  } rows[] = {
      {"programs/zx/empty.z80", "TZXSpectrum48", 0x3D00, ""},
      // Its extra header has 55 bytes; the +3 firmware comes up with its menu.
      {"programs/zx/plus3.z80", "TZXSpectrumPlus3", 0x2FD00, "+3 BASIC"},
  };
  for (const Row& row : rows) {
    TZXFormatEmulator emulator("ZX/Spectrum128.cfg");
    ASSERT_TRUE(emulator.Open(TestDataFile(row.file))) << row.file;
    TZXSpectrum48* machine = emulator.Machine();
    ASSERT_STREQ(machine->ClassName(), row.machine);
    const TZilog80& cpu = *machine->Processor();
    EXPECT_EQ(cpu.GetPC(), 0x1234);
    EXPECT_EQ(cpu.GetSP(), 0x8000);
    // The last page ends with the return address 1234h below the stack.
    EXPECT_EQ(ZXWordAt(*machine, 0x7FFE), 0x1234);
    EXPECT_EQ(ZXWordAt(*machine, 0x4000), 0);
    emulator.Run(300);
    EXPECT_GT(cpu.TotalTacts(), 0);
    if (*row.line) {
      EXPECT_TRUE(ShowsLine(*machine, row.charset, row.line)) << Screen(*machine, row.charset);
    }
  }
}

TEST(ZXFormatsPrograms, RefusedFileKeepsTheRunningMachine) {
  TZXFormatEmulator emulator("ZX/Spectrum128.cfg");
  emulator.Run(50);
  TZXSpectrum48* before = emulator.Machine();
  ASSERT_NE(before, nullptr);
  std::vector<uint8_t> block(before->Memory()->Data(), before->Memory()->Data() + before->Memory()->Size());
  // A version 3 file of hardware this program does not emulate (mode 14).
  std::vector<uint8_t> file = ReadTestData("programs/zx/empty.z80");
  ASSERT_GT(file.size(), 34u);
  file[34] = 14;
  std::string path = ZXTempFile("timex.z80");
  WriteBytes(path, file);
  EXPECT_FALSE(emulator.Open(path));
  EXPECT_EQ(emulator.Machine(), before);
  EXPECT_STREQ(emulator.Machine()->ClassName(), "TZXSpectrum128");
  EXPECT_TRUE(std::equal(block.begin(), block.end(), before->Memory()->Data()));
  // A file for another model is not refused: it replaces the machine.
  file[34] = 0;
  WriteBytes(path, file);
  EXPECT_TRUE(emulator.Open(path));
  EXPECT_STREQ(emulator.Machine()->ClassName(), "TZXSpectrum48");
}
