/*
 * Reads a machine description's groups into the tables, then reads firmware through them. Each
 * list is cleared and refilled from numbered subgroups. ROM and monitor entries keep a path that
 * may join several files with '+'. ResolveRomParts finds each part beside the description or on
 * the search path, and ReadRomParts reads the joined parts into a private buffer before copying,
 * so a failed read leaves the caller's buffer alone.
 */
#include "framework/machine_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/folders.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "framework/text_util.h"

// More items than any description has; a larger count is malformed.
static constexpr int32_t MaxListItems = 65536;

// Reads a list group: "Count" items, each in a group named by its position.
template <typename F>
static void ReadList(TQrReader& reader, const char* group, F read_item) {
  reader.BeginGroup(group);
  int32_t count = reader.ReadInteger("Count", 0);
  // A negative Count reads nothing, and at most MaxListItems items are read.
  for (int32_t i = 0; i < count && i < MaxListItems; ++i) {
    std::string name = std::to_string(i);
    reader.BeginGroup(name);
    read_item(reader);
    reader.EndGroup(name);
  }
  reader.EndGroup(group);
}

void TMachineTables::LoadFromFile(const std::string& description_path) {
  TMemoryStream data(ReadWholeFile(description_path));
  TQrGroupBinaryReader reader(&data);
  Load(reader, ExtractFileDir(description_path));
}

void TMachineTables::Load(TQrReader& reader, const std::string& folder) {
  // Every list and the bitmap data are replaced, so nothing from an earlier description survives a
  // reload; the groups are read in this fixed order.
  Keys.clear();
  ReadList(reader, "Keys", [&](TQrReader& r) {
    int32_t index = r.ReadInteger("Index", 0);
    // For example, Index 5 with Value 'a' becomes '5=A'.
    Keys.push_back(std::to_string(index) + "=" + UpperCase(r.ReadString("Value", "")));
  });
  reader.BeginGroup("Bitmaps");
  Bitmaps.UpBitmap = reader.ReadString("UpBitmap", "");
  Bitmaps.DownBitmap = reader.ReadString("DownBitmap", "");
  Bitmaps.SelectedBitmap = reader.ReadString("SelectedBitmap", "");
  Bitmaps.UpBitmapWidth = reader.ReadInteger("UpBitmapWidth", 1);
  Bitmaps.UpBitmapHeight = reader.ReadInteger("UpBitmapHeight", 1);
  reader.EndGroup("Bitmaps");
  auto read_files = [&](const char* group, std::vector<TNamedFile>& list) {
    list.clear();
    ReadList(reader, group, [&](TQrReader& r) {
      std::string file = NormalizeSeparators(r.ReadString("FileName", ""));
      TNamedFile named{folder + file, r.ReadString("Name", "")};
      // A negative part makes no sense: the whole file is taken instead.
      named.Offset = std::max<int64_t>(r.ReadInt64("Offset", 0), 0);
      named.Length = std::max<int64_t>(r.ReadInt64("Length", 0), 0);
      list.push_back(named);
    });
  };
  read_files("Monitors", Monitors);
  read_files("Files", Roms);
  Palettes.clear();
  ReadList(reader, "Palettes", [&](TQrReader& r) {
    std::string text = r.ReadString("Value", "");
    Palettes.emplace_back(r.ReadString("Name", ""), text);
  });
  Controls.clear();
  ReadList(reader, "Controls", [&](TQrReader& r) {
    TPanelControl c;
    c.Control = r.ReadString("Control", "");
    c.Name = r.ReadString("Name", "");
    c.Left = r.ReadInteger("Left", 0);
    c.Top = r.ReadInteger("Top", 0);
    c.Width = r.ReadInteger("Width", 0);
    c.Height = r.ReadInteger("Height", 0);
    Controls.push_back(c);
  });
  Grids.clear();
  ReadList(reader, "Grids", [&](TQrReader& r) {
    TPanelGrid g;
    g.Left = r.ReadInteger("Left", 0);
    g.Top = r.ReadInteger("Top", 0);
    g.Width = r.ReadInteger("Width", 0);
    g.Height = r.ReadInteger("Height", 0);
    g.RowCount = r.ReadInteger("RowCount", 0);
    g.ColumnCount = r.ReadInteger("ColumnCount", 0);
    g.ControlWidth = r.ReadInteger("ControlWidth", 0);
    g.ControlHeight = r.ReadInteger("ControlHeight", 0);
    g.ControlIndexes = r.ReadString("ControlIndexes", "");
    Grids.push_back(g);
  });
}

// For example, a path ending in 'a.bin+b.bin' yields two parts, each resolved on its own, in the
// order of the names.
std::vector<std::string> ResolveRomParts(const std::string& path) {
  std::string folder = ExtractFileDir(path);
  std::string names = path.substr(folder.size());
  std::vector<std::string> parts;
  for (const std::string& name : Split(names, '+')) {
    std::string found = FindPathNoCase(folder + name);
    if (!FileExists(found)) found = FindFileInFolders(name, Folders().RomSearchPath());
    parts.push_back(found);
  }
  return parts;
}

std::vector<std::string> TMachineTables::MissingFirmware() const {
  std::vector<std::string> missing;
  // Names and resolved parts line up by position, and each missing name is listed once however
  // many entries need it.
  auto check = [&missing](const std::string& path) {
    std::vector<std::string> names = Split(path.substr(ExtractFileDir(path).size()), '+');
    std::vector<std::string> found = ResolveRomParts(path);
    for (size_t i = 0; i < names.size() && i < found.size(); ++i)
      if (found[i].empty() && !names[i].empty() &&
          std::find(missing.begin(), missing.end(), names[i]) == missing.end())
        missing.push_back(names[i]);
  };
  for (const TNamedFile& rom : Roms) check(rom.Path);
  // An out-of-range SelectedMonitor adds no monitor to check.
  if (SelectedMonitor >= 0 && size_t(SelectedMonitor) < Monitors.size()) check(Monitors[size_t(SelectedMonitor)].Path);
  return missing;
}

// For example, with two parts of 16384 bytes, offset 16384 and size 16384, the first part is
// skipped whole (its size is taken off skip) and the second fills the buffer from its start.
bool ReadRomParts(const std::string& path, void* buffer, size_t size, int64_t offset, int64_t length) {
  std::vector<std::string> parts = ResolveRomParts(path);
  for (const std::string& part : parts)
    if (part.empty()) return false;  // leave the buffer as it was
  // Length can only shrink the read; it never enlarges it past the buffer.
  if (length > 0 && static_cast<uint64_t>(length) < size) size = static_cast<size_t>(length);
  // Read into a buffer of our own, so a part that fails halfway changes nothing.
  std::vector<uint8_t> image(size);
  size_t at = 0;
  int64_t skip = std::max<int64_t>(offset, 0);
  // Parts are still opened once the buffer is full, so an unreadable later part still gives false.
  for (const std::string& part : parts) {
    try {
      TFileStream file(part, TFileStream::TMode::Read);
      const int64_t part_size = file.Size();
      if (skip >= part_size) {
        skip -= part_size;
        continue;
      }
      file.Seek(skip);
      skip = 0;
      if (at < size) at += file.Read(image.data() + at, size - at);
    } catch (const std::exception&) {
      return false;
    }
  }
  // Only the bytes read are copied, and the rest of the caller's buffer keeps its contents. An
  // offset past all parts reads nothing and still returns true.
  std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t*>(buffer));
  return true;
}

bool TMachineTables::ReadRomFile(const std::string& name, void* buffer, size_t size) const {
  // A missing or unreadable file still answers true: the name is listed.
  return ReadRom(name, buffer, size) != TRomStatus::NotListed;
}

TRomStatus TMachineTables::ReadRom(const std::string& name, void* buffer, size_t size) const {
  // The first entry with exactly this name answers; later entries with the same name are never
  // read.
  for (const TNamedFile& rom : Roms)
    if (rom.Name == name)
      return ReadRomParts(rom.Path, buffer, size, rom.Offset, rom.Length) ? TRomStatus::Read : TRomStatus::Unreadable;
  return TRomStatus::NotListed;
}

bool TMachineTables::ReadMonitorFile(void* buffer, size_t size) const {
  // With no monitor selected in range there is nothing to read.
  if (SelectedMonitor < 0 || size_t(SelectedMonitor) >= Monitors.size()) return false;
  const TNamedFile& monitor = Monitors[size_t(SelectedMonitor)];
  return ReadRomParts(monitor.Path, buffer, size, monitor.Offset, monitor.Length);
}
