/*
 * Converts palettes between byte buffers and lists of TRgb, in raw form or as JASC-PAL text, and
 * wraps each direction in a whole-file read or write. ReadPalette picks the format, detecting it
 * from the header when asked, and hands text to ReadText. ReadText parses with TLineReader, Words
 * and Number, and reports any bad line through Malformed with its line number. LoadPaletteFile
 * puts the file name in front of such errors, and a failed text read leaves the list untouched
 * because colours are copied only after every line has parsed.
 */
#include "output/palette_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "framework/errors.h"
#include "framework/stream.h"

namespace {

// The header length without the array's terminating NUL.
const size_t HeaderSize = sizeof(JascPalHeader) - 1;

// Walks the text a line at a time; CR LF or LF ends a line.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : Text(text) {}
  // A last line with no newline is still returned, and a trailing "\n" adds no empty line:
  // "a\r\nb" yields "a", then "b", then nullopt.
  std::optional<std::string_view> Next() {
    if (Pos >= Text.size()) return std::nullopt;
    size_t end = Text.find('\n', Pos);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(Pos, end - Pos);
    Pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  int LineNumber() const { return Line; }
  void Count() { ++Line; }

 private:
  std::string_view Text;
  size_t Pos = 0;
  int Line = 0;
};

// Runs of spaces and tabs count as one separator, and leading or trailing runs yield no empty
// words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Accepts plain digits only, with no sign. The limit of nine digits keeps 999999999 within
// int32_t, so the sum never overflows.
std::optional<int32_t> Number(std::string_view word) {
  if (word.empty() || word.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

[[noreturn]] void Malformed(int line, const std::string& what) {
  throw EEmulatorError("Invalid JASC-PAL palette: line " + std::to_string(line) + ": " + what);
}

void ReadText(std::string_view text, std::vector<TRgb>& colours) {
  TLineReader lines(text);
  // The two header lines are skipped, not compared.
  for (int i = 0; i < 2; ++i)
    if (!lines.Next()) Malformed(i + 1, "the file ends in its header");
  auto count_line = lines.Next();
  if (!count_line) Malformed(3, "the colour count is missing");
  auto count_words = Words(*count_line);
  std::optional<int32_t> count = count_words.size() == 1 ? Number(count_words[0]) : std::nullopt;
  if (!count) Malformed(3, "the colour count is not a number");
  // Entries beyond the list are ignored: a count of 256 with 16 colours reads 16 lines.
  size_t wanted = std::min(static_cast<size_t>(*count), colours.size());
  std::vector<TRgb> read;
  for (size_t i = 0; i < wanted; ++i) {
    auto line = lines.Next();
    if (!line) break;  // a short file fills fewer entries
    int line_number = static_cast<int>(i) + 4;
    auto words = Words(*line);
    if (words.size() != 3) Malformed(line_number, "expected three numbers");
    uint8_t rgb[3];
    for (int c = 0; c < 3; ++c) {
      auto value = Number(words[static_cast<size_t>(c)]);
      if (!value || *value > 255) Malformed(line_number, "a component is not a number from 0 to 255");
      rgb[c] = static_cast<uint8_t>(*value);
    }
    read.push_back({rgb[0], rgb[1], rgb[2]});
  }
  // Copying only after the whole loop means a throw above leaves every colour as it was.
  std::copy(read.begin(), read.end(), colours.begin());
}

}  // namespace

void ReadPalette(const std::vector<uint8_t>& bytes, std::vector<TRgb>& colours, TPaletteFormat format) {
  // Text is chosen only when the bytes begin with the full header; anything else is read as raw.
  if (format == TPaletteFormat::Detect)
    format = bytes.size() >= HeaderSize && std::memcmp(bytes.data(), JascPalHeader, HeaderSize) == 0
                 ? TPaletteFormat::Text
                 : TPaletteFormat::Raw;
  if (format == TPaletteFormat::Text) {
    ReadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), colours);
    return;
  }
  // Bytes short of a whole triple are ignored: 769 bytes give 256 colours.
  size_t n = std::min(bytes.size() / 3, colours.size());
  for (size_t i = 0; i < n; ++i) colours[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
}

std::vector<uint8_t> WritePalette(const std::vector<TRgb>& colours, TPaletteFormat format) {
  std::vector<uint8_t> bytes;
  if (format == TPaletteFormat::Text) {
    // Writes the CR LF lines that ReadText reads back. Any format other than Text writes raw.
    std::string text = JascPalHeader + std::to_string(colours.size()) + "\r\n";
    for (const TRgb& c : colours)
      text += std::to_string(c.R) + " " + std::to_string(c.G) + " " + std::to_string(c.B) + "\r\n";
    bytes.assign(text.begin(), text.end());
  } else {
    for (const TRgb& c : colours) {
      bytes.push_back(c.R);
      bytes.push_back(c.G);
      bytes.push_back(c.B);
    }
  }
  return bytes;
}

void LoadPaletteFile(const std::string& file_name, std::vector<TRgb>& colours, TPaletteFormat format) {
  std::vector<uint8_t> bytes = ReadWholeFile(file_name);
  try {
    ReadPalette(bytes, colours, format);
  } catch (const EEmulatorError& error) {
    // The file name is added in front so the message says which palette failed.
    throw EEmulatorError(file_name + ": " + error.what());
  }
}

void SavePaletteFile(const std::string& file_name, const std::vector<TRgb>& colours, TPaletteFormat format) {
  std::vector<uint8_t> bytes = WritePalette(colours, format);
  WriteWholeFile(file_name, bytes.data(), bytes.size());
}
