/*
 * Drives the video chip alone inside TVdpMachine, a small machine holding 16 KiB of video memory,
 * the chip and a surface for it to draw into, and counting the chip's interrupt calls. Control
 * bytes go in pairs: a value or low address byte, then a second byte whose top bits choose a
 * register write (80h-BFh), a write address (40h-7Fh), a read address (00h-3Fh) or nothing
 * (C0h-FFh). The helpers poke memory with 14-bit wrap and read pixels from the picture's top-left
 * past the margins; the tests cover the ports, the status, sprites, the modes and state saving.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "chips/memory/memory.h"
#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/coleco/vdp.h"
#include "output/em_surface.h"

namespace {

class TVdpMachine : public TMachine {
 public:
  TVdpMachine() {
    // Memory is sized before the chip is created on it.
    Memory = CreateDevice<TMemory>("VideoMemory");
    Memory->SetSize(TVDP::MemorySize);
    Chip = CreateDevice<TVDP>("TMS9928A", *Memory);
    // The chip signals through OnInterrupt; the tests count calls instead of running a processor.
    Chip->OnInterrupt.Bind<&TVdpMachine::Interrupt>(this);
    AfterConstruction();
    Surface.SetSize(TVDP::SurfaceWidth, TVDP::SurfaceHeight, 8);
  }
  const char* ClassName() const override { return "TVdpMachine"; }
  void Interrupt() { ++Interrupts; }

  void Control(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Chip->WriteControl(b);
  }
  // The register number goes in the second byte with bit 7 set; R1 0E2h is sent as E2h, 81h.
  void SetRegister(int r, uint8_t value) { Control({value, uint8_t(0x80 | r)}); }
  void Poke(int address, std::initializer_list<uint8_t> bytes) {
    // Addresses wrap at 3FFFh, so pokes past the top of video memory land from 0000h.
    for (uint8_t b : bytes) Memory->SetByte(address++ & 0x3FFF, b);
  }
  void Fill(int address, int count, uint8_t value) {
    for (int i = 0; i < count; ++i) Memory->SetByte((address + i) & 0x3FFF, value);
  }
  // A picture pixel (0..255, 0..191); margins at negative or large values.
  uint8_t Pixel(int x, int y) { return Surface.ScanLine(TVDP::MarginY + y)[TVDP::MarginX + x]; }
  void Draw() { Chip->Draw(Surface); }

  // Graphics 1 with names at 1800h, patterns at 0000h, colours at 2000h,
  // sprite attributes at 3F00h and sprite patterns at 3800h (pattern 0
  // solid, pattern 1 its left column only), backdrop 4; all names 0 with a
  // blank pattern and colour 0, so the background is the backdrop.
  void SpriteScreen(uint8_t r1 = 0x40) {
    SetRegister(0, 0x00);
    SetRegister(1, r1);
    SetRegister(2, 0x06);
    SetRegister(3, 0x80);
    SetRegister(4, 0x00);
    SetRegister(5, 0x7E);
    SetRegister(6, 0x07);
    SetRegister(7, 0x04);
    Fill(0x3800, 8, 0xFF);
    // Pattern 1 has only bit 7 set in each row: its left column.
    Fill(0x3808, 8, 0x80);
    // Y 208 in the first attribute entry ends the sprite list, so no sprite shows until a test
    // writes entries.
    Poke(0x3F00, {208});
  }
  void Sprite(int number, uint8_t y, uint8_t x, uint8_t name, uint8_t color) {
    // Attribute order: Y, X, name, colour; bit 7 of the colour byte selects the early clock (89h
    // is colour 9, shifted 32 pixels left).
    Poke(0x3F00 + number * 4, {y, x, name, color});
  }

  TMemory* Memory;
  TVDP* Chip;
  TEmSurface Surface;
  int Interrupts = 0;
};

}  // namespace

TEST(VDP, ControlPortSequences) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    uint16_t Address;
    uint8_t ReadAhead;
    int Register, RegisterValue;  // -1: no register written
  } cases[] = {
      {"write address from 00h, 47h", {0x00, 0x47}, 0x0700, 0x00, -1, 0},
      {"write address keeps the low byte", {0xCD, 0x7B}, 0x3BCD, 0x00, -1, 0},
      {"read address fetches ahead", {0x34, 0x12}, 0x1235, 0x5A, -1, 0},
      {"read address at the top wraps", {0xFF, 0x3F}, 0x0000, 0xA5, -1, 0},
      {"register 1", {0xE2, 0x81}, 0x0000, 0x00, 1, 0xE2},
      {"register number from the low bits", {0x07, 0x8F}, 0x0000, 0x00, 7, 0x07},
      {"C0h-FFh second bytes do nothing", {0x55, 0xC1}, 0x0000, 0x00, -1, 0},
      {"a lone first byte waits", {0x12}, 0x0000, 0x00, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVdpMachine m;
    // 1234h and 3FFFh hold known bytes so the read-address cases can show what was fetched ahead.
    m.Poke(0x1234, {0x5A});
    m.Poke(0x3FFF, {0xA5});
    for (uint8_t b : c.Bytes) m.Chip->WriteControl(b);
    // A read address fetches its byte and moves on: 1234h reads 5Ah and leaves 1235h; 3FFFh reads
    // A5h and wraps to 0000h. The write address CDh, 7Bh keeps the low byte: 3BCDh.
    EXPECT_EQ(m.Chip->Address(), c.Address);
    EXPECT_EQ(m.Chip->ReadAhead(), c.ReadAhead);
    // An odd count leaves the chip waiting for a second byte.
    EXPECT_EQ(m.Chip->FirstByte(), c.Bytes.size() % 2 == 0);
    // The register number comes from the low bits: 8Fh writes register 7; only the case's register
    // may hold a value.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(m.Chip->Register(r), r == c.Register ? c.RegisterValue : 0) << r;
  }
}

TEST(VDP, DataPortRunsThroughMemoryWithTheReadAhead) {
  TVdpMachine m;
  m.Control({0xFF, 0x7F});  // write at 3FFFh
  m.Chip->WriteData(0x11);
  m.Chip->WriteData(0x22);
  EXPECT_EQ(m.Memory->GetByte(0x3FFF), 0x11);
  // The data address steps past 3FFFh to 0000h.
  EXPECT_EQ(m.Memory->GetByte(0x0000), 0x22) << "the address wraps at 16 KiB";
  EXPECT_EQ(m.Chip->ReadAhead(), 0x22) << "a write leaves its byte in the read-ahead";
  m.Control({0xFF, 0x3F});  // read from 3FFFh
  EXPECT_EQ(m.Chip->ReadData(), 0x11);
  // Setting the read address fetches 11h ahead; each read returns it and fetches the next byte.
  EXPECT_EQ(m.Chip->ReadData(), 0x22);
  m.Chip->WriteControl(0x99);
  m.Chip->ReadData();
  // 99h alone is a first byte; the data read that follows resets the pairing.
  EXPECT_TRUE(m.Chip->FirstByte()) << "a data access ends a half-written address";
}

TEST(VDP, StatusReadClearsTheFlagsAndTheFirstByteState) {
  TVdpMachine m;
  m.SetRegister(1, 0x20);
  // R1 20h enables the interrupt, so raising the flag reports an interrupt.
  EXPECT_TRUE(m.Chip->RaiseFrameFlag());
  m.Chip->WriteControl(0x47);  // a first byte
  ASSERT_FALSE(m.Chip->FirstByte());
  EXPECT_EQ(m.Chip->ReadStatus() & 0x80, 0x80);
  // A status read also resets a half-written control pair.
  EXPECT_TRUE(m.Chip->FirstByte());
  EXPECT_EQ(m.Chip->ReadStatus(), 0x00) << "the frame flag is cleared by the read";
  m.Control({0x00, 0x47});
  // The pair after the status read sets 0700h, so the lone 47h before it was dropped.
  EXPECT_EQ(m.Chip->Address(), 0x0700) << "the next control byte was a first byte again";
}

TEST(VDP, FrameFlagInterruptsOnlyWhenItRisesWithInterruptsOn) {
  TVdpMachine m;
  EXPECT_FALSE(m.Chip->RaiseFrameFlag()) << "interrupts off";
  EXPECT_EQ(m.Chip->Status(), 0x80);
  m.SetRegister(1, 0x20);
  // The flag was left up before R1 bit 5 was set, so enabling interrupts at once.
  EXPECT_EQ(m.Interrupts, 1) << "enabling with the flag up interrupts at once";
  m.SetRegister(1, 0x20);
  EXPECT_EQ(m.Interrupts, 1) << "writing the same enabled value again";
  // RaiseFrameFlag reports an interrupt only when the flag goes from down to up.
  EXPECT_FALSE(m.Chip->RaiseFrameFlag()) << "the flag was still up";
  m.Chip->ReadStatus();
  // After the status read clears it, the flag can rise again and interrupt.
  EXPECT_TRUE(m.Chip->RaiseFrameFlag());
  m.Chip->ReadStatus();
  m.SetRegister(1, 0x00);
  m.SetRegister(1, 0x20);
  // Re-enabling with the flag down gives no interrupt, so the count stays 1.
  EXPECT_EQ(m.Interrupts, 1) << "enabling while the flag is down";
  m.Chip->RaiseFrameFlag();
  m.SetRegister(2, 0x20);
  // Only bit 5 of R1 enables the interrupt; the same bit in R2 does nothing.
  EXPECT_EQ(m.Interrupts, 1) << "bit 5 of another register";
}

TEST(VDP, SpritesStartOnTheLineAfterTheirY) {
  struct Case {
    uint8_t Y;
    int FirstLine, LastLine;  // lines of the picture showing the sprite
  } cases[] = {{0xFF, 0, 7}, {0x00, 1, 8}, {0xF8, 0, 0}, {0xF0, -1, -1}, {0xBE, 191, 191}, {0xBF, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Y));
    TVdpMachine m;
    m.SpriteScreen();
    m.Sprite(0, c.Y, 100, 0, 15);
    // Y 208 in entry 1 ends the list after sprite 0.
    m.Poke(0x3F04, {208});
    m.Draw();
    for (int y = 0; y < 192; ++y) {
      const bool inside = y >= c.FirstLine && y <= c.LastLine;
      ASSERT_EQ(m.Pixel(100, y), inside ? 15 : 4) << "line " << y;
      ASSERT_EQ(m.Pixel(107, y), inside ? 15 : 4) << "line " << y;
      // X 100 covers columns 100-107, so 108 is always backdrop.
      ASSERT_EQ(m.Pixel(108, y), 4) << "line " << y;
    }
  }
}

TEST(VDP, SpriteSizesClockBitAndTerminator) {
  struct Case {
    const char* Name;
    uint8_t R1;
    uint8_t X, Color;
    int Left, Width, Height;
  } cases[] = {
      {"8 x 8", 0x40, 50, 9, 50, 8, 8},
      {"magnified", 0x41, 50, 9, 50, 16, 16},
      {"16 x 16", 0x42, 50, 9, 50, 16, 16},
      {"16 x 16 magnified", 0x43, 50, 9, 50, 32, 32},
      {"early clock", 0x40, 40, 0x89, 8, 8, 8},
      {"early clock past the left edge", 0x40, 4, 0x89, -28, 8, 8},
      {"at the right edge", 0x40, 252, 9, 252, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVdpMachine m;
    m.SpriteScreen(c.R1);
    // Pattern names 0-3 all solid, so a 16 x 16 sprite is solid whatever name it uses.
    m.Fill(0x3800, 32, 0xFF);  // names 0-3 solid: a whole 16 x 16 sprite
    m.Sprite(0, 19, c.X, 1, c.Color);  // name 1 becomes 0 for 16 x 16 sprites
    m.Sprite(1, 208, 0, 0, 15);
    m.Sprite(2, 100, 100, 0, 15);  // after the terminator: never shown
    m.Draw();
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        // R1 bit 0 doubles the size and bit 1 picks 16 x 16; early clock moves X 40 to 8 and X 4
        // to -28, and only in-picture columns are checked.
        const bool inside = x >= c.Left && x < c.Left + c.Width && y >= 20 && y < 20 + c.Height;
        ASSERT_EQ(m.Pixel(x, y), inside ? 9 : 4) << x << "," << y;
      }
    // With no fifth sprite, the status's low bits name the entry that ended the list, entry 1.
    EXPECT_EQ(m.Chip->Status(), 1) << "no fifth sprite: the number of the entry that ended the list";
  }
}

TEST(VDP, FourSpritesPerLineAndTheFifthSpriteFlag) {
  TVdpMachine m;
  m.SpriteScreen();
  for (int i = 0; i < 6; ++i) m.Sprite(i, 99, uint8_t(20 + i * 30), 0, uint8_t(2 + i));
  m.Sprite(6, 208, 0, 0, 0);
  m.Draw();
  // Only the first four per line are drawn.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Pixel(20 + i * 30, 100), i < 4 ? 2 + i : 4) << "sprite " << i;
  EXPECT_EQ(m.Chip->Status(), 0x40 | 4) << "fifth-sprite flag and the number of the fifth";
  // A later line with five more keeps the first number until the status is read.
  m.Sprite(4, 150, 20, 0, 7);
  m.Draw();
  // While the flag is up, the status keeps the number 4 from the first draw.
  EXPECT_EQ(m.Chip->Status(), 0x40 | 4);
  EXPECT_EQ(m.Chip->ReadStatus(), 0x40 | 4);
  EXPECT_EQ(m.Chip->Status(), 4) << "the read clears the flag, the number stays";
}

TEST(VDP, CoincidenceOfSetSpritePixels) {
  struct Case {
    const char* Name;
    uint8_t X0, Name0, Color0, X1, Name1, Color1;
    bool Coincide;
    int Shown;  // colour at (105, 52), inside both boxes when X0 = 100
  } cases[] = {
      {"overlapping: the first in front", 100, 0, 6, 104, 0, 8, true, 6},
      {"touching", 100, 0, 6, 108, 0, 8, false, 6},
      {"set pixels apart in overlapping boxes", 100, 1, 6, 104, 1, 8, false, 4},
      {"a transparent sprite in front still coincides", 100, 0, 0, 104, 0, 8, true, 8},
      {"overlap left of the picture only", 4, 0, 0x86, 8, 0, 0x88, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVdpMachine m;
    m.SpriteScreen();
    m.Sprite(0, 49, c.X0, c.Name0, c.Color0);
    m.Sprite(1, 49, c.X1, c.Name1, c.Color1);
    m.Sprite(2, 208, 0, 0, 0);
    m.Draw();
    EXPECT_EQ((m.Chip->Status() & 0x20) != 0, c.Coincide);
    EXPECT_EQ(m.Pixel(105, 52), c.Shown);
  }
}

TEST(VDP, ModesDrawTheirTables) {
  // Graphics 1: name 41h at cell (2, 3), its pattern at 0208h, colours per
  // eight names at 2008h: ink 10, paper 0 (the backdrop 4).
  TVdpMachine g1;
  g1.SpriteScreen();
  // Cell column 2, row 3: name address 1800h + 3 * 32 + 2.
  g1.Poke(0x1800 + 3 * 32 + 2, {0x41});
  // Name 41h's pattern starts at 41h * 8 = 0208h: its first row F0h, its second 0Fh.
  g1.Poke(0x0208, {0xF0, 0x0F});
  // Names 40h-47h share the colour byte at 2000h + 41h / 8 = 2008h: ink A (10), paper 0, which
  // shows the backdrop.
  g1.Poke(0x2008, {0xA0});
  g1.Draw();
  // The cell's top-left pixel is (2 * 8, 3 * 8) = (16, 24).
  EXPECT_EQ(g1.Pixel(16, 24), 10);
  EXPECT_EQ(g1.Pixel(20, 24), 4);
  EXPECT_EQ(g1.Pixel(20, 25), 10);
  EXPECT_EQ(g1.Pixel(-1, 24), 4) << "margin in the backdrop";
  EXPECT_EQ(g1.Surface.ScanLine(0)[0], 4);
  EXPECT_EQ(g1.Chip->TextColumns(), 32);
  EXPECT_EQ(g1.Chip->CellPattern(3, 2)[0], 0xF0);
  // The third pattern row was never set, so it reads 0.
  EXPECT_EQ(g1.Chip->CellPattern(3, 2)[2], 0x00);

  // Graphics 2: the same name in each third takes that third's pattern and
  // colour bytes (patterns from 2000h, colours from 0000h here).
  TVdpMachine g2;
  g2.SpriteScreen();
  g2.SetRegister(0, 0x02);
  // With R3 7Fh and R4 07h every offset bit is set, so each third's tables follow at 2048-byte
  // steps.
  g2.SetRegister(3, 0x7F);  // colours at 0000h, all offsets
  g2.SetRegister(4, 0x07);  // patterns at 2000h, all offsets
  for (int third = 0; third < 3; ++third) {
    g2.Poke(0x1800 + third * 256, {0x05});
    // Third t sets only pixel column t of name 5's first row (80h >> t).
    g2.Poke(0x2000 + third * 2048 + 5 * 8, {uint8_t(0x80 >> third)});
    // Colour 20h, 30h, 40h: ink 2, 3 and 4 on a paper of 0.
    g2.Poke(0x0000 + third * 2048 + 5 * 8, {uint8_t(0x20 + third * 0x10)});
  }
  g2.Draw();
  for (int third = 0; third < 3; ++third) {
    // Each third's name sits at row third * 8, so its pixel row is third * 64.
    EXPECT_EQ(g2.Pixel(third, third * 64), 2 + third) << third;
    EXPECT_EQ(g2.Pixel(third + 1, third * 64), 4) << third;
  }

  // Text: forty six-pixel characters from x = 8 in the colours of R7.
  TVdpMachine text;
  text.SetRegister(1, 0x50);
  text.SetRegister(2, 0x00);
  text.SetRegister(4, 0x01);  // patterns at 0800h
  text.SetRegister(7, 0xF4);
  // Name 2 at column 39 of row 0; its pattern row FFh.
  text.Poke(0x0000 + 39, {0x02});
  text.Poke(0x0800 + 2 * 8, {0xFF});
  text.Draw();
  EXPECT_EQ(text.Pixel(7, 0), 4);
  // Column 39 starts at 8 + 39 * 6 = 242 and is six pixels wide, up to 247, all in ink 15.
  EXPECT_EQ(text.Pixel(8 + 39 * 6, 0), 15);
  EXPECT_EQ(text.Pixel(8 + 39 * 6 + 5, 0), 15);
  // 8 + 40 * 6 = 248 lies past the forty columns, in the backdrop.
  EXPECT_EQ(text.Pixel(8 + 40 * 6, 0), 4);
  EXPECT_EQ(text.Chip->TextColumns(), 40);
  // FFh keeps only its six leftmost bits in a text cell: FCh.
  EXPECT_EQ(text.Chip->CellPattern(0, 39)[0], 0xFC) << "six pixels of a text cell";

  // Multicolour: a name's two bytes per cell row give 4 x 4 blocks.
  TVdpMachine multi;
  multi.SpriteScreen(0x48);
  // Name 3 at row 1, column 1.
  multi.Poke(0x1800 + 32 + 1, {0x03});  // cell row 1: the byte pair at +2
  // For cell row 1 the byte pair sits 2 bytes into the name's pattern; each nibble colours one 4 x
  // 4 block.
  multi.Poke(0x0000 + 3 * 8 + 2, {0x9C, 0x5D});
  multi.Draw();
  // Cell (1, 1) starts at pixel (8, 8): 9Ch gives 9 to the top-left block and C (12) to the
  // top-right.
  EXPECT_EQ(multi.Pixel(8, 8), 9);
  EXPECT_EQ(multi.Pixel(12, 11), 12);
  EXPECT_EQ(multi.Pixel(8, 12), 5);
  // 5Dh gives 5 to the lower-left block and D (13) to the lower-right.
  EXPECT_EQ(multi.Pixel(15, 15), 13);
  EXPECT_EQ(multi.Chip->TextColumns(), 0);

  // The undefined modes: stripes where text characters would be.
  TVdpMachine stripes;
  stripes.SetRegister(0, 0x02);
  // R0 02h with R1 58h selects mode 7, the undefined mode with both mode bits of R1 set.
  stripes.SetRegister(1, 0x58);
  stripes.SetRegister(7, 0x94);
  stripes.Draw();
  EXPECT_EQ(stripes.Chip->Mode(), 7);
  for (int x : {0, 7, 12, 13, 8 + 39 * 6 + 4, 255}) EXPECT_EQ(stripes.Pixel(x, 100), 4) << x;
  // Each six-pixel text cell shows four ink pixels then two backdrop pixels: 8-11 ink 9, 12-13
  // backdrop 4, in R7's colours 94h.
  for (int x : {8, 11, 14, 8 + 39 * 6 + 3}) EXPECT_EQ(stripes.Pixel(x, 100), 9) << x;

  // Blanked: only the backdrop, and no sprite status.
  TVdpMachine blank;
  // R1 00h: the display is off.
  blank.SpriteScreen(0x00);
  blank.Sprite(0, 10, 10, 0, 15);
  blank.Sprite(1, 10, 12, 0, 15);
  blank.Draw();
  EXPECT_EQ(blank.Pixel(12, 12), 4);
  // Overlapping sprites on a blanked screen set no coincidence or other status bits.
  EXPECT_EQ(blank.Chip->Status(), 0);
  EXPECT_EQ(blank.Chip->TextColumns(), 0);
}

TEST(VDP, SpritesInEveryModeButTextAndTheUndefinedOnes) {
  struct Case {
    uint8_t R0, R1;
    int Mode;
    bool Sprites;
  } cases[] = {
      {0x00, 0x40, 0, true},  {0x00, 0x48, 1, true},  {0x00, 0x50, 2, false}, {0x00, 0x58, 3, false},
      {0x02, 0x40, 4, true},  {0x02, 0x48, 5, true},  {0x02, 0x50, 6, false}, {0x02, 0x58, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    TVdpMachine m;
    m.SpriteScreen();
    m.SetRegister(0, c.R0);
    m.SetRegister(1, c.R1);
    m.SetRegister(7, 0x00);  // ink 0 and a black backdrop: only the sprite has colour 15
    m.Sprite(0, 99, 100, 0, 15);
    m.Sprite(1, 99, 104, 0, 15);  // overlapping: they coincide
    m.Draw();
    // Mode number: 4 for R0 bit 1, plus 1 for R1 bit 3 (08h) and 2 for R1 bit 4 (10h); 58h gives
    // 3.
    ASSERT_EQ(m.Chip->Mode(), c.Mode);
    EXPECT_EQ(m.Pixel(100, 100) == 15, c.Sprites);
    // Sprites, and their coincidence, appear only in modes 0, 1, 4 and 5, where the R1 10h bit is
    // clear.
    EXPECT_EQ((m.Chip->Status() & TVDP::CoincidenceFlag) != 0, c.Sprites);
  }
}

TEST(VDP, StateRoundTripAndDamagedValues) {
  TVdpMachine m;
  // 12h, 34h sets a read address; 56h, 81h writes R1; the lone 9Ah leaves a first byte pending,
  // which the copy must restore.
  m.Control({0x12, 0x34, 0x56, 0x81, 0x9A});
  m.Chip->RaiseFrameFlag();
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    m.SaveState(writer);
  }
  TVdpMachine copy;
  // Back to the start, so the reader sees what the writer produced.
  stream.Seek(0);
  {
    TQrGroupTextReader reader(&stream);
    copy.LoadState(reader);
  }
  EXPECT_EQ(copy.Chip->Address(), m.Chip->Address());
  EXPECT_EQ(copy.Chip->ReadAhead(), m.Chip->ReadAhead());
  EXPECT_EQ(copy.Chip->Register(1), 0x56);
  EXPECT_EQ(copy.Chip->Status(), 0x80);
  EXPECT_FALSE(copy.Chip->FirstByte());

  const std::string damaged =
      "group Machine\r\n  group TMS9928A\r\n    Address = 65535\r\n  end\r\nend\r\n";
  TMemoryStream bad(std::vector<uint8_t>(damaged.begin(), damaged.end()));
  TQrGroupTextReader reader(&bad);
  copy.LoadState(reader);
  // An address of 65535 read from a document is limited to 3FFFh, the top of video memory.
  EXPECT_EQ(copy.Chip->Address(), 0x3FFF);
  copy.Chip->WriteData(1);  // within the video memory
  // The write lands at 3FFFh and the address wraps to 0.
  EXPECT_EQ(copy.Chip->Address(), 0);
}
