#pragma once
// The small markup of catalogue texts: "&colour&" gives the colour of the
// rest, and segments between "#" … "#" and "~" … "~" are not shown.
#include <cstdint>
#include <string>

// Colours as the toolkit stores them: red in the low byte.
inline constexpr uint32_t ColorNone = 0x1FFFFFFF;

bool HasMarkup(const std::string& text);
std::string StripMarkup(const std::string& text);
// The colour between the first "&" and the next one: a colour name such as
// "clRed" or a number (decimal or "$" hexadecimal); ColorNone otherwise.
uint32_t MarkupColor(const std::string& text);
