// The keyboard matrix from host keys and from the skinned keyboard picture.
#include <cstring>

#include "machines/spectrum/zx_spectrum48.h"

namespace {

// The half-rows by address line A8..A15, bits 0-4; '^' is CAPS SHIFT,
// '$' SYMBOL SHIFT, '\r' ENTER.
const char* const Matrix[8] = {"^ZXCV", "ASDFG", "QWERT", "12345", "09876", "POIUY", "\rLKJH", " $MNB"};
// The keyboard picture numbers its keys 1-40 along the four rows.
const char* const PictureOrder = "1234567890QWERTYUIOPASDFGHJKL\r^ZXCVBNM$ ";

bool FindKey(char symbol, TZXSpectrum48::TZXKey& key) {
  for (uint8_t row = 0; row < 8; ++row)
    if (const char* at = std::strchr(Matrix[row], symbol); at && symbol) {
      key = {row, static_cast<uint8_t>(at - Matrix[row])};
      return true;
    }
  return false;
}

// What a host key presses: the main key and an optional shift key.
struct THostKey {
  char Key = 0;
  char Extra = 0;  // '^' or '$', or 0
};

THostKey Translate(uint16_t code, bool shift) {
  if (code >= 'A' && code <= 'Z') return {static_cast<char>(code)};
  if (code >= '0' && code <= '9') return {static_cast<char>(code)};
  if (code >= 96 && code <= 105) return {static_cast<char>('0' + code - 96)};
  switch (code) {
    case 13: return {'\r'};
    case 32: return {' '};
    case 8: return {'0', '^'};
    case 37: return {'5', '^'};
    case 40: return {'6', '^'};
    case 38: return {'7', '^'};
    case 39: return {'8', '^'};
    case 106: return {'B', '$'};
    case 107: return {'K', '$'};
    case 109: return {'J', '$'};
    case 110: return {'M', '$'};
    case 111: return {'V', '$'};
    case 186: return {shift ? 'Z' : 'O', '$'};
    case 187: return {shift ? 'K' : 'L', '$'};
    case 189: return {shift ? '0' : 'J', '$'};
    default: return {};
  }
}

bool IsShiftedSymbol(uint16_t code) { return code == 186 || code == 187 || code == 189; }

}  // namespace

void TZXSpectrum48::SetKey(TZXKey key, bool down) {
  if (key.Row > 7 || key.Bit > 7) return;
  if (down)
    Keys[key.Row] &= static_cast<uint8_t>(~(1 << key.Bit));
  else
    Keys[key.Row] |= static_cast<uint8_t>(1 << key.Bit);
}

void TZXSpectrum48::ApplyHostKey(uint16_t key, TShiftState shift, bool down) {
  const bool host_shift = (shift & ShiftKey) != 0, host_ctrl = (shift & CtrlKey) != 0;
  SetKey(CapsShift, host_shift);
  SetKey(SymbolShift, host_ctrl);
  uint16_t code = key;
  if (host_ctrl && code >= 1 && code <= 39) code = static_cast<uint16_t>(code + 96);
  THostKey host = Translate(code, host_shift);
  // A key is released as it was pressed, even when Shift or Ctrl were let
  // go first; otherwise its Spectrum key would stay down.
  if (key < HeldKeys.size()) {
    if (down) {
      HeldKeys[key] = {host.Key, host.Extra};
    } else if (HeldKeys[key].Key) {
      host = {HeldKeys[key].Key, HeldKeys[key].Extra};
      HeldKeys[key] = {};
    }
  }
  TZXKey main;
  if (!FindKey(host.Key, main)) return;
  // The host's Shift already chose the symbol of these keys; CAPS SHIFT
  // held with SYMBOL SHIFT would switch the Spectrum to extended mode.
  if (host_shift && IsShiftedSymbol(code)) SetKey(CapsShift, false);
  SetKey(main, down);
  if (host.Extra == '^' && (down || !host_shift)) SetKey(CapsShift, down);
  if (host.Extra == '$' && (down || !host_ctrl)) SetKey(SymbolShift, down);
}

void TZXSpectrum48::KeyDown(uint16_t& key, TShiftState shift) { ApplyHostKey(key, shift, true); }
void TZXSpectrum48::KeyUp(uint16_t& key, TShiftState shift) { ApplyHostKey(key, shift, false); }

void TZXSpectrum48::ControlNotify(int32_t a, int32_t b) {
  if (a != 0) return;  // track bars
  // A positive number presses the key, its negative releases it again.
  const int32_t number = b < 0 ? -b : b;
  if (number < 1 || number > 40) return;
  TZXKey key;
  if (FindKey(PictureOrder[number - 1], key)) SetKey(key, b > 0);
}
