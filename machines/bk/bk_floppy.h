#pragma once
// The BK-0011M's floppy controller: four drives holding sector images, the
// registers 0177130-0177133, and the disk driver's ROM entry points, which
// the machine intercepts so that block reads and writes happen directly
// on the image.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/device.h"

class TK1801VM1;

class TBKFloppy : public TDevice {
 public:
  static constexpr int32_t DriveCount = 4;
  static constexpr int32_t SectorBytes = 512;
  static constexpr int32_t SectorsPerTrack = 10;
  static constexpr int32_t MinimumImage = 409600;
  // The driver's entry points 0160000-0160154 the machine intercepts.
  static constexpr uint16_t FirstEntry = 0160000, LastEntry = 0160154;
  // Error byte of the parameter block: no disk boots; a request outside
  // the drives, sides, sectors or the image.
  static constexpr uint8_t NoBoot = 6, BadRequest = 1;

  struct TImage {
    std::string FileName;
    std::vector<uint8_t> Sectors;
    bool Modified = false;
    // Named by a document or settings, outside the Floppies folder and never
    // inserted by the user here: written data stays in memory, the file is
    // never written. Inserting the image again lifts the lock.
    bool Locked = false;
    bool Present() const { return !Sectors.empty(); }
    // Tracks of the image (two sides of ten sectors each).
    int32_t Tracks() const { return static_cast<int32_t>(Sectors.size() / (2 * SectorsPerTrack * SectorBytes)); }
  };

  TBKFloppy(TMachine* machine, std::string name);
  ~TBKFloppy() override;

  // Puts an image file into drive 0..3 (index 0 is drive 1). A file of the
  // ".ELS" kind loses its first 512 bytes; anything under 409600 bytes, or
  // a file that cannot be read, leaves the drive empty (false).
  bool InsertImage(int32_t drive, const std::string& file_name);
  // Writes a changed image back to its file (the old one kept as ".BAK"),
  // then empties the drive.
  void Eject(int32_t drive);
  // Writes every changed image back, keeping the drives loaded.
  void Flush();
  const TImage& Image(int32_t drive) const { return Images[static_cast<size_t>(drive & 3)]; }

  uint8_t ReadRegister(uint16_t address);
  void WriteRegister(uint16_t address, uint8_t value);
  // The driver's entry point at the processor's PC: performs it and puts
  // the instruction to fetch in opcode; false at other addresses.
  bool Trap(TK1801VM1& cpu, uint8_t* memory, uint16_t& opcode);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

  uint16_t Control = 0, Status = 0, Data = 0;
  int32_t Position = 0;
  bool Busy = false;  // the third indicator: the driver ran this frame

 private:
  void WriteBack(TImage& image);
  bool Boot(TK1801VM1& cpu, uint8_t* memory, int32_t drive, uint16_t block);
  std::array<TImage, DriveCount> Images;
};
