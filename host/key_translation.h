#pragma once
// Host key events to the codes machines receive: Windows virtual-key codes
// and scan-code words (scan code in bits 0..7, extended-key flag in bit 8).
// Keys are taken by position from the X11 key code (evdev code + 8), so a
// machine's keyboard keeps its layout whatever the host layout is; events
// without a native code (synthetic ones) fall back to the Qt key.
#include <cstdint>

struct TTranslatedKey {
  uint16_t Key = 0;   // virtual-key code; 0 when the key has no code
  uint16_t Scan = 0;  // scan-code word; 0 when unknown
};

// qt_key is a Qt::Key value, keypad tells that Qt reported the keypad
// modifier, native_scan_code the X11 key code (0 when none).
// Left/right Shift, Ctrl and Alt come out as their sided codes.
TTranslatedKey TranslateHostKey(int qt_key, bool keypad, uint32_t native_scan_code);

// The key data machines get with ScanKeyDown / ScanKeyUp: the scan word with
// the context flag (Alt held) for key-down and the previous-state and
// transition flags for key-up, as the host's key messages carry them.
uint16_t KeyDownData(uint16_t scan, bool alt_held);
uint16_t KeyUpData(uint16_t scan);
