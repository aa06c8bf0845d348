#pragma once
// Key-help rows and the status indicators shared by the driver and machines.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TEmAction {
  std::string Description;  // a language identifier or literal text
  std::string Keys;         // e.g. "Shift+Ctrl+Alt+F4" or "F4, Page Up"
  bool DeviceRow = false;
};

class TEmActions {
 public:
  void Add(std::string description, std::string keys, bool device_row = false) {
    Rows.push_back({std::move(description), std::move(keys), device_row});
  }
  void Clear() { Rows.clear(); }
  int Count() const { return static_cast<int>(Rows.size()); }
  const TEmAction& Item(int index) const { return Rows.at(static_cast<size_t>(index)); }
  const std::vector<TEmAction>& Items() const { return Rows; }

 private:
  std::vector<TEmAction> Rows;
};

class TLeds;

class TLed {
 public:
  TLed(TLeds* owner, std::string name, std::string hint);
  const std::string& Name() const { return LedName; }
  const std::string& Caption() const { return LedName; }
  const std::string& Hint() const { return HintName; }
  void Rename(std::string name);
  bool Used() const { return IsUsed; }
  bool Visible() const { return IsVisible; }
  bool State() const { return IsLit; }
  void SetUsed(bool used) { IsUsed = used; }  // never repaints
  void SetVisible(bool visible);
  void SetState(bool lit);
  static constexpr uint32_t LitColor = 0x00FF00;
  static constexpr uint32_t UnlitColor = 0x999999;

 private:
  TLeds* Owner;
  std::string LedName, HintName;
  bool IsUsed = false, IsVisible = true, IsLit = false;
  // Machines holding this indicator of their own; 0 for the standard ones.
  int32_t Owners = 0;
  friend class TLeds;
};

class TLeds {
 public:
  TLeds();
  int Count() const { return static_cast<int>(Items.size()); }
  TLed& Item(int index) { return Items.at(static_cast<size_t>(index)); }
  TLed* Find(const std::string& name);
  // The indicator of that name, appended when a machine brings one of its
  // own; the machine's constructor adds it, so no reference outlives a call.
  TLed& Add(const std::string& name, const std::string& hint);
  // The machine that added the indicator is gone: the indicator goes with the
  // last such machine (a machine replacing one of its kind is built first),
  // so the machines after it neither show nor save it. Standard indicators
  // and unknown names are left alone.
  void Release(const std::string& name);
  void BeginLedUpdate() { ++Depth; }
  void EndLedUpdate();
  // Called once per batch of changes; the status bar repaints.
  std::function<void()> OnRepaint;

 private:
  friend class TLed;
  void Changed();
  std::vector<TLed> Items;
  int Depth = 0;
  bool Pending = false;
};
