#pragma once
// Screens of the Radio-86RK family as text. Their character generators hold
// KOI-7 N2: Latin capitals, digits and signs at 20h-5Fh (with the currency
// sign at 24h), Cyrillic capitals at 60h-7Eh, and block graphics below 20h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMemory;

// What a character code shows, as UTF-8; codes from 80h on (the CRT
// controller's attribute codes) show as a blank.
std::string_view RKCharacter(uint8_t code);

// Lines of a text screen of columns x rows cells whose codes start at
// `start` in the memory block (wrapping at its end); cells from `count` on
// show nothing. Trailing blanks are trimmed from every line.
std::vector<std::string> RKScreenText(const TMemory& memory, int32_t start, int32_t count, int32_t columns,
                                      int32_t rows);
