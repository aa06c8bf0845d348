// The Vector-06C keyboard: eight scan lines of eight keys, read through
// PPI1, the three modifier keys on port C, the control-panel buttons, and
// the reset keys F9, F11 and F12.
#include "cpu/i8080/intel8080.h"
#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"
#include "machines/vector06c/vector06c.h"

namespace {

struct TCell {
  uint8_t Row, Bit;
};

// Host keys by matrix cell; 0 where only the control panel reaches the key.
constexpr uint16_t HostKeys[8][8] = {
    {vk::Tab, vk::Next, vk::Return, vk::Back, vk::Left, vk::Up, vk::Right, vk::Down},
    {vk::Home, vk::Prior, vk::Escape, vk::F1, vk::F1 + 1, vk::F1 + 2, vk::F1 + 3, vk::F1 + 4},
    {'0', '1', '2', '3', '4', '5', '6', '7'},
    {'8', '9', 0, 0, 0, vk::OemPlus, 0, vk::Oem2},
    {0, 'A', 'B', 'C', 'D', 'E', 'F', 'G'},
    {'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'},
    {'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W'},
    {'X', 'Y', 'Z', vk::Oem4, vk::Oem5, vk::Oem6, vk::Oem3, vk::Space},
};

// Control-panel button n (1..70) -> matrix cell; Row 0xFF: no key. The
// three modifier buttons are handled apart.
constexpr TCell None{0xFF, 0};
constexpr TCell PanelCells[71] = {
    None,                                                          // 0
    {3, 3}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7},  // 1..8
    {3, 0}, {3, 1}, {2, 0}, {3, 5}, {3, 7}, {5, 2}, {4, 3}, {6, 5},  // 9..16
    {5, 3}, {4, 5}, {5, 6}, {4, 7}, {7, 3}, {7, 5}, {7, 2}, {5, 0},  // 17..24
    {3, 2}, None,   {4, 6}, {7, 1}, {6, 7}, {4, 1}, {6, 0}, {6, 2},  // 25..32
    {5, 7}, {5, 4}, {4, 4}, {6, 6}, {7, 4}, {3, 6}, None,   {6, 1},  // 33..40
    {7, 6}, {6, 3}, {5, 5}, {5, 1}, {6, 4}, {7, 0}, {4, 2}, {4, 0},  // 41..48
    {3, 4}, {0, 2}, None,   {0, 0}, {7, 7}, {0, 1}, {0, 3}, {0, 2},  // 49..56
    None,   None,   {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 2},  // 57..64
    {1, 0}, {0, 5}, {1, 1}, {0, 4}, {0, 7}, {0, 6},                  // 65..70
};

}  // namespace

void TVector06C::SampleHostJoystick() {
  // The first host joystick, when there is one, is the first "P" joystick.
  const THostJoystick pad = MachineEnvironment().HostJoystick();
  if (!pad.Present) return;
  FirstJoystick_P_Left = pad.Left;
  FirstJoystick_P_Right = pad.Right;
  FirstJoystick_P_Up = pad.Up;
  FirstJoystick_P_Down = pad.Down;
  FirstJoystick_P_Button1 = pad.Fire;
}

void TVector06C::ScanKeyboard() {
  KeyboardRows.fill(0xFF);
  for (int row = 0; row < 8; ++row)
    for (int bit = 0; bit < 8; ++bit)
      if (const uint16_t key = HostKeys[row][bit]; key && IsHostKeyDown(key))
        KeyboardRows[static_cast<size_t>(row)] &= static_cast<uint8_t>(~(1 << bit));
  Key_SS_Pressed = IsHostKeyDown(vk::Shift);
  Key_US_Pressed = IsHostKeyDown(vk::Control);
  Key_RusLat_Pressed = IsHostKeyDown(vk::Menu);
  if (Joystick_USPID_Enabled) {
    Joystick_USPID_Button = IsHostKeyDown(vk::Space);
    Joystick_USPID_Left = IsHostKeyDown(vk::Left);
    Joystick_USPID_Down = IsHostKeyDown(vk::Down);
    Joystick_USPID_Right = IsHostKeyDown(vk::Right);
    Joystick_USPID_Up = IsHostKeyDown(vk::Up);
  }
  SampleHostJoystick();
  // A pending control-panel key is applied once.
  const int32_t panel = PendingPanelKey;
  PendingPanelKey = 0;
  if (panel == PanelShift) Key_SS_Pressed = true;
  else if (panel == PanelCtrl) Key_US_Pressed = true;
  else if (panel == PanelRusLat) Key_RusLat_Pressed = true;
  else if (panel > 0 && panel < 71 && PanelCells[panel].Row != 0xFF)
    KeyboardRows[PanelCells[panel].Row] &= static_cast<uint8_t>(~(1 << PanelCells[panel].Bit));
}

void TVector06C::ControlNotify(int a, int b) {
  if (a == 0) PendingPanelKey = b;
}

void TVector06C::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == vk::F12 || key == vk::F1 + 8) {
    // The processor restarts at 0000 with the ROM switched out.
    ROMActive = false;
    UpdateMemoryMap();
    ResetProcessor();
  } else if (key == vk::F1 + 10) {
    ROMActive = true;
    UpdateMemoryMap();
    ResetProcessor();
  }
  ScanKeyboard();
}

void TVector06C::KeyUp(uint16_t& key, TShiftState shift) { ScanKeyboard(); }
