/*
 * ASCII-only case handling, blank trimming and splitting, strict integer and float parsing,
 * general number formatting, a rounding multiply-divide and hex output. Both integer parsers share
 * one width-aware routine. It builds an unsigned 64-bit magnitude under a limit and then folds the
 * sign and width into the result. FormatGeneral starts from printf's scientific form and rebuilds
 * fixed or scientific text from its digits and exponent.
 */
#include "framework/text_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

static char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
static char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

std::string UpperCase(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

// Every separator starts a new part, so empty parts are kept: "a,,b," gives "a", "", "b", "", and
// an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Parses into a 64-bit magnitude; hexadecimal may fill all bits of the width
// (so "$FFFFFFFF" is -1), decimal must fit the signed range.
static std::optional<int64_t> ParseIntegerWidth(std::string_view text, int bits) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with nothing after it, such as "-" or "$", is rejected; trailing blanks are
  // not skipped and fail as non-digits below.
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  const uint64_t limit = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    uint64_t base = hex ? 16 : 10;
    // This tests value * base + digit <= limit before computing it, so the accumulator never
    // wraps: for 32 bits "$100000000" stops at its last digit.
    if (value > (limit - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  // Decimal allows one more in magnitude when negative, so "-2147483648" parses for 32 bits but
  // "2147483648" does not.
  if (!hex) {
    uint64_t max_positive = (uint64_t(1) << (bits - 1)) - 1;
    if (value > max_positive + (negative ? 1 : 0)) return std::nullopt;
  }
  int64_t result;
  if (bits == 32) result = static_cast<int32_t>(static_cast<uint32_t>(value));
  else result = static_cast<int64_t>(value);
  // Negating in unsigned arithmetic keeps the minimum value defined. For 32 bits the result is
  // narrowed again, so "-2147483648" stays -2147483648 and "-$FFFFFFFF" (-1 negated) becomes 1.
  if (negative) result = static_cast<int64_t>(0 - static_cast<uint64_t>(result));
  if (bits == 32) result = static_cast<int32_t>(static_cast<uint32_t>(result));
  return result;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  auto v = ParseIntegerWidth(text, 32);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

std::optional<int64_t> ParseInt64(std::string_view text) { return ParseIntegerWidth(text, 64); }

std::optional<long double> ParseFloat(std::string_view text) {
  std::string t = Trim(text);
  std::string_view s = t;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The sign is removed by hand and the next character must be a digit or a point, so a second
  // sign, "inf" or "nan" never reach from_chars.
  if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) return std::nullopt;
  long double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small or too large for the type: keep what strtold makes of it.
    std::string copy(s);
    value = std::strtold(copy.c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (end != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

// Example with 15 digits and 1234.5: printf gives "1.23450000000000e+03", the mantissa reduces to
// "12345" with exponent 3, and fixed notation yields "1234.5". Exponents from -5 to digits-1 stay
// fixed, so 0.000001 becomes "1E-6".
std::string FormatGeneral(long double value, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, value);
  // buffer: [-]d.ddddde[+-]xx
  std::string_view s = buffer;
  bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  size_t e_at = s.find('e');
  std::string mantissa;
  for (char c : s.substr(0, e_at))
    if (c != '.') mantissa += c;
  int exponent = std::atoi(std::string(s.substr(e_at + 1)).c_str());
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent < digits && exponent >= -5) {
    if (exponent >= 0) {
      std::string whole = mantissa.substr(0, std::min<size_t>(mantissa.size(), exponent + 1));
      while (static_cast<int>(whole.size()) < exponent + 1) whole += '0';
      out += whole;
      if (mantissa.size() > static_cast<size_t>(exponent + 1)) out += "." + mantissa.substr(exponent + 1);
    } else {
      // Exponent -3 with mantissa "25" gets two zeros after "0.", giving "0.0025".
      out += "0." + std::string(-exponent - 1, '0') + mantissa;
    }
  } else {
    out += mantissa.substr(0, 1);
    if (mantissa.size() > 1) out += "." + mantissa.substr(1);
    out += "E";
    if (exponent < 0) out += "-";
    out += std::to_string(std::abs(exponent));
  }
  return out;
}

// The product is formed in 128 bits, so a*b cannot overflow before dividing. Half the divisor is
// added to the magnitude before dividing and the sign is reapplied, so 7*1/2 gives 4 and -7*1/2
// gives -4. A zero divisor returns -1.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  __int128 p = static_cast<__int128>(a) * b;
  bool negative = (p < 0) != (c < 0);
  __int128 ap = p < 0 ? -p : p, ac = c < 0 ? -static_cast<__int128>(c) : c;
  __int128 q = (ap + ac / 2) / ac;
  return static_cast<int64_t>(negative ? -q : q);
}

// digits is a minimum width only: IntToHex(0x1234, 2) gives "1234" and IntToHex(10, 4) gives
// "000A".
std::string IntToHex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}
