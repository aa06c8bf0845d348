// The picture processor: registers, mirroring, palette, scroll steps, whole
// lines with sprites in front of and behind the background, and the frame
// timing of the vertical blank.
#include <gtest/gtest.h>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_registry.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_cartridge_image.h"
#include "machines/nes/nes_ppu.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {

// A console with pattern RAM and a program that spins at C000h; NMI
// increments 0010h.
std::unique_ptr<TNES> MakeConsole(int mirror = MirrorHorizontal) {
  std::unique_ptr<TMachine> machine = CreateMachine(*FindMachineClass("TNES"));
  std::unique_ptr<TNES> nes(static_cast<TNES*>(machine.release()));
  TNESCartridgeImage image;
  image.PRG = MakeProgram({0x4C, 0x00, 0xC0,              // C000: JMP C000
                           0xE6, 0x10, 0x40});            // C003: INC 10h; RTI
  image.PRG[0x3FFA] = 0x03;                               // NMI vector C003h
  image.MirrorMode = mirror;
  image.Insert(*nes);
  return nes;
}

void WriteAddress(TNES_PPU& ppu, uint16_t address) {
  ppu.WriteRegister(6, uint8_t(address >> 8));
  ppu.WriteRegister(6, uint8_t(address));
}

void Poke(TNES_PPU& ppu, uint16_t address, uint8_t value) {
  WriteAddress(ppu, address);
  ppu.WriteRegister(7, value);
}

uint8_t Peek(TNES_PPU& ppu, uint16_t address) {
  WriteAddress(ppu, address);
  ppu.ReadRegister(7);
  return ppu.ReadRegister(7);
}

// Tile 1: a solid block of colour 1; tile 2: colour 3 in the left half only.
void MakeTiles(TNES& nes) {
  for (int row = 0; row < 8; ++row) {
    nes.Cartridge()->PpuWrite(uint16_t(0x10 + row), 0xFF);
    nes.Cartridge()->PpuWrite(uint16_t(0x20 + row), 0xF0);
    nes.Cartridge()->PpuWrite(uint16_t(0x28 + row), 0xF0);
  }
}

}  // namespace

TEST(NESPPU, StatusReadGivesFlagsAndLatchAndClearsBlankAndToggle) {
  auto nes = MakeConsole();
  TNES_PPU& ppu = *nes->PPU();
  ppu.PPU2 = 0xE0;
  ppu.WriteRegister(5, 0x3B);  // latch 3Bh, toggle set
  ASSERT_TRUE(ppu.VToggle);
  EXPECT_EQ(ppu.ReadRegister(2), 0xFB);
  EXPECT_EQ(ppu.PPU2, 0x60) << "vertical blank cleared";
  EXPECT_FALSE(ppu.VToggle);
  EXPECT_EQ(ppu.ReadRegister(2) & 0xE0, 0x60);
}

TEST(NESPPU, ScrollAndAddressWritesFillTheTemporaryAddress) {
  auto nes = MakeConsole();
  TNES_PPU& ppu = *nes->PPU();
  ppu.WriteRegister(0, 0x02);           // name table 2
  ppu.WriteRegister(5, 0x7D);           // coarse X 15, fine X 5
  ppu.WriteRegister(5, 0x5E);           // coarse Y 11, fine Y 6
  EXPECT_EQ(ppu.TempAddress, 0x6000 | 0x0800 | (11 << 5) | 15);
  EXPECT_EQ(ppu.ScrollX, 5);
  ppu.WriteRegister(6, 0x3D);
  ppu.WriteRegister(6, 0xF0);
  EXPECT_EQ(ppu.TempAddress, 0x3DF0);
  EXPECT_EQ(ppu.VAddress, 0x3DF0);
  // Increments of 1 and, with control bit 2, of 32.
  ppu.WriteRegister(7, 0x00);
  EXPECT_EQ(ppu.VAddress, 0x3DF1);
  ppu.WriteRegister(0, 0x04);
  ppu.WriteRegister(7, 0x00);
  EXPECT_EQ(ppu.VAddress, 0x3E11);
}

TEST(NESPPU, NameTablesFollowTheCartridgeMirroringAttributesIncluded) {
  struct TCase {
    int mirror;
    uint16_t write, read;
    bool same;
  } cases[] = {
      {MirrorVertical, 0x2005, 0x2805, true},   {MirrorVertical, 0x23C5, 0x2BC5, true},
      {MirrorVertical, 0x2005, 0x2405, false},  {MirrorHorizontal, 0x2005, 0x2405, true},
      {MirrorHorizontal, 0x27C5, 0x23C5, true}, {MirrorHorizontal, 0x2005, 0x2805, false},
      {MirrorSingleLower, 0x2C11, 0x2011, true}, {MirrorSingleUpper, 0x2011, 0x2C11, true},
      {MirrorFourScreens, 0x2005, 0x2C05, false}, {MirrorVertical, 0x3005, 0x2005, true},
  };
  for (const TCase& c : cases) {
    auto nes = MakeConsole(c.mirror);
    TNES_PPU& ppu = *nes->PPU();
    Poke(ppu, c.write, 0xA7);
    EXPECT_EQ(Peek(ppu, c.read) == 0xA7, c.same) << std::hex << c.write << " -> " << c.read << " mode " << c.mirror;
  }
  // Mapper 1 switches the mirroring at run time; the picture processor follows.
  auto nes = MakeConsole(MirrorVertical);
  Poke(*nes->PPU(), 0x2005, 0x42);
  nes->Cartridge()->SetMirroring(MirrorHorizontal);
  EXPECT_EQ(Peek(*nes->PPU(), 0x2405), 0x42);
}

TEST(NESPPU, PaletteWritesAndBufferedReads) {
  auto nes = MakeConsole();
  TNES_PPU& ppu = *nes->PPU();
  Poke(ppu, 0x3F10, 0x4F);
  for (uint16_t entry = 0x3F00; entry < 0x3F20; entry += 4)
    EXPECT_EQ(ppu.ReadVideo(entry), 0x0F) << "colour 0 of every group, masked to 6 bits: " << std::hex << entry;
  Poke(ppu, 0x3F25, 0x16);
  EXPECT_EQ(ppu.ReadVideo(0x3F05), 0x16);
  EXPECT_EQ(ppu.ReadVideo(0x3F25), 0x16);
  Poke(ppu, 0x3F04, 0x21);
  EXPECT_EQ(ppu.ReadVideo(0x3F04), 0x21);
  EXPECT_EQ(ppu.ReadVideo(0x3F00), 0x0F) << "a write to 3F04h lands only there";
  EXPECT_EQ(ppu.ReadVideo(0x3F24), 0x00);
  // Reads through register 7 come one behind, palette included.
  WriteAddress(ppu, 0x3F05);
  EXPECT_NE(ppu.ReadRegister(7), 0x16);
  EXPECT_EQ(ppu.ReadRegister(7), 0x16);
}

TEST(NESPPU, ScrollSteps) {
  auto nes = MakeConsole();
  TNES_PPU& ppu = *nes->PPU();
  struct TCase {
    const char* name;
    uint16_t before, after;
    bool vertical;
  } cases[] = {
      {"coarse X", 0x0005, 0x0006, false},
      {"coarse X wraps into the next table", 0x001F, 0x0400, false},
      {"fine Y", 0x1000, 0x2000, true},
      {"fine Y carries into coarse Y", 0x7000 | (4 << 5), 5 << 5, true},
      {"row 29 wraps into the table below", 0x7000 | (29 << 5), 0x0800, true},
      {"rows 30 and 31 wrap in their table", 0x7000 | (31 << 5), 0x0000, true},
  };
  for (const TCase& c : cases) {
    ppu.VAddress = c.before;
    if (c.vertical)
      ppu.VerticalStep();
    else
      ppu.CoarseXStep();
    EXPECT_EQ(ppu.VAddress, c.after) << c.name;
  }
  // A line's 33 steps at once land where 33 single steps do, from anywhere.
  for (uint32_t v = 0; v < 0x8000; ++v) {
    ppu.VAddress = uint16_t(v);
    for (int i = 0; i < 33; ++i) ppu.CoarseXStep();
    const uint16_t stepped = ppu.VAddress;
    ppu.VAddress = uint16_t(v);
    ppu.LineOfCoarseXSteps();
    ASSERT_EQ(ppu.VAddress, stepped) << v;
  }
  ppu.VAddress = 0x7FFF;
  ppu.TempAddress = 0x0C15;
  ppu.HorizontalCopy();
  EXPECT_EQ(ppu.VAddress, 0x7FF5) << "coarse X and the horizontal table bit from t";
}

TEST(NESPPU, LinesWithBackgroundAndSprites) {
  auto nes = MakeConsole();
  MakeTiles(*nes);
  TNES_PPU& ppu = *nes->PPU();
  TEmSurface& surface = *nes->Display()->MainSurface();
  Poke(ppu, 0x3F00, 0x0F);  // backdrop
  Poke(ppu, 0x3F01, 0x11);  // background colour 1
  Poke(ppu, 0x3F03, 0x13);
  Poke(ppu, 0x3F11, 0x21);  // sprite palette 0 colour 1
  Poke(ppu, 0x3F15, 0x25);  // sprite palette 1 colour 1
  Poke(ppu, 0x2001, 0x01);  // solid block at columns 8-15 of the first tile row
  uint8_t* sprites = ppu.SPRRAM()->Data();
  auto sprite = [&](int n, int y, int tile, int attributes, int x) {
    sprites[n * 4] = uint8_t(y), sprites[n * 4 + 1] = uint8_t(tile), sprites[n * 4 + 2] = uint8_t(attributes),
                sprites[n * 4 + 3] = uint8_t(x);
  };
  for (int n = 0; n < 64; ++n) sprite(n, 0xF8, 0, 0, 0);
  ppu.TempAddress = 0;
  ppu.PPU1 = 0x1E;
  struct TCase {
    const char* name;
    int sprite_y, attributes, x;  // sprite_y: its Y byte; it shows from line Y + 1
    int hit;  // dot of the first overlap, or none
    uint8_t at10, at13, at20;
  } cases[] = {
      {"in front", 0, 0x00, 12, 12 + 1, 0x11, 0x21, 0x21},
      {"behind the background", 0, 0x20, 12, 12 + 1, 0x11, 0x11, 0x21},
      {"other palette", 0, 0x01, 12, 12 + 1, 0x11, 0x25, 0x25},
      {"no overlap: no hit", 0, 0x00, 100, TNES_PPU::NoHit, 0x11, 0x11, 0x0F},
      {"Y = EFh is on no visible line", 0xEF, 0x00, 12, TNES_PPU::NoHit, 0x11, 0x11, 0x0F},
  };
  for (const TCase& c : cases) {
    sprite(0, c.sprite_y, 1, c.attributes, c.x);
    const int y = c.sprite_y == 0xEF ? 239 : 4;
    ppu.VAddress = 0;
    int hit = TNES_PPU::NoHit;
    for (int line = 0; line <= y; ++line) {
      if (line == y) hit = ppu.RenderLine(surface, line, 0, 239);
      else ppu.RenderLine(surface, line, 0, 239);
      ppu.VerticalStep();
      ppu.HorizontalCopy();
    }
    EXPECT_EQ(hit, c.hit) << c.name;
    if (c.sprite_y == 0xEF) continue;
    EXPECT_EQ(surface.GetPixel(10, y), c.at10) << c.name;
    EXPECT_EQ(surface.GetPixel(13, y), c.at13) << c.name;
    EXPECT_EQ(surface.GetPixel(19, y), c.at20) << c.name;
  }
}

TEST(NESPPU, EightSpritesPerLineWithOverflowAndLowestNumberInFront) {
  auto nes = MakeConsole();
  MakeTiles(*nes);
  TNES_PPU& ppu = *nes->PPU();
  TEmSurface& surface = *nes->Display()->MainSurface();
  Poke(ppu, 0x3F11, 0x21);
  Poke(ppu, 0x3F15, 0x25);
  uint8_t* sprites = ppu.SPRRAM()->Data();
  for (int n = 0; n < 64; ++n) {
    sprites[n * 4] = n < 9 ? 9 : 0xF8;  // nine sprites on lines 10-17
    sprites[n * 4 + 1] = 1;
    sprites[n * 4 + 2] = n == 1 ? 1 : 0;
    sprites[n * 4 + 3] = uint8_t(n * 16 + (n == 1 ? 8 : 0));
  }
  sprites[1 * 4 + 3] = 4;  // sprite 1 overlaps sprite 0 on columns 4-7
  ppu.PPU1 = 0x14;         // sprites only, left column shown
  ppu.RenderLine(surface, 12, 0, 239);
  EXPECT_EQ(ppu.PPU2 & TNES_PPU::StatusOverflow, TNES_PPU::StatusOverflow);
  EXPECT_EQ(surface.GetPixel(5, 12), 0x21) << "sprite 0 wins over sprite 1";
  EXPECT_EQ(surface.GetPixel(9, 12), 0x25);
  EXPECT_EQ(surface.GetPixel(7 * 16 + 3, 12), 0x21) << "the eighth sprite is drawn";
  EXPECT_EQ(surface.GetPixel(8 * 16 + 3, 12), 0x00) << "the ninth is not";
  ppu.PPU1 = 0x10;  // left column masked
  ppu.RenderLine(surface, 12, 0, 239);
  EXPECT_EQ(surface.GetPixel(5, 12), 0x00);
  EXPECT_EQ(surface.GetPixel(9, 12), 0x25);
}

TEST(NESPPU, HiddenLineKeepsItsPixelsButStepsTheAddress) {
  auto nes = MakeConsole();
  TNES_PPU& ppu = *nes->PPU();
  TEmSurface& surface = *nes->Display()->MainSurface();
  surface.SetPixel(20, 3, 0x2A);
  ppu.PPU1 = 0x08;
  ppu.VAddress = 0x0000;
  EXPECT_EQ(ppu.RenderLine(surface, 3, 8, 231), TNES_PPU::NoHit);
  EXPECT_EQ(surface.GetPixel(20, 3), 0x2A);
  EXPECT_EQ(ppu.VAddress, 0x0400 | 1) << "33 coarse steps: into the next table, column 1";
}

TEST(NESPPU, VerticalBlankAndNMIInTheFrame) {
  for (bool nmi : {false, true}) {
    auto nes = MakeConsole();
    nes->PPU()->WriteRegister(0, nmi ? 0x80 : 0x00);
    nes->RunFrame(nes->FrameTacts());
    EXPECT_EQ(nes->PPU()->PPU2 & 0x80, 0x80) << "vertical blank flag set, NMI " << nmi;
    EXPECT_EQ(nes->ReadBus(0x0010), nmi ? 1 : 0);
    EXPECT_EQ(nes->ScanLine, 262);
  }
}

namespace {

// Records the processor's tact of its first write to 5000h in a frame and
// passes every write on to the console's bus.
struct TWriteClock {
  TNES* Nes = nullptr;
  int32_t Tact = -1;
  void Write(uint16_t address, uint8_t value) {
    if (address == 0x5000 && Tact < 0) Tact = Nes->Processor()->LocalTacts;
    Nes->WriteBus(address, value);
  }
};

}  // namespace

// The sprite-0 hit is raised when the processor has run to the dot of the
// first opaque sprite-0 pixel over an opaque background pixel, before or
// after the line's vertical step; a program polling the status sees it then.
TEST(NESPPU, SpriteZeroHitReachesTheProgramAtItsDot) {
  struct TCase {
    const char* name;
    int x;    // sprite 0's X on line 100
    int dot;  // its first pixel's dot, or 0 for no hit
  } cases[] = {
      {"early in the line", 40, 41},
      {"after the vertical step", 245, 246},
      {"off the background: no hit", 40, 0},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TMachine> machine = CreateMachine(*FindMachineClass("TNES"));
    auto& nes = static_cast<TNES&>(*machine);
    TNESCartridgeImage image;
    image.PRG = MakeProgram({
        0x2C, 0x02, 0x20,  // C000 BIT 2002
        0x50, 0xFB,        // C003 BVC C000
        0x8D, 0x00, 0x50,  // C005 STA 5000
        0x2C, 0x02, 0x20,  // C008 BIT 2002
        0x70, 0xFB,        // C00B BVS C008
        0x4C, 0x00, 0xC0,  // C00D JMP C000
    });
    image.Insert(nes);
    MakeTiles(nes);
    TNES_PPU& ppu = *nes.PPU();
    // Solid tiles everywhere, or none where the sprite is.
    for (uint16_t a = 0x2000; a < 0x23C0; ++a) ppu.WriteVideo(a, c.dot ? 1 : 0);
    uint8_t* sprites = ppu.SPRRAM()->Data();
    for (int n = 0; n < 64; ++n) sprites[n * 4] = 0xF8;
    sprites[0] = 99, sprites[1] = 1, sprites[2] = 0, sprites[3] = uint8_t(c.x);
    ppu.PPU1 = 0x1E;
    TWriteClock clock;
    clock.Nes = &nes;
    nes.Processor()->OnWriteData.Bind<&TWriteClock::Write>(&clock);
    nes.RunFrame(nes.FrameTacts());
    if (!c.dot) {
      EXPECT_EQ(clock.Tact, -1) << c.name;
      continue;
    }
    // Picture line 100 is scanline 101; a dot is a third of a tact.
    const double hit = 101.0 * nes.TactsPerFrame / nes.LinesPerFrame + c.dot / 3.0;
    EXPECT_GE(clock.Tact, int32_t(hit)) << c.name;
    EXPECT_LE(clock.Tact, int32_t(hit) + 16) << c.name << ": a poll round and the store";
  }
}
