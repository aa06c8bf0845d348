/*
 * Recognises, removes and reads the small markup of catalogue texts. HasMarkup is the quick test
 * that lets StripMarkup return unmarked text unchanged. StripMarkup drops each marked segment
 * together with its markers. MarkupColor takes the text between the first two ampersands, looks it
 * up in a fixed name table and then tries it as a number.
 */
#include "framework/markup.h"

#include "framework/text_util.h"

bool HasMarkup(const std::string& text) { return text.find_first_of("&#~") != std::string::npos; }

std::string StripMarkup(const std::string& text) {
  if (!HasMarkup(text)) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&' || c == '#' || c == '~') {
      // A marker skips to the next marker of the same kind, so other markers inside are skipped
      // with it: "a&b#c&d" gives "ad", while "x#y" with no partner gives "xy".
      size_t partner = text.find(c, i + 1);
      if (partner != std::string::npos) i = partner;  // a lone marker is dropped alone
      continue;
    }
    out += c;
  }
  return out;
}

uint32_t MarkupColor(const std::string& text) {
  size_t first = text.find('&');
  if (first == std::string::npos) return ColorNone;
  size_t second = text.find('&', first + 1);
  // Without a closing "&" the name runs to the end of the text, so "&clRed" still yields clRed.
  std::string name = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  static const struct {
    const char* name;
    uint32_t value;
  } colors[] = {
      {"clBlack", 0x000000},   {"clMaroon", 0x000080},  {"clGreen", 0x008000},   {"clOlive", 0x008080},
      {"clNavy", 0x800000},    {"clPurple", 0x800080},  {"clTeal", 0x808000},    {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},     {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
      {"clNone", ColorNone},   {"clDefault", 0x20000000},
      // System colours: the host's colour index with the top bit set.
      {"clScrollBar", 0xFF000000}, {"clBackground", 0xFF000001}, {"clActiveCaption", 0xFF000002},
      {"clInactiveCaption", 0xFF000003}, {"clMenu", 0xFF000004}, {"clWindow", 0xFF000005},
      {"clWindowFrame", 0xFF000006}, {"clMenuText", 0xFF000007}, {"clWindowText", 0xFF000008},
      {"clCaptionText", 0xFF000009}, {"clActiveBorder", 0xFF00000A}, {"clInactiveBorder", 0xFF00000B},
      {"clAppWorkSpace", 0xFF00000C}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
      {"clBtnFace", 0xFF00000F}, {"clBtnShadow", 0xFF000010}, {"clGrayText", 0xFF000011},
      {"clBtnText", 0xFF000012}, {"clInactiveCaptionText", 0xFF000013}, {"clBtnHighlight", 0xFF000014},
      {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016}, {"clInfoText", 0xFF000017},
      {"clInfoBk", 0xFF000018},
  };
  // The first table entry whose name SameText matches wins; numbers are tried only after every
  // name has failed.
  for (auto& c : colors)
    if (SameText(c.name, name)) return c.value;
  if (auto number = ParseInteger(name)) return static_cast<uint32_t>(*number);
  return ColorNone;
}
