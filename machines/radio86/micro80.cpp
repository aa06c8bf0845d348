#include "machines/radio86/micro80.h"

#include "chips/intel/intel8255.h"
#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/i8080/intel8080.h"
#include "machines/shared/firmware.h"
#include "machines/shared/rk_screen_text.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

namespace {
constexpr int32_t RomAddress = 0xF800, RomSize = 0x800;
constexpr uint8_t TapePort = 1;
}  // namespace

TMicro80::TMicro80() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(Columns * TMicro80Glyphs::CellSize, Rows * TMicro80Glyphs::CellSize, 8);
  Display()->SetColorCount(2);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", "000000,FFFFFF");
  Display()->SelectPalette(Display()->PaletteIndex());
  Sound()->HasSound = true;
  Cpu = CreateDevice<TIntel8080>("Processor");
  Ram = CreateDevice<TMemory>("Memory");
  Ram->SetSize(0x10000);
  Bytes = Ram->Data();
  // The machine reads the keys itself when port B or C is read.
  Ppi = CreateDevice<TIntel8255>("PPI");
  Ppi->OnPortRead.Bind<&TMicro80::KeyboardPortRead>(this);
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Cassette = CreateDevice<TTape>("Tape");
  Cassette->SampleRate = 44100;
  Cpu->OnReadByte.Bind<&TMicro80::ReadByte>(this);
  Cpu->OnWriteByte.Bind<&TMicro80::WriteByte>(this);
  Cpu->OnPortIn.Bind<&TMicro80::PortIn>(this);
  Cpu->OnPortOut.Bind<&TMicro80::PortOut>(this);
  TMicro80Keyboard::UseIndicators();
}

void TMicro80::Reset() {
  TComputer::Reset();
  Keys.Reset();
  ReadFirmware("ROM", Bytes + RomAddress, RomSize, Reported);
  std::array<uint8_t, TMicro80Glyphs::FontBytes> font;
  ReadFirmware("FONT", font.data(), font.size(), Reported);
  Glyphs.Build(font.data(), font.size());
  Cpu->PC = 0xF800;
}

// RAM except the screen, which is written only: its codes keep bits 6..0,
// its attributes bit 7.
uint8_t TMicro80::ReadByte(uint16_t address) {
  if (address < 0xE000 || address >= 0xF000) return Bytes[address];
  return 0xFF;
}

void TMicro80::WriteByte(uint16_t address, uint8_t value) {
  if (address < 0xE000 || (address >= 0xF000 && address < RomAddress)) {
    Bytes[address] = value;
  } else if (address < 0xE800) {
    Bytes[address] = value & 0x80;
  } else if (address < 0xF000) {
    Bytes[address] = value & 0x7F;
  }
}

long double TMicro80::TapeTime() const {
  return static_cast<long double>(Cpu->TotalTacts()) / static_cast<long double>(Frequency());
}

uint8_t TMicro80::PortIn(uint8_t port) {
  if (port >= 4 && port <= 7) return Ppi->ReadPort(7 - port);  // 7 A, 6 B, 5 C, 4 control
  if (port == TapePort && Cassette->State == TTape::Playing && !Cassette->Paused) {
    // The tape is heard through the speaker while it plays.
    const bool level = Cassette->LevelAt(TapeTime());
    Beeper->SetLevel(level, Cpu->LocalTacts, Frequency());
    return level ? 0xFF : 0xFE;
  }
  return 0xFF;
}

void TMicro80::PortOut(uint8_t port, uint8_t value) {
  if (port >= 4 && port <= 7) {
    Ppi->WritePort(7 - port, value);
  } else if (port == TapePort) {
    Beeper->SetLevel(value & 1, Cpu->LocalTacts, Frequency());
    if (Cassette->State == TTape::Recording) Cassette->Record(value & 1, TapeTime());
  }
}

void TMicro80::KeyboardPortRead(TIntel8255* ppi, int32_t index) {
  if (index == 1)
    ppi->B = Keys.ReadKeys(ppi->A);
  else if (index == 2)
    ppi->C = Keys.Modifiers;
}

int32_t TMicro80::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) Keys.UpdateIndicators();
  RunSlice(*Cpu, slice);
  if (FrameComplete(*Cpu))
    Glyphs.Draw(*Display()->MainSurface(), Bytes + CodesAddress, Bytes + AttributesAddress, Columns, Rows);
  return SliceTacts(*Cpu, slice);
}

void TMicro80::EndFrame() {
  if (FrameComplete(*Cpu)) Beeper->EndFrame();
}

void TMicro80::KeyDown(uint16_t& key, TShiftState) { Keys.KeyDown(key); }
void TMicro80::KeyUp(uint16_t& key, TShiftState) { Keys.KeyUp(key); }

std::vector<std::string> TMicro80::ScreenText() {
  return RKScreenText(*Ram, CodesAddress, Columns * Rows, Columns, Rows);
}

std::optional<TTypedKey> TMicro80::TypedKey(char character) const {
  // Letters are capitals without Shift, as on the other machines of the family.
  if (character >= 'a' && character <= 'z') return TTypedKey{uint16_t(character - 32), false};
  if (character >= 'A' && character <= 'Z') return TTypedKey{uint16_t(character), false};
  return KeyForCharacter(character);
}

// The snapshot does not hold the 8255: a machine built for it gets the
// monitor's directions (port A out, B and C in), so the keys are read.
void TMicro80::RSSLoadMachineBlock(const std::vector<uint8_t>&) { Ppi->Control = 0x8B & 0x7F; }
