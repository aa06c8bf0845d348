/*
 * Serves the disk driver at its entry points instead of modelling the disk itself. Trap, run when
 * the processor fetches at a driver address, boots, moves sector bytes or resets the parameter
 * block between memory and images held whole in memory, then makes the driver routine return. The
 * registers only latch values. InsertImage fills the slot drive & 3, and WriteBack saves a
 * modified image on eject, flush or destruction with a .BAK copy. It does not write a Locked
 * image, which LoadSettings makes of any image the environment does not trust.
 */
#include "machines/bk/bk_floppy.h"

#include <algorithm>
#include <filesystem>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/debug_log.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"

namespace {

// Addresses wrap at 16 bits: a word at 0177777 takes its high byte from address 0.
uint16_t WordAt(const uint8_t* memory, uint16_t address) {
  return static_cast<uint16_t>(memory[address] | memory[static_cast<uint16_t>(address + 1)] << 8);
}

void SetWord(uint8_t* memory, uint16_t address, uint16_t value) {
  memory[address] = static_cast<uint8_t>(value);
  memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
}

void SetByte(uint8_t* memory, uint16_t address, uint8_t value) { memory[address] = value; }

// The driver's parameter block at p, as its initialisation leaves it.
void InitialiseBlock(uint8_t* memory, uint16_t p) {
  SetByte(memory, p, 0);
  SetWord(memory, static_cast<uint16_t>(p + 04), 0177777);
  SetWord(memory, static_cast<uint16_t>(p + 06), 0177777);
  SetWord(memory, static_cast<uint16_t>(p + 010), 10000);
  SetWord(memory, static_cast<uint16_t>(p + 012), 10000);
  SetWord(memory, static_cast<uint16_t>(p + 014), 32);
  // This byte is the high half of the word at +014, so it must follow that write: the word ends as
  // 32 in the low byte and 20 in the high one.
  SetByte(memory, static_cast<uint16_t>(p + 015), 20);
  SetByte(memory, static_cast<uint16_t>(p + 016), 0);
  SetWord(memory, static_cast<uint16_t>(p + 022), 0);
  SetWord(memory, static_cast<uint16_t>(p + 024), 0);
  SetWord(memory, static_cast<uint16_t>(p + 060), 10);
}

}  // namespace

TBKFloppy::TBKFloppy(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

TBKFloppy::~TBKFloppy() {
  // A machine change or the program's end keeps what was written.
  try {
    // No exception may leave the destructor, so a failed write is only logged.
    Flush();
  } catch (const std::exception& error) {
    Log().Write(std::string("Floppy image not written back: ") + error.what());
  }
}

bool TBKFloppy::InsertImage(int32_t drive, const std::string& file_name) {
  // A modified image is written back first, and the slot is cleared before reading. A failed read
  // or a too-small file therefore leaves the drive empty.
  TImage& image = Images[static_cast<size_t>(drive & 3)];
  if (image.Modified) WriteBack(image);
  image = TImage{};
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(file_name);
  } catch (const std::exception&) {
    return false;
  }
  // An .ELS file loses its first 512 bytes, or all of them if it is shorter, before the size
  // check.
  if (UpperCase(ExtractFileExt(file_name)) == ".ELS") bytes.erase(bytes.begin(), bytes.begin() + std::min<size_t>(512, bytes.size()));
  if (bytes.size() < static_cast<size_t>(MinimumImage)) return false;
  image.FileName = file_name;
  image.Sectors = std::move(bytes);
  return true;
}

void TBKFloppy::WriteBack(TImage& image) {
  if (!image.Modified || image.FileName.empty()) return;
  // Modified is cleared first, so a locked image or a write that throws is not tried again for the
  // same changes.
  image.Modified = false;
  if (image.Locked) {
    Log().Write("TBKFloppy: " + image.FileName + " was named by a document; its changes are not written");
    return;
  }
  std::vector<uint8_t> bytes = image.Sectors;
  if (UpperCase(ExtractFileExt(image.FileName)) == ".ELS") {
    // The 512-byte header the image was read without goes back in front.
    std::vector<uint8_t> old = ReadWholeFile(image.FileName);
    old.resize(std::min<size_t>(512, old.size()));
    bytes.insert(bytes.begin(), old.begin(), old.end());
  }
  std::error_code ignored;
  // The old file is copied to .BAK with errors ignored, and the write goes ahead either way.
  std::filesystem::copy_file(image.FileName, ChangeFileExt(image.FileName, ".BAK"),
                             std::filesystem::copy_options::overwrite_existing, ignored);
  WriteWholeFile(image.FileName, bytes.data(), bytes.size());
}

void TBKFloppy::Eject(int32_t drive) {
  TImage& image = Images[static_cast<size_t>(drive & 3)];
  WriteBack(image);
  image = TImage{};
}

void TBKFloppy::Flush() {
  for (TImage& image : Images) WriteBack(image);
}

// The registers without the disk's rotation: the drive reports ready at
// track 0 and no data.
uint8_t TBKFloppy::ReadRegister(uint16_t address) {
  switch (address & 3) {
    case 0: return static_cast<uint8_t>(Status);
    case 1: return static_cast<uint8_t>(Status >> 8);
    // Reading either data byte clears status bit 7 (0200).
    case 2: Status &= static_cast<uint16_t>(~0200); return static_cast<uint8_t>(Data);
    default: Status &= static_cast<uint16_t>(~0200); return static_cast<uint8_t>(Data >> 8);
  }
}

void TBKFloppy::WriteRegister(uint16_t address, uint8_t value) {
  switch (address & 3) {
    case 0: Control = static_cast<uint16_t>((Control & 0xFF00) | value); break;
    case 1: Control = static_cast<uint16_t>((Control & 0x00FF) | value << 8); break;
    case 2: Data = static_cast<uint16_t>((Data & 0xFF00) | value); break;
    default: Data = static_cast<uint16_t>((Data & 0x00FF) | value << 8); break;
  }
}

bool TBKFloppy::Boot(TK1801VM1& cpu, uint8_t* memory, int32_t drive, uint16_t p) {
  // The block and R0-R3 are set before the drive check, so a failed attempt still leaves them. The
  // first sector is copied to 01000 even when its first word is not 0240, which fails the boot.
  // Success leaves PC at 01000 and C clear.
  InitialiseBlock(memory, p);
  cpu.R[3] = p;
  cpu.R[0] = 0;
  cpu.R[1] = 256;
  cpu.R[2] = 01000;
  const TImage& image = Images[static_cast<size_t>(drive)];
  if (!image.Present()) return false;
  std::copy_n(image.Sectors.begin(), SectorBytes, memory + 01000);
  cpu.R[0] = static_cast<uint16_t>(drive);
  SetByte(memory, static_cast<uint16_t>(p + 034), static_cast<uint8_t>(drive));
  if (WordAt(memory, 01000) != 0240) return false;
  cpu.SetPC(01000);
  cpu.C = false;
  return true;
}

bool TBKFloppy::Trap(TK1801VM1& cpu, uint8_t* memory, uint16_t& opcode) {
  const uint16_t pc = cpu.GetPC();
  // Odd addresses, addresses outside the driver range, and entries other than 0160000-0160012 and
  // 0160154 run the ROM code unchanged.
  if ((pc & 1) || pc < FirstEntry || pc > LastEntry) return false;
  const bool known = pc <= 0160012 || pc == 0160154;
  if (!known) return false;
  // Side effects only at the entry points themselves.
  Busy = true;
  cpu.AddTacts(10000);
  SetByte(memory, 052, 0);
  const uint16_t p = cpu.R[3];
  cpu.R[4] = 0177130;
  auto fail = [&](uint8_t error) {
    SetByte(memory, static_cast<uint16_t>(p + 057), error);
    cpu.C = true;
  };
  auto done = [&](uint16_t next_address) {
    cpu.R[1] = 0;
    cpu.R[2] = next_address;
    cpu.R[5] = 0177132;
    cpu.C = false;
    SetByte(memory, static_cast<uint16_t>(p + 057), 0);
  };
  // The fetched instruction becomes RTS PC, so the routine returns to its caller at once with the
  // results set below.
  opcode = 0207;  // RTS PC
  switch (pc) {
    case 0160000: {
      opcode = 0240;  // NOP: the ROM goes on from a failed boot or from 01000
      for (int32_t drive = 0; drive < DriveCount; ++drive)
        if (Boot(cpu, memory, drive, 02000)) return true;
      fail(NoBoot);
      return true;
    }
    case 0160002: {
      const uint16_t drive = cpu.R[0];
      if (drive >= DriveCount || !Boot(cpu, memory, drive, p)) fail(NoBoot);
      return true;
    }
    case 0160004: {
      const uint8_t drive = memory[static_cast<uint16_t>(p + 034)];
      if (drive >= DriveCount || !Images[drive].Present()) {
        fail(BadRequest);
        return true;
      }
      TImage& image = Images[drive];
      // R0 is the sector, R1 a signed word count and R2 the address; a negative count copies
      // memory into the image. With 512-byte sectors, R0 = 2 and R1 = 0177400 (-256) move 512
      // bytes from R2 into image bytes 1024-1535 and mark the image Modified.
      SetWord(memory, static_cast<uint16_t>(p + 030), cpu.R[1]);
      SetWord(memory, static_cast<uint16_t>(p + 026), cpu.R[2]);
      const int64_t start = int64_t{cpu.R[0]} * SectorBytes;
      const int16_t words = static_cast<int16_t>(cpu.R[1]);
      const int64_t count = std::abs(int32_t{words}) * 2;
      // The whole transfer must fit in the image, or nothing moves.
      if (start + count > static_cast<int64_t>(image.Sectors.size())) {
        fail(BadRequest);
        return true;
      }
      uint16_t address = cpu.R[2];
      // Going through the processor's ReadByte and WriteByte applies the current window mapping,
      // and the address wraps at 16 bits.
      for (int64_t i = 0; i < count; ++i, ++address) {
        uint8_t& byte = image.Sectors[static_cast<size_t>(start + i)];
        if (words < 0)
          byte = cpu.ReadByte(address);
        else
          cpu.WriteByte(address, byte);
      }
      if (words < 0 && count > 0) image.Modified = true;
      done(static_cast<uint16_t>(cpu.R[2] + count));
      return true;
    }
    case 0160006:
    case 0160154: {
      const uint8_t drive = memory[static_cast<uint16_t>(p + 034)];
      const uint16_t address = WordAt(memory, static_cast<uint16_t>(p + 026));
      const int64_t count = int64_t{WordAt(memory, static_cast<uint16_t>(p + 030))} * 2;
      const int32_t side = memory[static_cast<uint16_t>(p + 032)];
      const int32_t track = memory[static_cast<uint16_t>(p + 033)];
      const int32_t sector = memory[static_cast<uint16_t>(p + 035)];
      if (drive >= DriveCount || !Images[drive].Present() || side > 1 || sector < 1 || sector > SectorsPerTrack) {
        fail(BadRequest);
        return true;
      }
      const TImage& image = Images[drive];
      // This entry only reads. With ten 512-byte sectors, track 3, side 1, sector 5 starts at
      // ((3*2+1)*10+4)*512 = 37888. The track is bounded only by the size check.
      const int64_t start = ((int64_t{track} * 2 + side) * SectorsPerTrack + sector - 1) * SectorBytes;
      if (start + count > static_cast<int64_t>(image.Sectors.size())) {
        fail(BadRequest);
        return true;
      }
      for (int64_t i = 0; i < count; ++i)
        cpu.WriteByte(static_cast<uint16_t>(address + i), image.Sectors[static_cast<size_t>(start + i)]);
      done(static_cast<uint16_t>(address + count));
      return true;
    }
    // No result is set: C and the error byte at +057 keep their values.
    case 0160010: InitialiseBlock(memory, p); return true;
    default: return true;  // 0160012: nothing
  }
}

void TBKFloppy::Reset() {
  // Only the registers are cleared; inserted images stay.
  Control = 0;
  Status = 0;
  Data = 0;
  Position = 0;
}

void TBKFloppy::SaveState(TQrWriter& writer) {
  writer.WriteWord("Control", Control);
  writer.WriteWord("Status", Status);
  writer.WriteWord("Data", Data);
  writer.WriteInteger("Position", Position);
}

void TBKFloppy::LoadState(TQrReader& reader) {
  Control = reader.ReadWord("Control", Control);
  Status = reader.ReadWord("Status", Status);
  Data = reader.ReadWord("Data", Data);
  Position = std::max(0, reader.ReadInteger("Position", Position));
}

void TBKFloppy::SaveSettings(TQrWriter& writer) {
  for (int32_t drive = 0; drive < DriveCount; ++drive) {
    const std::string group = "Image" + std::to_string(drive + 1);
    writer.BeginGroup(group);
    writer.WriteString("FileName", Images[static_cast<size_t>(drive)].FileName);
    writer.EndGroup(group);
  }
}

void TBKFloppy::LoadSettings(TQrReader& reader) {
  for (int32_t drive = 0; drive < DriveCount; ++drive) {
    const std::string group = "Image" + std::to_string(drive + 1);
    reader.BeginGroup(group);
    // The current name is the default, so a missing entry changes nothing. An empty name ejects,
    // and an unchanged one keeps the image and its Locked flag. A new image is locked unless the
    // environment trusts it.
    const std::string name = reader.ReadString("FileName", Images[static_cast<size_t>(drive)].FileName);
    reader.EndGroup(group);
    if (name.empty())
      Eject(drive);
    else if (name != Images[static_cast<size_t>(drive)].FileName && InsertImage(drive, name))
      Images[static_cast<size_t>(drive)].Locked = !MachineEnvironment().DiskImageTrusted(name);
  }
}
