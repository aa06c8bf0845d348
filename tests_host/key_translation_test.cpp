#include "host/key_translation.h"

#include <gtest/gtest.h>

#include <Qt>

#include "framework/virtual_keys.h"

namespace {
struct TKeyCase {
  const char* Name;
  int QtKey;
  bool Keypad;
  uint32_t Native;  // X11 key code (evdev + 8), 0 for synthetic events
  uint16_t Key;
  uint16_t Scan;
};

// Native codes as an evdev keyboard gives them under X11.
const TKeyCase Cases[] = {
    {"left Ctrl", Qt::Key_Control, false, 37, vk::LControl, 0x1D},
    {"right Ctrl", Qt::Key_Control, false, 105, vk::RControl, 0x11D},
    {"left Shift", Qt::Key_Shift, false, 50, vk::LShift, 0x2A},
    {"right Shift", Qt::Key_Shift, false, 62, vk::RShift, 0x36},
    {"left Alt", Qt::Key_Alt, false, 64, vk::LMenu, 0x38},
    {"right Alt", Qt::Key_AltGr, false, 108, vk::RMenu, 0x138},
    {"F10 with Alt", Qt::Key_F10, false, 76, vk::F1 + 9, 0x44},
    {"keypad 7 with Num Lock", Qt::Key_7, true, 79, vk::Numpad0 + 7, 0x47},
    {"keypad 7 without Num Lock", Qt::Key_Home, true, 79, vk::Home, 0x47},
    {"keypad Enter", Qt::Key_Enter, true, 104, vk::Return, 0x11C},
    {"keypad divide", Qt::Key_Slash, true, 106, vk::Divide, 0x135},
    {"keypad minus", Qt::Key_Minus, true, 82, vk::Subtract, 0x4A},
    {"main Enter", Qt::Key_Return, false, 36, vk::Return, 0x1C},
    {"Home block", Qt::Key_Home, false, 110, vk::Home, 0x147},
    {"Pause", Qt::Key_Pause, false, 127, vk::Pause, 0x45},
    {"Num Lock", Qt::Key_NumLock, false, 77, vk::NumLock, 0x145},
    {"menu key", Qt::Key_Menu, false, 135, vk::Apps, 0x15D},
    // Positional: the key right of Tab is Q even when the layout says otherwise.
    {"Q on a Cyrillic layout", 0x0419, false, 24, 'Q', 0x10},
    {"Z", Qt::Key_Z, false, 52, 'Z', 0x2C},
    {"F12", Qt::Key_F12, false, 96, vk::F12, 0x58},
    // Synthetic events carry no native code: the Qt key decides.
    {"synthetic A", Qt::Key_A, false, 0, 'A', 0x1E},
    {"synthetic Pause", Qt::Key_Pause, false, 0, vk::Pause, 0x45},
    {"synthetic keypad 3", Qt::Key_3, true, 0, vk::Numpad0 + 3, 0x51},
    {"synthetic keypad Enter", Qt::Key_Enter, true, 0, vk::Return, 0x11C},
    {"synthetic menu key", Qt::Key_Menu, false, 0, vk::Apps, 0x15D},
};
}  // namespace

TEST(HostKeys, TranslatesByPosition) {
  for (const TKeyCase& c : Cases) {
    TTranslatedKey key = TranslateHostKey(c.QtKey, c.Keypad, c.Native);
    EXPECT_EQ(key.Key, c.Key) << c.Name;
    EXPECT_EQ(key.Scan, c.Scan) << c.Name;
  }
}

TEST(HostKeys, KeyDataCarriesTheMessageFlags) {
  EXPECT_EQ(KeyDownData(0x11D, false), 0x11D);
  EXPECT_EQ(KeyDownData(0x44, true), 0x2044);  // context flag: Alt held
  EXPECT_EQ(KeyUpData(0x1D), 0xC01D);           // previous state and transition
}
