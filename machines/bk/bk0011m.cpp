/*
 * Extends the BK-0010 core with paged memory: UpdateBanks turns SystemRegister into Bank1 and
 * Bank2, the offsets of the windows at 040000 and 0100000, and OpenPages maps them as the
 * processor's direct pages. Accesses to pages left null go to BusReadByte and BusWriteByte. These
 * decode the same map and also handle the palette, AY and system registers. Disk driver calls
 * reach the floppy device through FetchTrap.
 */
#include "machines/bk/bk0011m.h"

#include <algorithm>
#include <array>
#include <string>

#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/draw_device.h"

VARNIX_REGISTER_MACHINE(TBK0011M);

namespace {

// Black, the sixteen palettes of three colours each, then white for the
// monochrome picture.
const char* const BK0011MPalette =
    "000000,"
    "0000FF,00FF00,FF0000,"  // 0: blue, green, red
    "FFFF00,FF00FF,FF0000,"  // 1
    "00FFFF,0000FF,FF00FF,"  // 2
    "00FF00,00FFFF,FFFF00,"  // 3
    "FF00FF,00FFFF,FFFFFF,"  // 4
    "FFFFFF,FFFFFF,FFFFFF,"  // 5: white on black
    "C00000,800000,FF0000,"  // 6: shades of red
    "C0FF00,80FF00,FFFF00,"  // 7
    "C000FF,8000FF,FF00FF,"  // 8
    "00C0FF,0080FF,00FFFF,"  // 9
    "FFC000,FF8000,FFFF00,"  // 10
    "00FFC0,00FF80,00FF00,"  // 11
    "80FFFF,FFFF80,FF80FF,"  // 12
    "FF8080,80FF80,8080FF,"  // 13
    "C0C0C0,808080,FFFFFF,"  // 14: greys
    "FF0000,00FF00,FFFF00,"  // 15
    "FFFFFF";

// Offsets in Bytes of pages 0-11: pages 0-7 are RAM, 8 and 9 lie in the ROM block, and 10 and 11
// are absent. Pages 1 and 7 are the two screen banks chosen through 0177663.
constexpr std::array<int32_t, 12> PageOffsets = {0x4000,  0x14000, 0x8000,  0xC000,  0x10000, 0x1C000,
                                                 0,       0x18000, 0x22000, 0x26000, -1,      -1};

struct TVectorWord {
  uint16_t Address, Value;
};
constexpr TVectorWord BK0011MVectors[] = {
    {004, 037757}, {006, 0177777}, {010, 037757}, {012, 0177777}, {014, 037757},  {016, 0177777},
    {030, 0},      {032, 0140020}, {034, 0},      {036, 0140020}, {060, 037757},  {062, 0140020},
    {0100, 0},     {0102, 0177777}, {0274, 037757}, {0276, 0177777},
};

constexpr uint16_t FloppyFirst = 0177130, FloppyLast = 0177133;

}  // namespace

// The palette is added only when the display has none. UpdateBanks runs last so the windows match
// SystemRegister from the start.
TBK0011M::TBK0011M() : TBK0010(BK0011MTiming, 196608, 50) {
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("SBKPaletteVarnix", BK0011MPalette);
  Display()->SelectPalette(Display()->PaletteIndex());
  StartAddress = 0140000;
  HighSystemByte = 0300;
  AYEnabled = true;
  Cpu->OnWriteWord.Bind<&TBK0011M::WordWriteHook>(this);
  Cpu->FetchHookFirst = TBKFloppy::FirstEntry;
  Cpu->FetchHookLast = TBKFloppy::LastEntry;
  Disk = CreateDevice<TBKFloppy>("Floppy");
  // The system disk of the floppy folder, when there is one.
  if (!DisketteFolder.empty()) Disk->InsertImage(0, IncludeTrailingSeparator(DisketteFolder) + "BK0011M-System.img");
  UpdateBanks();
}

int32_t TBK0011M::PageOffset(int32_t page) {
  return page >= 0 && page < static_cast<int32_t>(PageOffsets.size()) ? PageOffsets[static_cast<size_t>(page)] : NoPage;
}

// Bits 12-14 choose the first window's page and bits 8-10 the second's, unless bit 0, 1, 3 or 4
// picks page 8, 9, 10 or 11, in that priority. Example: 0x6202 gives Bank1 = page 6 = 0 and,
// through bit 1, Bank2 = page 9 = 0x26000.
void TBK0011M::UpdateBanks() {
  const uint16_t s = SystemRegister;
  Bank1 = PageOffset((s >> 12) & 7);
  int32_t page = (s >> 8) & 7;
  if (s & 1)
    page = 8;
  else if (s & 2)
    page = 9;
  else if (s & 010)
    page = 10;
  else if (s & 020)
    page = 11;
  Bank2 = PageOffset(page);
  OpenPages();
}

void TBK0011M::OpenPages() {
  const int32_t pages_per_window = 040000 >> TK1801VM1::PageBits;
  for (int page = 0; page < TK1801VM1::PageCount; ++page) {
    const int32_t window = page / pages_per_window;
    const int32_t within = (page % pages_per_window) << TK1801VM1::PageBits;
    // A null read or write page sends the access to the bus methods instead.
    uint8_t* read = nullptr;
    bool writable = false;
    switch (window) {
      case 0:
        read = Bytes + within;
        writable = true;
        break;
      case 1:
        // With VideoEffects both windows lose their direct write pages. Each store then goes
        // through BusWriteByte, which draws the picture up to the beam before the byte changes.
        if (Bank1 >= 0) read = Bytes + Bank1 + within;
        writable = !VideoEffects;
        break;
      case 2:
        if (Bank2 >= 0) read = Bytes + Bank2 + within;
        // ROM pages 8 and 9 are read directly but never written.
        writable = Bank2 < RomOffset && !VideoEffects;
        break;
      default:
        if (page < (0160000 >> TK1801VM1::PageBits))
          read = Bytes + RomOffset + (page << TK1801VM1::PageBits) - 0140000;
        else if (page < (0170000 >> TK1801VM1::PageBits))
          read = Bytes + DiskRomOffset;
        break;
    }
    Cpu->ReadPages[page] = read;
    Cpu->WritePages[page] = writable ? read : nullptr;
  }
}

void TBK0011M::LoadRoms() {
  TMachineEnvironment& environment = MachineEnvironment();
  environment.ReadRomFile("ROM", Bytes + RomOffset, 40960);
  environment.ReadRomFile("DISKDRV", Bytes + DiskRomOffset, 4096);
}

void TBK0011M::StoreResetVectors() {
  for (const TVectorWord& word : BK0011MVectors) Ram->SetWord(word.Address / 2, word.Value);
}

void TBK0011M::Reset() {
  TBK0010::Reset();
  SystemRegister = 0;
  UpdateBanks();
}

uint8_t TBK0011M::BusReadByte(uint16_t address) {
  // Decoding order: fixed RAM, the windows, system ROM, floppy ROM, a gap that reads 0, the floppy
  // registers, a range that halts, then the I/O page. An absent window page halts and reads 255.
  if (address < 040000) return Bytes[address];
  if (address < 0140000) {
    const int32_t bank = address < 0100000 ? Bank1 : Bank2;
    if (bank < 0) {
      Cpu->RequestHalt();
      return 255;
    }
    return Bytes[bank + (address & 037777)];
  }
  if (address < 0160000) return Bytes[RomOffset + (address & 017777)];
  if (address < 0170000) return Bytes[DiskRomOffset + (address & 07777)];
  if (address < 0176000) return 0;
  if (address >= FloppyFirst && address <= FloppyLast) return Disk->ReadRegister(address);
  if (address < IOPage) {
    Cpu->RequestHalt();
    return 255;
  }
  return ReadIOPage(address);
}

void TBK0011M::BusWriteByte(uint16_t address, uint8_t value) {
  if (address < 040000) {
    Bytes[address] = value;
    return;
  }
  if (address < 0140000) {
    const int32_t bank = address < 0100000 ? Bank1 : Bank2;
    // An absent page or a ROM page halts the processor and stores nothing.
    if (bank < 0 || bank >= RomOffset) {
      Cpu->RequestHalt();
      return;
    }
    if (VideoEffects) DrawScreen(false);
    Bytes[bank + (address & 037777)] = value;
    return;
  }
  if (address >= FloppyFirst && address <= FloppyLast) {
    Disk->WriteRegister(address, value);
    return;
  }
  if (address < IOPage) {
    Cpu->RequestHalt();
    return;
  }
  switch (address) {
    // The low byte is ignored. The high byte, alone or as half of a word write, is decoded below.
    case 0177662: return;
    case 0177663:
      // The picture is drawn up to now before the bank or palette changes. Bit 7 picks 0x18000
      // over 0x14000, a clear bit 6 turns FrameTimer on, and bits 0-3 choose the palette: 0217
      // gives 0x18000, FrameTimer on and palette 15.
      DrawScreen(false);
      ScreenBank = (value & 0200) ? 0x18000 : 0x14000;
      FrameTimer = (value & 0100) == 0;
      PaletteIndex = value & 15;
      return;
    case 0177714:
      // The AY is brought up to the current tact before it takes the complemented byte, and the
      // write still reaches WriteIOPage after the switch.
      if (AYEnabled) {
        Ay->UpdateTo(Cpu->LocalTacts, Frequency());
        Ay->WriteData(static_cast<uint8_t>(~value));
      }
      break;
    case 0177716:
      Cpu->HaltFlag = true;
      break;
    // The high byte loads the system register only when its bit 3 is set, with the low byte zero.
    // That bit is word bit 11, the 04000 tested in BusWriteWord.
    case 0177717:
      Cpu->HaltFlag = true;
      if (value & 010) {
        SystemRegister = static_cast<uint16_t>(value << 8);
        UpdateBanks();
      }
      return;
    default: break;
  }
  WriteIOPage(address, value);
}

void TBK0011M::BusWriteWord(uint16_t address, uint16_t value) {
  // Without bit 11 the word is split below, and its high byte reaches the 0177717 case, which then
  // ignores it.
  if (address == 0177716 && (value & 04000)) {
    Cpu->HaltFlag = true;
    SystemRegister = value;
    UpdateBanks();
    return;
  }
  // A word write to the AY port selects a register, while a byte write sends data; both complement
  // the value.
  if (address == 0177714 && AYEnabled) {
    Ay->SelectRegister(static_cast<uint8_t>(~value));
    return;
  }
  // The low byte goes first, then the high one, so a word to 0177662 reaches the 0177663 case.
  BusWriteByte(address, static_cast<uint8_t>(value));
  BusWriteByte(static_cast<uint16_t>(address | 1), static_cast<uint8_t>(value >> 8));
}

bool TBK0011M::FetchTrap(uint16_t& opcode) { return Disk->Trap(*Cpu, Bytes, opcode); }

int32_t TBK0011M::RunFrame(int32_t tacts) {
  // Busy is set by each disk trap and cleared only when the tact counter has reached the frame
  // length. UpdateLeds shows it on a third LED if there is one.
  if (Cpu->LocalTacts >= FrameTacts()) Disk->Busy = false;
  return TBK0010::RunFrame(tacts);
}

void TBK0011M::UpdateLeds() {
  TBK0010::UpdateLeds();
  TLeds& leds = Leds();
  if (leds.Count() >= 3) leds.Item(2).SetState(Disk->Busy);
}

void TBK0011M::SaveState(TQrWriter& writer) {
  TBK0010::SaveState(writer);
  writer.WriteWord("SystemRegister", SystemRegister);
  writer.WriteInteger("Bank1", Bank1);
  writer.WriteInteger("Bank2", Bank2);
}

void TBK0011M::LoadState(TQrReader& reader) {
  TBK0010::LoadState(reader);
  SystemRegister = reader.ReadWord("SystemRegister", SystemRegister);
  const int32_t bank1 = reader.ReadInteger("Bank1", Bank1);
  const int32_t bank2 = reader.ReadInteger("Bank2", Bank2);
  // The windows follow the system register; a stored bank is kept only
  // when it is a page the hardware can show.
  UpdateBanks();
  // PageOffsets holds -1, so a stored NoPage is accepted too. OpenPages maps the windows again
  // after the overrides.
  auto valid = [](int32_t bank) { return std::find(PageOffsets.begin(), PageOffsets.end(), bank) != PageOffsets.end(); };
  if (valid(bank1)) Bank1 = bank1;
  if (valid(bank2)) Bank2 = bank2;
  OpenPages();
}

// The font of the extension ROM (ROM file offset 32768): codes 040-0377,
// small Cyrillic letters at 0300, capitals at 0340.
TBK0010::TFont TBK0011M::Font() const {
  TFont font;
  // Entries are indexed by code minus 32: 224 codes reach 0377, and 0300 is entry 160.
  font.Offset = RomOffset + 32768 + 5918;
  font.FirstCode = 32;
  font.Count = 224;
  font.Table = AsciiGlyphTable(32, 224);
  static const char* const Small[32] = {"ю", "а", "б", "ц", "д", "е", "ф", "г", "х", "и", "й",
                                        "к", "л", "м", "н", "о", "п", "я", "р", "с", "т", "у",
                                        "ж", "в", "ь", "ы", "з", "ш", "э", "щ", "ч", "ъ"};
  static const char* const Capitals[32] = {"Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й",
                                           "К", "Л", "М", "Н", "О", "П", "Я", "Р", "С", "Т", "У",
                                           "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч", "Ъ"};
  for (int i = 0; i < 32; ++i) {
    font.Table[static_cast<size_t>(0300 - 32 + i)] = Small[i];
    font.Table[static_cast<size_t>(0340 - 32 + i)] = Capitals[i];
  }
  return font;
}

TDiskImages TBK0011M::GetDiskImages() {
  TDiskImages images;
  for (int32_t drive = 0; drive < TBKFloppy::DriveCount; ++drive) images.FileNames.push_back(Disk->Image(drive).FileName);
  return images;
}

void TBK0011M::SetDiskImages(const TDiskImages& images) {
  for (int32_t drive = 0; drive < TBKFloppy::DriveCount; ++drive) {
    // Drives missing from the list count as empty and are ejected. An unchanged name is skipped,
    // and a failed insert leaves the drive empty.
    const std::string name = static_cast<size_t>(drive) < images.FileNames.size() ? images.FileNames[static_cast<size_t>(drive)] : "";
    if (name == Disk->Image(drive).FileName) continue;
    if (name.empty())
      Disk->Eject(drive);
    else if (Disk->InsertImage(drive, name))
      MachineEnvironment().DiskImageInserted(name);  // the user's choice: trusted from now on
  }
}

TDiskGeometry TBK0011M::GetDiskGeometry(int64_t image_size) {
  // A track here covers both sides: with ten 512-byte sectors it is 10240 bytes, so 819200 bytes
  // give 80 tracks. A size under MinimumImage, or one that is not a whole number of tracks, gives
  // an empty geometry.
  constexpr int64_t Track = 2 * TBKFloppy::SectorsPerTrack * TBKFloppy::SectorBytes;
  if (image_size < TBKFloppy::MinimumImage || image_size % Track != 0) return {};
  return {TBKFloppy::SectorBytes, TBKFloppy::SectorsPerTrack, static_cast<int32_t>(image_size / Track), 2};
}
