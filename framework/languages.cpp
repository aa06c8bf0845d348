/*
 * Keeps the program's interface texts per language. LoadLanguages reads each language file's
 * [COMMON] keys into a TLanguage, orders the languages by Index and loads the English file's
 * [STRINGS] into Fallback. SetLanguage fills CurrentStrings with the chosen language's strings
 * followed by the fallback's, all in one update batch, so listeners hear of it once. Translate
 * looks an identifier up there and returns the identifier itself when nothing matches. Languages()
 * gives the one manager the whole program shares, built on first use.
 */
#include "framework/languages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fnmatch.h>

#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/stream.h"
#include "framework/text_util.h"

TLanguageManager& Languages() {
  static TLanguageManager manager;
  return manager;
}

std::string Translate(const std::string& identifier) { return Languages().Translate(identifier); }

void TStringCollection::Changed() {
  // Inside a BeginUpdate/EndUpdate batch only Pending is set, so any number of changes gives one
  // report when the outermost EndUpdate runs.
  if (UpdateDepth > 0) {
    Pending = true;
    return;
  }
  auto listeners = Listeners;  // a listener may remove itself
  for (auto& [owner, listener] : listeners) listener();
}

void TStringCollection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing, and of nested batches only the
  // outermost reports, and only if something changed inside.
  if (UpdateDepth > 0 && --UpdateDepth == 0 && Pending) {
    Pending = false;
    Changed();
  }
}

void TStringCollection::Clear() {
  Identifiers.clear();
  Texts.clear();
  Changed();
}

void TStringCollection::Add(const std::string& identifier, const std::string& text) {
  Identifiers.push_back(identifier);
  Texts.push_back(text);
  Changed();
}

void TStringCollection::SetCharSet(int charset) {
  CharSetValue = charset;
  Changed();
}

// This is a linear search in which the earliest entry added wins. SetLanguage relies on this so a
// language's own text beats the English copy appended after it.
const std::string* TStringCollection::Find(const std::string& identifier) const {
  for (size_t i = 0; i < Identifiers.size(); ++i)
    if (Identifiers[i] == identifier) return &Texts[i];
  return nullptr;
}

// A second registration from the same owner is ignored; the first listener stays rather than being
// replaced.
void TStringCollection::AddListener(const void* owner, TListener listener) {
  for (auto& entry : Listeners)
    if (entry.first == owner) return;
  Listeners.emplace_back(owner, std::move(listener));
}

void TStringCollection::RemoveListener(const void* owner) {
  Listeners.erase(std::remove_if(Listeners.begin(), Listeners.end(), [&](auto& e) { return e.first == owner; }),
                  Listeners.end());
}

// Splits on '\n' and drops one trailing '\r', so both line-end styles give the same lines. A last
// line without a newline is kept only if it is not empty, and read failures are not caught here.
static std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<uint8_t> data = ReadWholeFile(path);
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : data) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);  // UTF-8 mark
  return lines;
}

// Accepts a known charset name in any case, then a plain number, and otherwise returns 1, the
// value TLanguage::CharSet starts with.
static int CharSetNumber(const std::string& name) {
  static const struct {
    const char* name;
    int value;
  } table[] = {{"ANSI_CHARSET", 0},     {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
               {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"GB2312_CHARSET", 134},
               {"CHINESEBIG5_CHARSET", 136}, {"OEM_CHARSET", 255}, {"JOHAB_CHARSET", 130},
               {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178},   {"GREEK_CHARSET", 161},
               {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163}, {"THAI_CHARSET", 222},
               {"EASTEUROPE_CHARSET", 238}, {"RUSSIAN_CHARSET", 204}, {"MAC_CHARSET", 77},
               {"BALTIC_CHARSET", 186}};
  for (auto& entry : table)
    if (SameText(entry.name, name)) return entry.value;
  auto number = ParseInteger(name);
  return number ? *number : 1;
}

// Folder and FileName together rebuild the path, which LoadStrings reopens later. Only key=value
// lines under a [COMMON] header (any case) count; any other header ends that section, and unknown
// keys are skipped. For example, 'Name = English' sets Name to 'English'.
void TLanguage::LoadCommon(const std::string& path) {
  Folder = ExtractFileDir(path);
  FileName = path.substr(Folder.size());
  bool in_common = false;
  for (const std::string& raw : ReadLines(path)) {
    std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      in_common = SameText(line, "[COMMON]");
      continue;
    }
    if (!in_common) continue;
    size_t at = line.find('=');
    if (at == std::string::npos) continue;
    std::string key = Trim(line.substr(0, at)), value = Trim(line.substr(at + 1));
    if (SameText(key, "NAME")) Name = value;
    else if (SameText(key, "CHARSET")) CharSet = CharSetNumber(value);
    else if (SameText(key, "FLAG")) Flag = value;
    else if (SameText(key, "TIPS")) Tips = value;
    else if (SameText(key, "HISTORY")) History = value;
    else if (SameText(key, "THANKS")) Thanks = value;
    else if (SameText(key, "LOCALE")) {
      // The value is parsed with a '$' put in front. An unparsable value gives 9, which HostLocale
      // returns for 'en' and by default.
      auto v = ParseInteger("$" + value);
      Locale = v ? *v : 9;
    } else if (SameText(key, "INDEX")) {
      auto v = ParseInteger(value);
      // Without a usable Index the language gets 255 and sorts after those with a smaller Index.
      Index = v ? *v : 255;
    }
  }
}

// Appends every line after the first one that upper-cases exactly to [STRINGS]; an unreadable file
// adds nothing. A line without '=' is still added, with an empty identifier. For example, 'Ok =
// "Fine"' adds identifier 'Ok' with the text 'Fine'.
void TLanguage::LoadStrings(TStringCollection& strings) const {
  std::vector<std::string> lines;
  try {
    lines = ReadLines(Folder + FileName);
  } catch (const std::exception&) {
    return;
  }
  bool started = false;
  for (const std::string& line : lines) {
    if (!started) {
      started = UpperCase(line) == "[STRINGS]";
      continue;
    }
    size_t at = line.find('=');
    std::string identifier = at == std::string::npos ? std::string() : Trim(line.substr(0, at));
    std::string text = at == std::string::npos ? Trim(line) : Trim(line.substr(at + 1));
    // Texts are written in quotes; the first and last character go.
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    strings.Add(identifier, text);
  }
}

// Starts over by resetting the list, the current choice, the default and the fallback; directory
// errors just end the scan. Files are sorted by name first, so the stable sort by Index keeps name
// order among equal Index values. A file whose [COMMON] part cannot be read is skipped.
void TLanguageManager::LoadLanguages(const std::string& folder, const std::string& mask) {
  Languages.clear();
  Current = -1;
  Default = 0;
  Fallback.Clear();
  std::error_code ec;
  std::vector<std::string> files;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& name : files) {
    auto language = std::make_unique<TLanguage>();
    try {
      language->LoadCommon(IncludeTrailingSeparator(folder) + name);
    } catch (const std::exception&) {
      continue;
    }
    Languages.push_back(std::move(language));
  }
  std::stable_sort(Languages.begin(), Languages.end(), [](auto& a, auto& b) { return a->Index < b->Index; });
  // The first language named English in any case becomes Default, and its strings load as one
  // batch. Without one, Default stays 0 and Fallback stays empty.
  for (size_t i = 0; i < Languages.size(); ++i)
    if (UpperCase(Languages[i]->Name) == "ENGLISH") {
      Default = int(i);
      Fallback.BeginUpdate();
      Languages[i]->LoadStrings(Fallback);
      Fallback.EndUpdate();
      break;
    }
}

int TLanguageManager::IndexOfFile(const std::string& file_name) const {
  for (size_t i = 0; i < Languages.size(); ++i)
    if (SameText(Languages[i]->FileName, file_name)) return int(i);
  return -1;
}

// Takes the first non-empty value of LC_ALL, LC_MESSAGES and LANG, in that order, and looks up its
// first two letters lower-cased. For example, 'de_DE.UTF-8' gives 'de' and 0x07; no variable, or a
// code not in the table such as 'C', gives 9.
int TLanguageManager::HostLocale() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) {
      value = v;
      break;
    }
  if (!value) return 9;
  std::string code = LowerCase(std::string(value).substr(0, 2));
  // Primary language numbers of the host's locale identifiers.
  static const struct {
    const char* code;
    int id;
  } table[] = {{"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
               {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
               {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
               {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
               {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"tr", 0x1F}, {"uk", 0x22},
               {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"kk", 0x3F}};
  for (auto& entry : table)
    if (code == entry.code) return entry.id;
  return 9;
}

// An index of -1 picks the first language whose Locale low byte matches the host (or the test
// override), then the first with 9, then index 0. Any index is clamped into range, and choosing
// the current language again reloads nothing.
void TLanguageManager::SetLanguage(int index) {
  if (Languages.empty()) return;
  if (index == -1) {
    int locale = (LocaleOverride >= 0 ? LocaleOverride : HostLocale()) & 0xFF;
    int chosen = -1;
    for (size_t i = 0; i < Languages.size() && chosen < 0; ++i)
      if ((Languages[i]->Locale & 0xFF) == locale) chosen = int(i);
    for (size_t i = 0; i < Languages.size() && chosen < 0; ++i)
      if ((Languages[i]->Locale & 0xFF) == 9) chosen = int(i);
    index = chosen < 0 ? 0 : chosen;
  }
  index = std::clamp(index, 0, Count() - 1);
  if (index == Current) return;
  Current = index;
  CurrentStrings.BeginUpdate();
  CurrentStrings.Clear();
  Languages[size_t(index)]->LoadStrings(CurrentStrings);
  CurrentStrings.SetCharSet(Languages[size_t(index)]->CharSet);
  // Fallback entries go after the language's own, so English only fills the identifiers the
  // language lacks; for the default language the copy is skipped.
  if (Current != Default)
    for (int i = 0; i < Fallback.Count(); ++i) CurrentStrings.Add(Fallback.Identifier(i), Fallback.Text(i));
  CurrentStrings.EndUpdate();
}

std::string TLanguageManager::Translate(const std::string& identifier) const {
  if (const std::string* text = CurrentStrings.Find(identifier)) return *text;
  // Before any language is chosen the English strings still answer; once one is chosen they
  // already sit in CurrentStrings.
  if (Current < 0)
    if (const std::string* text = Fallback.Find(identifier)) return *text;
  return identifier;
}
