#pragma once
// The tables a machine's description supplies when the machine is built:
// the typed-text key table, the control-panel data, monitor and ROM files
// and the palettes. They are replaced at every machine build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TQrReader;

struct TPanelControl {
  std::string Control;  // "BUTTON…", "TRACKBAR…", "BULB…" or "SEGMENT…"
  std::string Name;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TPanelGrid {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t RowCount = 0, ColumnCount = 0, ControlWidth = 0, ControlHeight = 0;
  std::string ControlIndexes;
};

struct TPanelBitmaps {
  std::string UpBitmap, DownBitmap, SelectedBitmap;
  int32_t UpBitmapWidth = 1, UpBitmapHeight = 1;
};

struct TNamedFile {
  std::string Path;  // as named by the description: folder of the description + "FileName"
  std::string Name;
  // The part of the file the entry stands for: "Offset" bytes skipped, then
  // at most "Length" bytes (0: to the end), so one image can serve several
  // entries without being cut.
  int64_t Offset = 0;
  int64_t Length = 0;
};

// How reading a firmware file named by the description went.
enum class TRomStatus {
  NotListed,   // the description names no file for it
  Read,        // read (a short file fills what it has)
  Unreadable,  // listed, but missing or unreadable: the buffer keeps its contents
};

class TMachineTables {
 public:
  // Reads the description file; throws EEmulatorError when it cannot be read.
  void LoadFromFile(const std::string& description_path);
  void Load(TQrReader& reader, const std::string& description_folder);

  std::vector<std::string> Keys;  // "index=VALUE"
  TPanelBitmaps Bitmaps;
  std::vector<TNamedFile> Monitors;
  std::vector<TNamedFile> Roms;
  std::vector<std::pair<std::string, std::string>> Palettes;  // (name, palette text)
  std::vector<TPanelControl> Controls;
  std::vector<TPanelGrid> Grids;
  int SelectedMonitor = 0;

  // The firmware files the machine would read that are not found beside the
  // description nor on the firmware search path: every part of every ROM
  // file and of the selected monitor, by the names the description gives.
  std::vector<std::string> MissingFirmware() const;

  // See TMachineEnvironment: false only when no ROM of that name is listed.
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) const;
  TRomStatus ReadRom(const std::string& name, void* buffer, size_t size) const;
  bool ReadMonitorFile(void* buffer, size_t size) const;
};

// A description's "FileName" may join several files with "+"; each part is
// looked for beside the description, then on the firmware search path.
// Returns the parts found on disk, in order; a part not found gives an empty text.
std::vector<std::string> ResolveRomParts(const std::string& path);
// Reads the parts one after the other into the buffer, up to its size,
// skipping the first `offset` bytes of the joined parts and reading at most
// `length` of them (0: no limit). False when a part is missing or cannot be
// read; the buffer then keeps its contents.
bool ReadRomParts(const std::string& path, void* buffer, size_t size, int64_t offset = 0, int64_t length = 0);
