#include "machines/spectrum/zx_atm.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {

// The Turbo 2 firmware image: 48 BASIC, TR-DOS, 128 editor, system.
constexpr int32_t ManagedRomPages = 4;

}  // namespace

TZXATM::TZXATM() {
  SetFrequency(3500000);
  TrDosSlot = false;
  CharacterSetPage = 0;  // 48 BASIC first, also where the Turbo 1 keeps its image's last page
  SetLayout(32, 0x10000);
  ResetBanks(RomOffset);
}

TZXATM::~TZXATM() = default;

void TZXATM::InstallMemoryManager() {
  Manager = std::make_unique<TATMMemoryManager>();
  // The TR-DOS page follows 48 BASIC in the image; the trap listens while
  // window 0 shows 48 BASIC.
  TrDosSlot = true;
  FirstRomOffset = RomOffset - 0x4000;
  TrDosRomOffset = RomOffset + 0x4000;
  Manager->Reset();
  MapManagedWindows();
}

void TZXATM::Reset() {
  TZXSpectrum128::Reset();
  ResetBanks(RomOffset);
  LoadRom();
  if (Manager) {
    Manager->Reset();
    MapManagedWindows();
  }
}

// Without the manager the block's ROM area starts with the image's last
// page; with it the whole image is there, one page per ROM page number.
void TZXATM::LoadRom() {
  if (Manager)
    TZXSpectrum128::LoadRom();
  else
    ReadRomImage(49152);
}

void TZXATM::MapManagedWindows() {
  const TATMMemoryManager::TLayout layout{RamPages(), RomOffset, ManagedRomPages};
  Banks = Manager->Windows(layout, Port7FFD, FdfdPageMask ? PortFDFD & FdfdPageMask : -1, TrDosActive);
  MapBanks();
}

void TZXATM::UpdateHighPage() {
  if (Manager) {
    MapManagedWindows();
    return;
  }
  // Page numbers past the 32 pages wrap around (RamPage keeps the low bits).
  Banks[3] = RamPage((Port7FFD & 7) | (PortFDFD & FdfdPageMask) << 3);
  MapBanks();
}

void TZXATM::ComputeRomPage() {
  if (Manager) {
    MapManagedWindows();
    return;
  }
  TZXSpectrum128::ComputeRomPage();
}

bool TZXATM::WriteModelPort(uint16_t port, uint8_t value) {
  if (port == 0xFDFD) {
    PortFDFD = value;
    UpdateHighPage();
    return true;
  }
  if (Manager) {
    // Spectrum software is free to use these port numbers: the manager
    // listens only in system mode or while TR-DOS runs.
    if (!TrDosActive && !Manager->SystemMode()) return false;
    if ((port & 0xFF) == 0x77) {
      Manager->WriteSystemPort(port, value);
      MapManagedWindows();
      return true;
    }
    if ((port & 0xFF) == 0xF7) {
      Manager->WritePageRegister(port, value, Port7FFD);
      MapManagedWindows();
      return true;
    }
    return false;
  }
  if ((port & 0xFF00) == 0 && (port & 0x1F) == 0x1E) {
    if (port & 0x80) {
      Banks[0] = RomOffset;
      Banks[1] = 0x14000;
    } else {
      Banks[0] = 0;
      Banks[1] = 0x10000;
    }
    MapBanks();
    WriteULA(value);
    return true;
  }
  return false;
}

void TZXATM::SaveState(TQrWriter& writer) {
  TZXSpectrum128::SaveState(writer);
  if (!Manager) return;
  writer.WriteByte("ATMSystemPort", Manager->SystemValue);
  writer.WriteByte("ATMSystemAddress", Manager->SystemAddress);
  writer.WriteBinary("ATMPages", Manager->Pages.data(), static_cast<int32_t>(Manager->Pages.size()));
}

void TZXATM::LoadState(TQrReader& reader) {
  TZXSpectrum128::LoadState(reader);
  if (!Manager) return;
  Manager->SystemValue = reader.ReadByte("ATMSystemPort", Manager->SystemValue);
  Manager->SystemAddress = reader.ReadByte("ATMSystemAddress", Manager->SystemAddress);
  reader.ReadBinary("ATMPages", Manager->Pages.data(), static_cast<int32_t>(Manager->Pages.size()));
  // Every window follows from the registers, whatever offsets the document holds.
  MapManagedWindows();
}
