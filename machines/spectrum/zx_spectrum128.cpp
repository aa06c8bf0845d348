/*
 * Adds paging to the 48K machine by routing every memory access through a pager of four 16 KB
 * windows whose block offsets live in Banks. Port writes change Port7FFD, and the Update* methods
 * turn the port values into Banks, which MapBanks then validates and applies. An opcode fetch may
 * switch the TR-DOS page in or out at 0000h. After any change to Banks, MapBanks must run before
 * the processor touches memory again.
 */
#include "machines/spectrum/zx_spectrum128.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

TZXSpectrum128::TZXSpectrum128() {
  SetFrequency(3545400);
  TactsPerLine = 228;
  FirstScreenLine = 63;
  ScreenStartTact = 14364;
  CharacterSetPage = 1;  // editor, 48 BASIC, TR-DOS
  Pager.SetBlock(Ram);
  // Eight RAM pages (20000h bytes) followed by 48 KB of ROM give a block of 2C000h with the ROM
  // starting at 20000h, which is FirstRomOffset.
  SetLayout(8, 0xC000);
  // These bindings replace the 48K handlers, so all processor accesses go through the pager.
  Cpu->OnReadMemory.Bind<&TZXSpectrum128::Read128>(this);
  Cpu->OnWriteMemory.Bind<&TZXSpectrum128::Write128>(this);
  // Runs after SetLayout so that the offsets are checked against the final block size.
  ResetBanks(FirstRomOffset);
}

void TZXSpectrum128::SetLayout(int32_t ram_pages, int32_t rom_bytes) {
  RamPageCount = ram_pages;
  // Rounds the ROM area up to whole pages: for example, 8001h bytes take C000h.
  const int32_t rom_area = (rom_bytes + 0x3FFF) / 0x4000 * 0x4000;
  SetMemoryLayout(ram_pages * 0x4000 + rom_area, ram_pages * 0x4000, rom_bytes);
  MapBanks();
}

void TZXSpectrum128::ResetBanks(int32_t rom_offset) {
  // 0000h gets the first ROM page, 4000h RAM page 5, 8000h page 2 and C000h page 0.
  Banks = {rom_offset, 0x14000, 0x8000, 0};
  MapBanks();
}

void TZXSpectrum128::MapBanks() {
  for (size_t i = 0; i < 4; ++i) {
    // Every computation yields a page inside the block; a slip must never
    // let the processor reach past it.
    if (!ValidPageOffset(Banks[i])) Banks[i] = 0;
    // Only ROM ignores writes: RAM paged in at 0000h (the +2A/+3 special
    // configurations, the Profi, the ATM) takes them, as CP/M needs.
    Pager.Map(static_cast<int>(i), Banks[i], Banks[i] < RomOffset);
  }
}

void TZXSpectrum128::LoadRom() {
  ReadRomImage();
  // The trap needs a TR-DOS page in the image; without one it stays off.
  TrDosTrap = false;
  // Without a TR-DOS slot or with an offset outside the block, the trap stays off.
  if (TrDosSlot && ValidPageOffset(TrDosRomOffset)) {
    const uint8_t* page = Ram->Data() + TrDosRomOffset;
    // A page of nothing but zero bytes counts as absent.
    TrDosTrap = std::any_of(page, page + 0x4000, [](uint8_t b) { return b != 0; });
  }
}

void TZXSpectrum128::Reset() {
  // The base Reset calls the virtual LoadRom, so TrDosTrap is decided before the banks are set up
  // below.
  TZXSpectrum48::Reset();
  ResetBanks(FirstRomOffset);
  PagingEnable = true;
  ScreenMode = 0x14000;
  // The ports are cleared before the pages are recomputed, so C000h gets page 0 and 0000h the
  // first ROM page.
  Port7FFD = Port1FFD = PortDFFD = PortFDFD = 0;
  TrDosActive = false;
  UpdateHighPage();
  UpdateRomPage();
}

void TZXSpectrum128::UpdateHighPage() {
  Banks[3] = RamPage(Port7FFD & 7);
  MapBanks();
}

// Bit 4 of 7FFDh selects the ROM page after RomOffset: with RomOffset 20000h and the bit set, (8 +
// 1) x 4000h = 24000h.
void TZXSpectrum128::ComputeRomPage() { Banks[0] = (RomOffset / 0x4000 + ((Port7FFD >> 4) & 1)) * 0x4000; }

void TZXSpectrum128::UpdateRomPage() {
  if (TrDosActive)
    Banks[0] = TrDosRomOffset;
  else
    ComputeRomPage();
  MapBanks();
}

void TZXSpectrum128::CheckTrDos(uint16_t address) {
  // TR-DOS stays mapped until an opcode is fetched from 4000h or above.
  if (TrDosActive) {
    if (address >= 0x4000) {
      TrDosActive = false;
      UpdateRomPage();
    }
  } else if ((address & 0xFF00) == 0x3D00 && Banks[0] == TrapRomOffset()) {
    TrDosActive = true;
    UpdateRomPage();
  }
}

uint8_t TZXSpectrum128::Read128(uint16_t address) {
  if (Cpu->OpcodeFetch && TrDosTrap) CheckTrDos(address);
  return Pager.Read(address);
}

void TZXSpectrum128::Write128(uint16_t address, uint8_t value) {
  // The unsigned difference is below 1B00h only for the 6912 screen bytes of the displayed page.
  // The picture is drawn up to now before the byte changes, and writes to ROM windows are skipped.
  if (static_cast<uint32_t>(Pager.BlockOffset(address) - ScreenMode) < 0x1B00 && Pager.IsWritable(address >> 14))
    UpdateScreen(false);
  Pager.Write(address, value);
}

uint8_t TZXSpectrum128::ReadMemory(uint16_t address) { return Read128(address); }
void TZXSpectrum128::WriteMemory(uint16_t address, uint8_t value) { Write128(address, value); }

void TZXSpectrum128::WritePort(uint16_t port, uint8_t value) {
  // Only the exact port 7FFDh pages. Once bit 5 has been written, only Reset or LoadState enable
  // paging again.
  if (PagingEnable && port == 0x7FFD) {
    // Draws with the old screen page before the switch.
    UpdateScreen(false);
    Port7FFD = value;
    UpdateHighPage();
    UpdateRomPage();
    ScreenMode = ScreenFromPorts();
    if (value & 0x20) PagingEnable = false;
    return;
  }
  // Any port the model does not claim goes on to the ULA and sound decoding.
  if (WriteModelPort(port, value)) return;
  WriteSoundPort(port, value);
}

void TZXSpectrum128::RecomputeFromPorts() {
  const bool trdos = TrDosActive;
  ResetBanks(FirstRomOffset);
  // UpdateRomPage below maps the TR-DOS page when this flag is set.
  TrDosActive = trdos;
  UpdateHighPage();
  UpdateRomPage();
}

void TZXSpectrum128::SaveState(TQrWriter& writer) {
  TZXSpectrum48::SaveState(writer);
  uint8_t banks[16];
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 4; ++b) banks[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(Banks[i]) >> (8 * b));
  writer.WriteBinary("Banks", banks, 16);
  writer.WriteBoolean("PagingEnable", PagingEnable);
  writer.WriteInteger("ScreenMode", ScreenMode);
  writer.WriteByte("Port7FFD", Port7FFD);
  writer.WriteByte("Port1FFD", Port1FFD);
  writer.WriteByte("PortDFFD", PortDFFD);
  writer.WriteByte("PortFDFD", PortFDFD);
}

void TZXSpectrum128::LoadState(TQrReader& reader) {
  TZXSpectrum48::LoadState(reader);
  uint8_t banks[16];
  // The buffer starts as the current offsets, encoded the same way SaveState encodes them.
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 4; ++b) banks[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(Banks[i]) >> (8 * b));
  reader.ReadBinary("Banks", banks, 16);
  std::array<int32_t, 4> loaded{};
  for (size_t i = 0; i < 4; ++i) {
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b) v |= static_cast<uint32_t>(banks[i * 4 + b]) << (8 * b);
    loaded[i] = static_cast<int32_t>(v);
  }
  PagingEnable = reader.ReadBoolean("PagingEnable", PagingEnable);
  const int32_t screen = reader.ReadInteger("ScreenMode", ScreenMode);
  Port7FFD = reader.ReadByte("Port7FFD", Port7FFD);
  Port1FFD = reader.ReadByte("Port1FFD", Port1FFD);
  PortDFFD = reader.ReadByte("PortDFFD", PortDFFD);
  PortFDFD = reader.ReadByte("PortFDFD", PortFDFD);
  // A document is untrusted: offsets are taken only when they are whole
  // pages inside the block, otherwise they follow from the saved ports.
  if (std::all_of(loaded.begin(), loaded.end(), [this](int32_t b) { return ValidPageOffset(b); })) {
    Banks = loaded;
    // TR-DOS counts as active only when the trap is on and its page sits at 0000h.
    TrDosActive = TrDosTrap && Banks[0] == TrDosRomOffset;
    MapBanks();
  } else {
    // Cleared so that the ROM page comes from Port7FFD.
    TrDosActive = false;
    RecomputeFromPorts();
  }
  ScreenMode = ValidPageOffset(screen) ? screen : ScreenFromPorts();
}
