#pragma once
// The console built through the real catalogue, cartridges opened through
// the document, host keys held by the test, and small cartridges made in
// place: an iNES header before hand-assembled program bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "machines/nes/nes.h"
#include "output/sound_device.h"
#include "tests/support/test_paths.h"

class TNESTestHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  bool IsKeyDown(uint16_t key) override { return Held.count(key) != 0; }
  std::vector<std::string> Messages;
  std::set<uint16_t> Held;
};

class TNESBench {
 public:
  TNESBench() {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
    const int index = Emulator->Catalogue.IndexOf("NES/NES.cfg", "");
    EXPECT_GE(index, 0) << "NES/NES.cfg is not in the catalogue";
    Emulator->SetMachineIndex(index < 0 ? 0 : index);
    Machine = dynamic_cast<TNES*>(Emulator->Document.Machine());
    EXPECT_NE(Machine, nullptr);
    if (!Machine) return;
    Machine->Sound()->Setup(44100, 735);
    Machine->KeyboardFocus = true;
    Driver.Bind(Machine, nullptr, nullptr);
  }
  ~TNESBench() {
    Driver.Unbind();
    Emulator.reset();
    Folders().SetDataRoot("");
  }

  bool Open(const std::string& file) { return Emulator->OpenDocument(file); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Driver.RunOneFrame();
  }
  void Hold(uint16_t key) { Host.Held.insert(key); }
  void Release(uint16_t key) { Host.Held.erase(key); }
  // Holds a key for a few frames, then lets it go for as many.
  void Tap(uint16_t key, int frames = 5) {
    Hold(key);
    Run(frames);
    Release(key);
    Run(frames);
  }
  std::string Screen() {
    std::string text;
    for (const std::string& line : Machine->ScreenText()) text += line + "\n";
    return text;
  }

  TNESTestHost Host;
  std::unique_ptr<TEmulator> Emulator;
  TNES* Machine = nullptr;
  TFrameDriver Driver;
};

// An iNES file: header, then PRG and CHR.
inline std::vector<uint8_t> MakeINES(const std::vector<uint8_t>& prg, const std::vector<uint8_t>& chr,
                                     uint8_t flags6 = 0, uint8_t byte7 = 0, uint8_t byte8 = 0) {
  std::vector<uint8_t> file(16 + prg.size() + chr.size(), 0);
  const uint8_t header[9] = {'N', 'E', 'S', 0x1A, uint8_t(prg.size() / 16384), uint8_t(chr.size() / 8192),
                             flags6, byte7, byte8};
  std::copy(header, header + 9, file.begin());
  std::copy(prg.begin(), prg.end(), file.begin() + 16);
  std::copy(chr.begin(), chr.end(), file.begin() + 16 + static_cast<std::ptrdiff_t>(prg.size()));
  return file;
}

// A 16 KiB program with the code at C000h (and 8000h, where it shows too)
// and all three vectors pointing at it; the rest is filled with fill.
inline std::vector<uint8_t> MakeProgram(const std::vector<uint8_t>& code, uint8_t fill = 0xEA, size_t size = 16384) {
  std::vector<uint8_t> prg(size, fill);
  const size_t start = size - 16384;
  std::copy(code.begin(), code.end(), prg.begin() + static_cast<std::ptrdiff_t>(start));
  for (size_t vector = size - 6; vector < size; vector += 2) {
    prg[vector] = 0x00;
    prg[vector + 1] = 0xC0;
  }
  return prg;
}

// A 128 KiB mapper-1 cartridge with pattern RAM whose program loads the
// program banks 0..6 into 8000h one after the other, a bit at a time with
// a pause of some 8 000 tacts after each, and plays the marker byte of each
// bank (20h + 10h * bank) as square 1's period and as the backdrop colour:
// most of the time the mapper is in the middle of a serial load.
inline std::vector<uint8_t> MakeSerialLoaderCartridge() {
  const std::vector<uint8_t> code = {
      0x78,                    // C000 SEI
      0xA2, 0xFF, 0x9A,        // C001 LDX #FF; TXS
      0xA9, 0x01, 0x8D, 0x15, 0x40,  // C004 square 1 on
      0xA9, 0xBF, 0x8D, 0x00, 0x40,  // C009 duty 2, constant volume 15
      0xA9, 0x00, 0x8D, 0x03, 0x40,  // C00E period high 0
      0xA9, 0x08, 0x8D, 0x01, 0x20,  // C013 background on
      0xA0, 0x00,              // C018 outer: LDY #0
      0x98,                    // C01A bank: TYA
      0xA2, 0x05,              // C01B LDX #5
      0x8D, 0x00, 0xE0,        // C01D bit: STA E000
      0x4A,                    // C020 LSR A
      0x85, 0x00,              // C021 STA 00
      0x20, 0x46, 0xC0,        // C023 JSR delay
      0xA5, 0x00,              // C026 LDA 00
      0xCA,                    // C028 DEX
      0xD0, 0xF2,              // C029 BNE bit
      0xAD, 0x00, 0x80,        // C02B LDA 8000 (the bank's marker)
      0x8D, 0x02, 0x40,        // C02E STA 4002
      0xA2, 0x3F, 0x8E, 0x06, 0x20,  // C031 LDX #3F; STX 2006
      0xA2, 0x00, 0x8E, 0x06, 0x20,  // C036 LDX #0; STX 2006
      0x8D, 0x07, 0x20,        // C03B STA 2007 (backdrop)
      0xC8,                    // C03E INY
      0xC0, 0x07,              // C03F CPY #7
      0xD0, 0xD7,              // C041 BNE bank
      0x4C, 0x18, 0xC0,        // C043 JMP outer
      0xA9, 0x04, 0x85, 0x01,  // C046 delay: LDA #4; STA 01
      0xC6, 0x02,              // C04A DEC 02
      0xD0, 0xFC,              // C04C BNE C04A
      0xC6, 0x01,              // C04E DEC 01
      0xD0, 0xF8,              // C050 BNE C04A
      0x60,                    // C052 RTS
  };
  std::vector<uint8_t> prg = MakeProgram(code, 0xEA, 131072);
  for (size_t bank = 0; bank < 7; ++bank) prg[bank * 16384] = static_cast<uint8_t>(0x20 + 0x10 * bank);
  return MakeINES(prg, {}, 0x10);  // mapper 1
}
