#pragma once
// A small cartridge of our own for the ColecoVision tests and benchmark.
// Its header (AAh 55h) asks the BIOS for its title screen; then the program
// clears the screen, starts a 440 Hz tone on the sound chip, enables the
// frame interrupt and, once per frame, reads controller 1 in keypad mode
// through port FCh and shows the keypad code as a hexadecimal digit in the
// top left cell ("F" while no key is held).
#include <cstdint>
#include <string>
#include <vector>

namespace coleco_cartridge {

// The two title lines and the year, as the BIOS title screen reads them.
inline const char* const Title = "VARNIX PRESENTS/KEYPAD TEST/2026";
constexpr uint16_t TonePeriod = 254;

inline std::vector<uint8_t> Build() {
  std::vector<uint8_t> c(0x100, 0x00);
  auto at = [&](uint16_t address) { return static_cast<size_t>(address - 0x8000); };
  auto put = [&](uint16_t address, std::initializer_list<uint8_t> bytes) {
    size_t i = at(address);
    for (uint8_t b : bytes) c[i++] = b;
  };
  constexpr uint16_t Start = 0x8060, Nmi = 0x80C0;
  put(0x8000, {0xAA, 0x55});              // show the BIOS title screen
  put(0x8002, {0x00, 0x70, 0x00, 0x70,    // sprite tables, work buffer and
               0x00, 0x70, 0x00, 0x70});  // controller map: unused RAM
  put(0x800A, {Start & 0xFF, Start >> 8});
  for (uint16_t vector = 0x800C; vector < 0x8021; vector += 3) put(vector, {0xED, 0x4D, 0x00});  // RETI
  put(0x8021, {0xC3, Nmi & 0xFF, Nmi >> 8});  // JP Nmi
  const std::string title = Title;
  for (size_t i = 0; i < title.size(); ++i) c[at(0x8024) + i] = static_cast<uint8_t>(title[i]);

  put(Start, {
      0x31, 0x00, 0x74,        // LD SP,7400h
      0x3E, 0x8E, 0xD3, 0xFF,  // tone 1 period: low four bits Eh,
      0x3E, 0x0F, 0xD3, 0xFF,  // high six bits 0Fh: 254
      0x3E, 0x90, 0xD3, 0xFF,  // tone 1 volume 0 (loudest)
      0x3E, 0xBF, 0xD3, 0xFF,  // tones 2 and 3 and the noise silent
      0x3E, 0xDF, 0xD3, 0xFF,
      0x3E, 0xFF, 0xD3, 0xFF,
      0x3E, 0x00, 0xD3, 0xBF,  // video write address 1800h: the name table
      0x3E, 0x58, 0xD3, 0xBF,
      0x01, 0x00, 0x03,        // LD BC,0300h
      0x3E, 0x20,              // clear: LD A,' '
      0xD3, 0xBE,              // OUT (BEh),A
      0x0B,                    // DEC BC
      0x78, 0xB1,              // LD A,B / OR C
      0x20, 0xF7,              // JR NZ,clear
      0x3E, 0xE0, 0xD3, 0xBF,  // R1 = E0h: display and frame interrupt on
      0x3E, 0x81, 0xD3, 0xBF,
      // loop:
      0x76,                    // HALT until the frame interrupt
      0xD3, 0x80,              // OUT (80h),A: keypad mode
      0xDB, 0xFC,              // IN A,(FCh): controller 1
      0xE6, 0x0F,              // AND 0Fh
      0xFE, 0x0A,              // CP 10
      0x38, 0x02,              // JR C,digit
      0xC6, 0x07,              // ADD A,'A'-'0'-10
      0xC6, 0x30,              // digit: ADD A,'0'
      0x47,                    // LD B,A
      0x3E, 0x00, 0xD3, 0xBF,  // write address 1800h
      0x3E, 0x58, 0xD3, 0xBF,
      0x78, 0xD3, 0xBE,        // the digit into the top left cell
      0x18, 0xE3,              // JR loop
  });
  put(Nmi, {
      0xF5,                    // PUSH AF
      0xDB, 0xBF,              // IN A,(BFh): acknowledge the frame flag
      0xF1,                    // POP AF
      0xED, 0x45,              // RETN
  });
  return c;
}

}  // namespace coleco_cartridge
