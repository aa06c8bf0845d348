#pragma once
// User-interface languages: every visible text is looked up by an identifier
// in the current language; English fills the gaps, and an unknown identifier
// shows as it is.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Identifiers with their texts, and listeners told once per batch of changes.
class TStringCollection {
 public:
  using TListener = std::function<void()>;

  void BeginUpdate() { ++UpdateDepth; }
  void EndUpdate();
  void Clear();
  void Add(const std::string& identifier, const std::string& text);
  void SetCharSet(int charset);
  int CharSet() const { return CharSetValue; }
  int Count() const { return static_cast<int>(Identifiers.size()); }
  const std::string& Identifier(int index) const { return Identifiers.at(size_t(index)); }
  const std::string& Text(int index) const { return Texts.at(size_t(index)); }
  // The text of the first entry with this identifier (exact case), or null.
  const std::string* Find(const std::string& identifier) const;

  // Each owner registers at most once; the owner removes itself.
  void AddListener(const void* owner, TListener listener);
  void RemoveListener(const void* owner);

 private:
  void Changed();
  std::vector<std::string> Identifiers, Texts;
  int CharSetValue = 1;
  int UpdateDepth = 0;
  bool Pending = false;
  std::vector<std::pair<const void*, TListener>> Listeners;
};

struct TLanguage {
  std::string Folder;
  std::string FileName;
  std::string Name;
  int CharSet = 1;
  std::string Flag, Tips, History, Thanks;
  int Locale = 9;
  int Index = 255;

  // Reads the "COMMON" keys; throws EEmulatorError when the file cannot be read.
  void LoadCommon(const std::string& path);
  // Reads the "[STRINGS]" entries into the collection.
  void LoadStrings(TStringCollection& strings) const;
};

class TLanguageManager {
 public:
  // Loads every file matching the mask in the folder, sorted by Index.
  void LoadLanguages(const std::string& folder, const std::string& mask = "*.txt");
  int Count() const { return static_cast<int>(Languages.size()); }
  const TLanguage& Item(int index) const { return *Languages.at(size_t(index)); }
  int IndexOfFile(const std::string& file_name) const;
  // -1 chooses by the host locale (primary language number in the low 8 bits).
  void SetLanguage(int index);
  int CurrentIndex() const { return Current; }
  int DefaultIndex() const { return Default; }
  std::string Translate(const std::string& identifier) const;
  TStringCollection& CurrentTexts() { return CurrentStrings; }

  // The host's primary language number, from $LANG/$LC_ALL/$LC_MESSAGES.
  static int HostLocale();
  void SetHostLocaleForTesting(int locale) { LocaleOverride = locale; }

 private:
  std::vector<std::unique_ptr<TLanguage>> Languages;
  int Default = 0;
  int Current = -1;
  int LocaleOverride = -1;
  TStringCollection Fallback;
  TStringCollection CurrentStrings;
};

TLanguageManager& Languages();
// Shorthand for Languages().Translate.
std::string Translate(const std::string& identifier);
