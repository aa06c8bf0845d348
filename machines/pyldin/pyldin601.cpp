/*
 * Emulates the Pyldin-601 by routing every processor access through ReadMemory and WriteMemory.
 * These map RAM, the BIOS and the selected ROM page, and decode the keyboard, video-register,
 * speaker, Covox and RAM-disk ports in E000h-EFFFh. RunFrame runs the processor one slice at a
 * time; at each frame's end it draws the picture, raises the IRQ, sets the 50 Hz flag and drops
 * the held key. Paging state goes through UpdatePages whenever CurrentROMPage changes. State and
 * settings loading rebuild paging, disks, LEDs and the palette from what was read.
 */
#include "machines/pyldin/pyldin601.h"

#include <algorithm>

#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "cpu/m6800/motorola6800.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/pyldin/motorola6845.h"
#include "machines/pyldin/pyldin_rom.h"
#include "output/draw_device.h"
#include "output/em_surface.h"

// Registers each of the five models with the machine registry.
VARNIX_REGISTER_MACHINE(TPyldin601);
VARNIX_REGISTER_MACHINE(TPyldin601Fixed);
VARNIX_REGISTER_MACHINE(TPyldin601U);
VARNIX_REGISTER_MACHINE(TPyldin601UFixed);
VARNIX_REGISTER_MACHINE(TPyldin601A);

namespace {

// The sixteen colours of the graphics modes in the usual order (black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright ones) and
// the ink of text, mono graphics and the cursor.
const char* const DefaultPalette =
    "000000,0000AA,00AA00,00AAAA,AA0000,AA00AA,AA5500,AAAAAA,"
    "555555,5555FF,55FF55,55FFFF,FF5555,FF55FF,FFFF55,FFFFFF,C8C8C8";

// Eight 8 KiB pages, only one of which appears at C000h-DFFFh at a time. The 4 KiB BIOS fills
// F000h-FFFFh.
constexpr int32_t RomPageBytes = 8192;
constexpr int32_t RomPages = 8;
constexpr int32_t BiosBytes_ = 4096;

}  // namespace

// The base model defaults HardwareError to true.
TPyldin601::TPyldin601() : TPyldin601(true) {}

TPyldin601::TPyldin601(bool hardware_error) : HardwareError(hardware_error) {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(40 * 8, 25 * 8, 8);
  Display()->SetColorCount(ColorCount);
  Display()->SetFrameRate(FramesPerSecond);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("SPyldinPaletteVarnix", DefaultPalette);

  // The disk call is served by binding the processor's SWI hook to DiskCall.
  Cpu = CreateDevice<TMotorola6800>("Processor");
  Cpu->OnReadMemory.Bind<&TPyldin601::ReadMemory>(this);
  Cpu->OnWriteMemory.Bind<&TPyldin601::WriteMemory>(this);
  Cpu->OnSwi.Bind<&TPyldin601::DiskCall>(this);
  Crtc = CreateDevice<TMotorola6845>("Video");
  Ram = CreateDevice<TMemory>("Memory");
  // The pointers to each device's bytes are cached right after sizing, because ReadMemory,
  // WriteMemory and UpdatePages index them directly.
  Ram->SetSize(0x10000);
  RamBytes = Ram->Data();
  Bios = CreateDevice<TPyldinRom>("BMemory");
  Bios->SetSize(BiosBytes_);
  BiosBytes = Bios->Data();
  Rom = CreateDevice<TPyldinRom>("ROM");
  Rom->SetSize(RomPageBytes * RomPages);
  RomBytes = Rom->Data();
  Disk = CreateDevice<TMemory>("RAMDisk");
  Disk->SetSize(RamDiskBytes);
  DiskBytes = Disk->Data();
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Dac = CreateDevice<TCovox>("Covox");

  Display()->SelectPalette(Display()->PaletteIndex());
  // Must follow the creation of every memory, since it dereferences RamBytes and BiosBytes.
  UpdatePages();
  // The system disk waits in the floppy folder; the second slot starts empty.
  const std::string floppies = MachineEnvironment().FloppiesFolder();
  if (!floppies.empty()) Disks[0].Insert(floppies + SystemDiskName);
}

void TPyldin601::LoadRoms() {
  TMachineEnvironment& environment = MachineEnvironment();
  // Pages without an image (ROMA, ROME) read as an empty socket.
  std::fill_n(Rom->Data(), Rom->Size(), uint8_t{0xFF});
  static const char* const pages[RomPages] = {"ROM8", "ROM9", "ROMA", "ROMB", "ROMC", "ROMD", "ROME", "ROMF"};
  for (int32_t page = 0; page < RomPages; ++page)
    environment.ReadRomFile(pages[page], Rom->Data() + page * RomPageBytes, RomPageBytes);
  environment.ReadRomFile("BIOS", Bios->Data(), static_cast<size_t>(Bios->Size()));
  environment.ReadRomFile("FONT", Font.data(), Font.size());
  // Has to follow the font read, because glyphs are built from Font.
  BuildGlyphs();
}

// Glyph g's rows, bit 7 the leftmost pixel, ink on colour 0.
void TPyldin601::BuildGlyphs() {
  for (int32_t glyph = 0; glyph < 256; ++glyph)
    for (int32_t y = 0; y < 8; ++y) {
      // Each glyph takes 8 font bytes. For example, glyph 1 row 2 is Font[10]; if that byte is
      // 0x81, only x 0 and x 7 get Ink.
      const uint8_t bits = Font[static_cast<size_t>(glyph * 8 + y)];
      for (int32_t x = 0; x < 8; ++x)
        Glyphs[static_cast<size_t>(glyph * 64 + y * 8 + x)] = (bits >> (7 - x)) & 1 ? Ink : 0;
    }
}

// Everything but E000h-EFFFh (the ports) is plain memory; writes land in
// RAM everywhere, under the BIOS and the ROM pages too.
void TPyldin601::UpdatePages() {
  for (int32_t page = 0; page < 16; ++page) {
    Cpu->ReadPages[size_t(page)] = RamBytes + page * 0x1000;
    Cpu->WritePages[size_t(page)] = RamBytes + page * 0x1000;
  }
  // The port page gets no direct pointer.
  Cpu->ReadPages[0xE] = Cpu->WritePages[0xE] = nullptr;
  Cpu->ReadPages[0xF] = BiosBytes;
  // Only values 8-15 map a ROM page. For example, 0x0B selects page 3 at offset 24576, which
  // appears at C000h, with its second 4 KiB at D000h. Values 0-7 leave RAM there.
  if (CurrentROMPage & 8) {
    const uint8_t* rom = RomBytes + ((CurrentROMPage - 8) & 7) * RomPageBytes;
    Cpu->ReadPages[0xC] = rom;
    Cpu->ReadPages[0xD] = rom + 0x1000;
  }
}

void TPyldin601::Reset() {
  TComputer::Reset();
  // ROM page 0 has bit 8 clear, so C000h-DFFFh read as RAM after reset.
  CurrentROMPage = 0;
  UpdatePages();
  LoadRoms();
  RamDiskAddress = 0;
  // The start address is taken from the BIOS's last two bytes, high byte first, so this must come
  // after LoadRoms. Bytes F0h and 00h give F000h.
  Cpu->PC = static_cast<uint16_t>(BiosBytes[0xFFE] << 8 | BiosBytes[0xFFF]);
  CurBlink = 0;
  Tick50 = 0;
  KeyCode = NoKey;
  LatCyr = false;
  CapsLock = false;
  VRegs = {};
  UpdateLeds();
}

uint8_t TPyldin601::ReadMemory(uint16_t address) {
  if (address < 0xC000) return RamBytes[address];
  if (address >= 0xF000) return BiosBytes[address - 0xF000];
  // Covers C000h-DFFFh. Reads come from ROM only while bit 8 of the page selector is set.
  if (address < 0xE000) {
    if (CurrentROMPage & 8)
      return RomBytes[((CurrentROMPage - 8) & 7) * RomPageBytes + (address - 0xC000)];
    return RamBytes[address];
  }
  switch (address) {
    case 0xE628: case 0xE62C: case 0xE638: case 0xE63C:
      return KeyCode;
    case 0xE62A: case 0xE62E: case 0xE63A: case 0xE63E:
      // Bit 7 of the status is set while a key is held, and bit 3 follows CapsLock.
      return static_cast<uint8_t>((KeyCode == NoKey ? 0x37 : 0xB7) | (CapsLock ? 8 : 0));
    case 0xE62B: case 0xE62F: case 0xE63B: case 0xE63F: {
      // The 50 Hz bit is read once: the read clears it.
      const uint8_t value = static_cast<uint8_t>((Beeper->Value() ? 0x3F : 0x37) | Tick50);
      Tick50 = 0;
      return value;
    }
    case 0xE683: {
      const uint8_t value = DiskBytes[RamDiskAddress];
      // Reads step through the RAM disk and wrap from FFFFFh back to 0.
      RamDiskAddress = (RamDiskAddress + 1) & (RamDiskBytes - 1);
      return value;
    }
    case 0xE6D0:
      return 0x80;
    default:
      return RamBytes[address];
  }
}

void TPyldin601::WriteMemory(uint16_t address, uint8_t value) {
  if (address >= 0xE600 && address < 0xE700) {
    if (address < 0xE620) {
      // The registers answer at every address of the range: the index at the
      // even ones, the value at the odd ones.
      if (address & 1) VRegs[RamBytes[0xE600] & 15] = value;
      // Copies the value to every even address, or to every odd one, so a later read anywhere in
      // the range returns it.
      for (uint16_t a = (address & 1) ? 0xE601 : 0xE600; a < 0xE620; a += 2) RamBytes[a] = value;
    }
    switch (address) {
      case 0xE6F0:
        CurrentROMPage = value & 15;
        UpdatePages();
        break;
      case 0xE629: case 0xE62D: case 0xE639: case 0xE63D:
        // The four mirror addresses all keep the value; a clear bit 0 selects the Cyrillic tables.
        RamBytes[0xE629] = RamBytes[0xE62D] = RamBytes[0xE639] = RamBytes[0xE63D] = value;
        LatCyr = !(value & 1);
        break;
      case 0xE62A: case 0xE62E: case 0xE63A: case 0xE63E: {
        TLed* caps = Leds().Find("SLedCAPS");
        if (caps) caps->SetState(value & 8);
        break;
      }
      case 0xE62B: case 0xE62F: case 0xE63B: case 0xE63F:
        // The level change is timed at the processor's tact within the frame.
        Beeper->SetLevel(value & 8, Cpu->LocalTacts, Clock);
        break;
      // The three ports form a 20-bit address: E680h gives bits 16-19, E681h bits 8-15 and E682h
      // bits 0-7.
      case 0xE680: RamDiskAddress = (RamDiskAddress & 0x0FFFF) | uint32_t(value & 15) << 16; break;
      case 0xE681: RamDiskAddress = (RamDiskAddress & 0xF00FF) | uint32_t(value) << 8; break;
      case 0xE682: RamDiskAddress = (RamDiskAddress & 0xFFF00) | value; break;
      case 0xE683:
        DiskBytes[RamDiskAddress] = value;
        RamDiskAddress = (RamDiskAddress + 1) & (RamDiskBytes - 1);
        break;
      case 0xE635: Dac->Write(value, Cpu->LocalTacts, Clock); break;
      default: break;
    }
  }
  // Every write also reaches RAM, including port writes and writes under the BIOS or a ROM page,
  // where reads still come from the ROM.
  RamBytes[address] = value;
}

int32_t TPyldin601::RunFrame(int32_t tacts) {
  const TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) {
    // The host's Caps Lock is sampled once per frame, at its start.
    CapsLock = MachineEnvironment().IsCapsLockOn();
    UpdateLeds();
  }
  Cpu->Execute(slice.Target);
  if (FrameComplete(*Cpu)) {
    DrawPicture();
    Cpu->RequestIRQ();
    // Counts 0 to 32, then wraps to 0.
    if (++CurBlink > 32) CurBlink = 0;
    Tick50 = 0x80;
    // A pressed key is seen for the rest of one frame only.
    KeyCode = NoKey;
  }
  return SliceTacts(*Cpu, slice);
}

void TPyldin601::EndFrame() {
  // Sound is handed on only for frames that have finished.
  if (!FrameComplete(*Cpu)) return;
  Beeper->EndFrame();
  Dac->EndFrame();
}

void TPyldin601::UpdateLeds() {
  TLeds& leds = Leds();
  leds.BeginLedUpdate();
  // LatCyr set: the Cyrillic keyboard tables.
  if (TLed* rus = leds.Find("SLedRUS")) {
    rus->SetUsed(true);
    rus->SetState(LatCyr);
  }
  if (TLed* lat = leds.Find("SLedLAT")) {
    lat->SetUsed(true);
    lat->SetState(!LatCyr);
  }
  if (TLed* caps = leds.Find("SLedCAPS")) {
    caps->SetUsed(true);
    caps->SetState(CapsLock);
  }
  // The disk indicator shows the last frame's call only.
  if (TLed* disk = leds.Find("SLedFDD")) {
    disk->SetUsed(true);
    // Each update switches the disk light off.
    disk->SetState(false);
  }
  leds.EndLedUpdate();
}

void TPyldin601::UpdatePalette() {
  TComputer::UpdatePalette();
  if (ColorMonitor) return;
  // A monochrome monitor shows the brightness of each colour.
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < ColorCount; ++i) {
    const TRgb c = TRgb::FromPacked(surface.Palette[static_cast<size_t>(i)]);
    // Uses 299/587/114 luminance weights; red AA0000 becomes grey 50 (170×299/1000).
    const uint8_t grey = static_cast<uint8_t>((c.R * 299 + c.G * 587 + c.B * 114) / 1000);
    surface.Palette[static_cast<size_t>(i)] = TRgb{grey, grey, grey}.Packed();
  }
  // The surface is told about the change only after all 17 entries have been rewritten.
  surface.PaletteChanged();
}

void TPyldin601::FlushDisks() {
  for (TPyldinDiskSlot& slot : Disks) slot.Flush();
}

void TPyldin601::InsertPyldinDisk(const std::string& name, int32_t drive) {
  // The slot receives the pause before Insert.
  DiskSlot(drive).FloppyPause = FloppyPause;
  DiskSlot(drive).Insert(name);
}

TDiskGeometry TPyldin601::GetDiskGeometry(int64_t image_size) {
  // A size that is zero or below, or above the largest image, gives an empty geometry.
  if (image_size <= 0 || image_size > TPyldinDiskSlot::MaxImageBytes) return {};
  // Images up to the small size have 9 sectors per track, larger ones 18; both have 80 tracks and
  // 2 sides.
  const int32_t sectors = image_size <= TPyldinDiskSlot::SmallImageBytes ? 9 : 18;
  return {TPyldinDiskSlot::SectorBytes, sectors, 80, 2};
}

TDiskImages TPyldin601::GetDiskImages() { return {{Disks[0].Name(), Disks[1].Name()}}; }

void TPyldin601::SetDiskImages(const TDiskImages& images) {
  // Takes at most two names and reinserts only the drives whose name changed.
  for (size_t drive = 0; drive < 2 && drive < images.FileNames.size(); ++drive)
    if (images.FileNames[drive] != Disks[drive].Name()) {
      InsertPyldinDisk(images.FileNames[drive], static_cast<int32_t>(drive));
      // The user's choice: trusted from now on.
      if (Disks[drive].Ready() && !Disks[drive].IsHostDrive()) MachineEnvironment().DiskImageInserted(images.FileNames[drive]);
    }
}

void TPyldin601::SaveState(TQrWriter& writer) {
  // The document names the images; what was written to them is in the files.
  FlushDisks();
  TComputer::SaveState(writer);
  writer.WriteInteger("CurrentROMPage", CurrentROMPage);
  writer.WriteBinary("VRegs", VRegs.data(), static_cast<int32_t>(VRegs.size()));
  writer.WriteInteger("CurBlink", CurBlink);
  writer.WriteInteger("Tick50", Tick50);
  writer.WriteBoolean("LatCyr", LatCyr);
  writer.WriteInteger("FloppyPause", FloppyPause);
  writer.WriteString("DiskName0", Disks[0].Name());
  writer.WriteString("DiskName1", Disks[1].Name());
}

void TPyldin601::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  // The selector is masked to 0-15 and paging is rebuilt before anything reads memory.
  CurrentROMPage = reader.ReadInteger("CurrentROMPage", CurrentROMPage) & 15;
  UpdatePages();
  reader.ReadBinary("VRegs", VRegs.data(), static_cast<int32_t>(VRegs.size()));
  CurBlink = std::clamp(reader.ReadInteger("CurBlink", CurBlink), 0, 32);
  // Only 0 or 0x80 can survive the mask.
  Tick50 = reader.ReadInteger("Tick50", Tick50) & 0x80;
  LatCyr = reader.ReadBoolean("LatCyr", LatCyr);
  FloppyPause = std::clamp(reader.ReadInteger("FloppyPause", FloppyPause), 0, 1000);
  for (int32_t drive = 0; drive < 2; ++drive) {
    std::string name = reader.ReadString(drive ? "DiskName1" : "DiskName0", Disks[size_t(drive)].Name());
    // A document never reaches a real floppy: only the user names a host drive.
    if (TPyldinDiskSlot::IsHostDriveName(name)) name.clear();
    // A slot holding a host drive is always reinserted, so it ends up with the document's image or
    // empty.
    if (name != Disks[size_t(drive)].Name() || Disks[size_t(drive)].IsHostDrive()) {
      InsertPyldinDisk(name, drive);
      // An image the environment does not report as trusted is locked.
      Disks[size_t(drive)].Locked = !name.empty() && !MachineEnvironment().DiskImageTrusted(name);
    }
  }
  // Not saved: no key held, the RAM disk address from the start; the whole
  // picture is drawn again.
  DrawnCells.clear();
  KeyCode = NoKey;
  RamDiskAddress = 0;
  UpdateLeds();
}

void TPyldin601::SaveSettings(TQrWriter& writer) {
  TComputer::SaveSettings(writer);
  writer.WriteBoolean("ColorMonitor", ColorMonitor);
  writer.WriteBoolean("HardwareError", HardwareError);
  writer.WriteBoolean("TrueCursor", TrueCursor);
  writer.WriteBoolean("GreyResetKey", GreyResetKey);
}

void TPyldin601::LoadSettings(TQrReader& reader) {
  TComputer::LoadSettings(reader);
  ColorMonitor = reader.ReadBoolean("ColorMonitor", ColorMonitor);
  HardwareError = reader.ReadBoolean("HardwareError", HardwareError);
  TrueCursor = reader.ReadBoolean("TrueCursor", TrueCursor);
  GreyResetKey = reader.ReadBoolean("GreyResetKey", GreyResetKey);
  // Reapplied last, so a changed ColorMonitor takes effect at once.
  UpdatePalette();
}
