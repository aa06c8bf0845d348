/*
 * Maps host virtual-key codes to the (line, bit) cells of an 8 x 8 keyboard matrix for three
 * layouts. Each table lists, for each line and bit, up to two host keys that press that cell.
 * TKeyMap turns a table into a 256-entry Latin lookup and a Russian lookup in which the
 * RussianKeys pairs are redirected. Map builds the three maps once, on first use, and RKKeyCell
 * picks the map and the mode; layouts other than Microsha and Micro80 use the Radio-86RK table.
 */
#include "machines/shared/rk_keyboard.h"

#include <array>
#include <initializer_list>

#include "framework/virtual_keys.h"

namespace {

// Host keys by their PC names; "Num" keys are those of the numeric keypad,
// Clear is keypad 5 without Num Lock.
enum : uint16_t {
  Home = vk::Home, PageUp = vk::Prior, PageDown = vk::Next, Esc = vk::Escape, Tab = vk::Tab, Enter = vk::Return,
  Backspace = vk::Back, Left = vk::Left, Up = vk::Up, Right = vk::Right, Down = vk::Down, Space = vk::Space,
  F1 = vk::F1, F2 = F1 + 1, F3 = F1 + 2, F4 = F1 + 3, F5 = F1 + 4, NumStar = vk::Multiply, Clear = 0x0C,
  Semicolon = vk::Oem1, Comma = vk::OemComma, Equals = vk::OemPlus, Period = vk::OemPeriod, Slash = vk::Oem2,
  Quote = vk::Oem7, LBracket = vk::Oem4, Backslash = vk::Oem5, RBracket = vk::Oem6, Backquote = vk::Oem3,
  Minus = vk::OemMinus,
};
// Keypad digit codes follow Numpad0 in order, so Num(5) is Numpad0 + 5.
constexpr uint16_t Num(int digit) { return static_cast<uint16_t>(vk::Numpad0 + digit); }

// One cell of a layout table: the host keys that press it (at most two).
struct TCellKeys {
  uint16_t First = 0, Second = 0;
  TCellKeys() = default;
  // A zero key stands for no key and TKeyMap skips it, so an empty cell such as Micro80's bit 7 is
  // pressed by no host key.
  TCellKeys(uint16_t first, uint16_t second = 0) : First(first), Second(second) {}  // NOLINT: table rows
};
using TLayoutTable = std::array<std::array<TCellKeys, 8>, 8>;

// Radio-86RK, Partner, Apogee (and the Orion-128).
const TLayoutTable Radio86Table = {{
    {{Home, PageUp, Esc, F1, F2, F3, F4, F5}},
    {{Tab, PageDown, Enter, Backspace, Left, Up, Right, Down}},
    {{{'0', Num(0)}, {'1', Num(1)}, {'2', Num(2)}, {'3', Num(3)}, {'4', Num(4)}, {'5', Num(5)}, {'6', Num(6)},
      {'7', Num(7)}}},
    {{{'8', Num(8)}, {'9', Num(9)}, NumStar, Semicolon, Comma, Equals, Period, Slash}},
    {{Quote, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}},
    {{'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'}},
    {{'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W'}},
    {{'X', 'Y', 'Z', LBracket, Backslash, RBracket, Backquote, Space}},
}};

const TLayoutTable MicroshaTable = {{
    {{Space, Up, '0', '8', Quote, 'H', 'P', 'X'}},
    {{Backspace, Down, '1', '9', 'A', 'I', 'Q', 'Y'}},
    {{Tab, Home, '2', NumStar, 'B', 'J', 'R', 'Z'}},
    {{PageDown, F1, '3', Semicolon, 'C', 'K', 'S', LBracket}},
    {{Enter, F2, '4', Comma, 'D', 'L', 'T', Backslash}},
    {{Esc, F3, '5', Equals, 'E', 'M', 'U', RBracket}},
    {{Left, F4, '6', Period, 'F', 'N', 'V', Backquote}},
    {{Right, {Clear, Num(5)}, '7', Slash, 'G', 'O', 'W', Minus}},
}};

// Bit 7 does not exist.
const TLayoutTable Micro80Table = {{
    {{'0', '1', '2', '3', '4', '5', '6', {}}},
    {{'7', '8', '9', NumStar, Semicolon, Comma, Equals, {}}},
    {{Period, Slash, Quote, 'A', 'B', 'C', 'D', {}}},
    {{'E', 'F', 'G', 'H', 'I', 'J', 'K', {}}},
    {{'L', 'M', 'N', 'O', 'P', 'Q', 'R', {}}},
    {{'S', 'T', 'U', 'V', 'W', 'X', 'Y', {}}},
    {{'Z', LBracket, Backslash, RBracket, Backquote, Minus, Space, {}}},
    {{Right, Left, Up, Down, Enter, Backspace, Home, {}}},
}};

// Russian mode: the first key presses the cell the second presses in Latin mode.
const std::initializer_list<std::pair<uint16_t, uint16_t>> RussianKeys = {
    {'A', 'F'}, {'B', 'I'}, {'C', 'S'}, {'D', 'W'}, {'E', 'U'}, {'F', 'A'}, {'G', 'P'}, {'H', 'R'},
    {'I', LBracket}, {'J', 'O'}, {'K', 'L'}, {'L', 'D'}, {'M', 'X'}, {'N', 'T'}, {'O', RBracket}, {'P', 'Z'},
    {'Q', 'J'}, {'R', 'K'}, {'S', 'Y'}, {'T', 'E'}, {'U', 'G'}, {'V', 'M'}, {'W', 'C'}, {'X', Backquote},
    {'Y', 'N'}, {'Z', 'Q'}, {Semicolon, 'V'}, {Comma, 'B'}, {Period, Quote}, {LBracket, 'H'}, {Quote, Backslash},
};

// Lookup by virtual-key code, built once from a table.
struct TKeyMap {
  // Indexed by the low byte of the virtual-key code; keys not listed keep the default cell.
  std::array<TRKKeyCell, 256> Latin{}, Russian{};
  explicit TKeyMap(const TLayoutTable& table) {
    for (int8_t line = 0; line < 8; ++line)
      for (int8_t bit = 0; bit < 8; ++bit) {
        const TCellKeys& keys = table[size_t(line)][size_t(bit)];
        // If a host key appears in two cells, the later one in line-then-bit order wins.
        for (uint16_t key : {keys.First, keys.Second})
          if (key != 0) Latin[key & 0xFF] = {line, bit};
      }
    // Starting from a copy keeps keys without a Russian pair, such as the digits and Enter, on
    // their Latin cells.
    Russian = Latin;
    // Targets are read from Latin, not Russian, so the pairs do not chain: 'A' takes the cell of
    // 'F' and 'F' takes the cell of 'A', a clean swap.
    for (auto [key, latin] : RussianKeys) Russian[key & 0xFF] = Latin[latin & 0xFF];
  }
};

const TKeyMap& Map(TRKLayout layout) {
  // Built once, on the first call; C++ runs this initialisation only once, even across threads.
  static const TKeyMap radio86(Radio86Table), microsha(MicroshaTable), micro80(Micro80Table);
  switch (layout) {
    case TRKLayout::Microsha: return microsha;
    case TRKLayout::Micro80: return micro80;
    default: return radio86;
  }
}

}  // namespace

TRKKeyCell RKKeyCell(TRKLayout layout, uint16_t key, bool russian) {
  // Codes above FFh would index past the 256-entry arrays, so they get an empty cell.
  if (key > 0xFF) return {};
  const TKeyMap& map = Map(layout);
  return russian ? map.Russian[key] : map.Latin[key];
}
