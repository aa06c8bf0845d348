// The Vector-06C's saved state and settings. Every value read back is
// brought into range before the hooks use it.
#include <algorithm>

#include "chips/memory/memory.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/vector06c/vector06c.h"

namespace {

// The mouse and joystick fields as the state lists them.
struct TFlag {
  // The key the flag is written under and read back from; renaming it makes older files fall back
  // to the field's current value.
  const char* Name;
  // A pointer to a bool member, so SaveState and LoadState reach every flag with one this->* loop
  // instead of a line per field.
  bool TVector06C::*Field;
};
// The loops in SaveState and LoadState walk this table in the same order, so a row added here is
// saved and restored with no other change.
constexpr TFlag InputFlags[] = {
    {"Mouse_Left", &TVector06C::Mouse_Left},
    {"Mouse_Right", &TVector06C::Mouse_Right},
    {"Mouse_Up", &TVector06C::Mouse_Up},
    {"Mouse_Down", &TVector06C::Mouse_Down},
    {"Mouse_Button1", &TVector06C::Mouse_Button1},
    {"Mouse_Button2", &TVector06C::Mouse_Button2},
    {"FirstJoystick_P_Left", &TVector06C::FirstJoystick_P_Left},
    {"FirstJoystick_P_Right", &TVector06C::FirstJoystick_P_Right},
    {"FirstJoystick_P_Up", &TVector06C::FirstJoystick_P_Up},
    {"FirstJoystick_P_Down", &TVector06C::FirstJoystick_P_Down},
    {"FirstJoystick_P_Button1", &TVector06C::FirstJoystick_P_Button1},
    {"FirstJoystick_P_Button2", &TVector06C::FirstJoystick_P_Button2},
    {"SecondJoystick_P_Left", &TVector06C::SecondJoystick_P_Left},
    {"SecondJoystick_P_Right", &TVector06C::SecondJoystick_P_Right},
    {"SecondJoystick_P_Up", &TVector06C::SecondJoystick_P_Up},
    {"SecondJoystick_P_Down", &TVector06C::SecondJoystick_P_Down},
    {"SecondJoystick_P_Button1", &TVector06C::SecondJoystick_P_Button1},
    {"SecondJoystick_P_Button2", &TVector06C::SecondJoystick_P_Button2},
    {"Joystick_USPID_Left", &TVector06C::Joystick_USPID_Left},
    {"Joystick_USPID_Right", &TVector06C::Joystick_USPID_Right},
    {"Joystick_USPID_Up", &TVector06C::Joystick_USPID_Up},
    {"Joystick_USPID_Down", &TVector06C::Joystick_USPID_Down},
    {"Joystick_USPID_Button", &TVector06C::Joystick_USPID_Button},
};

// Walked by SaveSettings and LoadSettings instead, so these flags go with the settings and not
// with a saved state.
constexpr TFlag SettingFlags[] = {
    {"Video_MemoryChange", &TVector06C::Video_MemoryChange},
    {"Video_ModeChange", &TVector06C::Video_ModeChange},
    {"Video_PaletteChange", &TVector06C::Video_PaletteChange},
    {"Mouse_Enabled", &TVector06C::Mouse_Enabled},
    {"FirstJoystick_P_Enabled", &TVector06C::FirstJoystick_P_Enabled},
    {"SecondJoystick_P_Enabled", &TVector06C::SecondJoystick_P_Enabled},
    {"Joystick_USPID_Enabled", &TVector06C::Joystick_USPID_Enabled},
    {"RSoundEnabled", &TVector06C::RSoundEnabled},
    {"EPROMEnabled", &TVector06C::EPROMEnabled},
};

}  // namespace

// The base computer's state is written first, then this machine's values under fixed keys.
// LoadState reads the same keys with the current value as fallback, so a key missing from a file
// leaves that field as it was.
void TVector06C::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteBoolean("Key_SS_Pressed", Key_SS_Pressed);
  writer.WriteBoolean("Key_US_Pressed", Key_US_Pressed);
  writer.WriteBoolean("Key_RusLat_Pressed", Key_RusLat_Pressed);
  writer.WriteBoolean("RusLatIndicator", RusLatIndicator);
  writer.WriteBoolean("ROMActive", ROMActive);
  // The three block numbers are written as whole bytes; LoadState keeps only their low two bits.
  writer.WriteByte("RAMDiskBlockAsRAM", RAMDiskBlockAsRAM);
  writer.WriteByte("RAMDiskBlockAsStack", RAMDiskBlockAsStack);
  writer.WriteBoolean("RAMDiskAsRAMEnabled", RAMDiskAsRAMEnabled);
  writer.WriteBoolean("RAMDiskAsStackEnabled", RAMDiskAsStackEnabled);
  writer.WriteByte("RAMDiskAsRAMBlock", RAMDiskAsRAMBlock);
  for (const TFlag& flag : InputFlags) writer.WriteBoolean(flag.Name, this->*flag.Field);
  writer.WriteInteger("NewPosition", NewPosition);
  writer.WriteInteger("Border", Border);
  writer.WriteBoolean("Mode512", Mode512);
  writer.WriteInteger("OldPosition", OldPosition);
  writer.WriteInteger("OldBorder", OldBorder);
  writer.WriteBoolean("OldMode512", OldMode512);
  writer.WriteByte("OffsetY", OffsetY);
  // Raw bytes at each buffer's current size; LoadState reads them back into buffers of the same
  // sizes.
  writer.WriteBinary("KeyboardRows", KeyboardRows.data(), static_cast<int32_t>(KeyboardRows.size()));
  writer.WriteBinary("ColorsIndexes", ColorsIndexes.data(), static_cast<int32_t>(ColorsIndexes.size()));
  writer.WriteBinary("RAMDisk", Disk->Data(), Disk->Size());
}

// Reads in the order SaveState writes, then brings each number into range: block numbers to 0..3,
// border colours to 0..15, beam positions to 0..FramePositions. For example, a stored OldBorder of
// 0x1A becomes 10 and a NewPosition of -5 becomes 0.
void TVector06C::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  Key_SS_Pressed = reader.ReadBoolean("Key_SS_Pressed", Key_SS_Pressed);
  Key_US_Pressed = reader.ReadBoolean("Key_US_Pressed", Key_US_Pressed);
  Key_RusLat_Pressed = reader.ReadBoolean("Key_RusLat_Pressed", Key_RusLat_Pressed);
  RusLatIndicator = reader.ReadBoolean("RusLatIndicator", RusLatIndicator);
  ROMActive = reader.ReadBoolean("ROMActive", ROMActive);
  // The & 3 keeps any stored byte a valid block number; a stored 6 becomes 2.
  RAMDiskBlockAsRAM = reader.ReadByte("RAMDiskBlockAsRAM", RAMDiskBlockAsRAM) & 3;
  RAMDiskBlockAsStack = reader.ReadByte("RAMDiskBlockAsStack", RAMDiskBlockAsStack) & 3;
  RAMDiskAsRAMEnabled = reader.ReadBoolean("RAMDiskAsRAMEnabled", RAMDiskAsRAMEnabled);
  RAMDiskAsStackEnabled = reader.ReadBoolean("RAMDiskAsStackEnabled", RAMDiskAsStackEnabled);
  RAMDiskAsRAMBlock = reader.ReadByte("RAMDiskAsRAMBlock", RAMDiskAsRAMBlock) & 3;
  for (const TFlag& flag : InputFlags) this->*flag.Field = reader.ReadBoolean(flag.Name, this->*flag.Field);
  // Both positions are clamped because DrawUpTo draws from OldPosition up to NewPosition and must
  // stay inside the frame.
  NewPosition = std::clamp(reader.ReadInteger("NewPosition", NewPosition), 0, FramePositions);
  Border = reader.ReadInteger("Border", Border) & 0x0F;
  Mode512 = reader.ReadBoolean("Mode512", Mode512);
  OldPosition = std::clamp(reader.ReadInteger("OldPosition", OldPosition), 0, FramePositions);
  OldBorder = reader.ReadInteger("OldBorder", OldBorder) & 0x0F;
  OldMode512 = reader.ReadBoolean("OldMode512", OldMode512);
  // No mask is needed: a byte already spans the 256 rows that the screen code wraps with & 0xFF.
  OffsetY = reader.ReadByte("OffsetY", OffsetY);
  reader.ReadBinary("KeyboardRows", KeyboardRows.data(), static_cast<int32_t>(KeyboardRows.size()));
  reader.ReadBinary("ColorsIndexes", ColorsIndexes.data(), static_cast<int32_t>(ColorsIndexes.size()));
  reader.ReadBinary("RAMDisk", Disk->Data(), Disk->Size());
  // The old palette copy is not saved: the picture goes on with the palette
  // the program set last.
  OldColors = ColorsIndexes;
  // Called after every paging field above has been read, so the map it builds uses the loaded
  // values.
  UpdateMemoryMap();
  // Comes last, once RAM, palette, border and offset all hold their loaded values.
  PictureChanged();
}

// Base settings first, then the flag table, then the EPROM name, the EDD flag and the EDD name;
// LoadSettings keeps the same order.
void TVector06C::SaveSettings(TQrWriter& writer) {
  TComputer::SaveSettings(writer);
  for (const TFlag& flag : SettingFlags) writer.WriteBoolean(flag.Name, this->*flag.Field);
  writer.WriteString("EPROMFileName", EpromFile);
  writer.WriteBoolean("EDDEnabled", EDDEnabled);
  writer.WriteString("EDDFileName", EddFile);
}

void TVector06C::LoadSettings(TQrReader& reader) {
  TComputer::LoadSettings(reader);
  for (const TFlag& flag : SettingFlags) this->*flag.Field = reader.ReadBoolean(flag.Name, this->*flag.Field);
  // The name goes through the setter instead of straight into the field; the current name is the
  // fallback when the key is absent.
  SetEPROMFileName(reader.ReadString("EPROMFileName", EpromFile));
  EDDEnabled = reader.ReadBoolean("EDDEnabled", EDDEnabled);
  SetEDDFileName(reader.ReadString("EDDFileName", EddFile));
}
