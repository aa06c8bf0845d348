/*
 * Setters on a TLed report a change only when the value differs. TLeds turns changes into repaint
 * calls, deferring them while BeginLedUpdate/EndLedUpdate brackets are open, so a batch repaints
 * once. Indicators added by machines are counted in Owners; standard ones keep 0.
 */
#include "framework/em_actions.h"

TLed::TLed(TLeds* owner, std::string name, std::string hint)
    : Owner(owner), LedName(std::move(name)), HintName(std::move(hint)) {}

void TLed::Rename(std::string name) { LedName = std::move(name); }

void TLed::SetVisible(bool visible) {
  if (visible == IsVisible) return;
  IsVisible = visible;
  Owner->Changed();
}

void TLed::SetState(bool lit) {
  if (lit == IsLit) return;
  IsLit = lit;
  Owner->Changed();
}

TLeds::TLeds() {
  static const char* const names[][2] = {
      {"SLedRUS", "SLedHintRUS"}, {"SLedLAT", "SLedHintLAT"}, {"SLedFDD", "SLedHintFDD"},
      {"SLedCAPS", "SLedHintCAPS"}, {"SLedSS", "SLedHintSS"}, {"SLedUS", "SLedHintUS"},
      {"SLedNR", "SLedHintNR"}, {"SLedREG", "SLedHintREG"}, {"SLedFDD_A", "SLedHintFDD_A"},
      {"SLedFDD_B", "SLedHintFDD_B"}};
  Items.reserve(10);
  for (auto& name : names) Items.emplace_back(this, name[0], name[1]);
}

TLed* TLeds::Find(const std::string& name) {
  for (auto& led : Items)
    if (led.Name() == name) return &led;
  return nullptr;
}

TLed& TLeds::Add(const std::string& name, const std::string& hint) {
  if (TLed* found = Find(name)) {
    // A standard indicator (Owners 0) is returned uncounted, so Release never removes it.
    if (found->Owners > 0) ++found->Owners;
    return *found;
  }
  Items.emplace_back(this, name, hint);
  Items.back().Owners = 1;
  Changed();
  return Items.back();
}

void TLeds::Release(const std::string& name) {
  for (auto led = Items.begin(); led != Items.end(); ++led) {
    if (led->Name() != name) continue;
    // Example: two machines added the indicator (Owners 2). The first release leaves 1; the second
    // erases it and repaints.
    if (led->Owners > 0 && --led->Owners == 0) {
      Items.erase(led);
      Changed();
    }
    return;
  }
}

void TLeds::Changed() {
  if (Depth > 0) {
    Pending = true;
    return;
  }
  if (OnRepaint) OnRepaint();
}

void TLeds::EndLedUpdate() {
  // An unmatched EndLedUpdate at depth 0 does nothing.
  if (Depth > 0 && --Depth == 0 && Pending) {
    Pending = false;
    if (OnRepaint) OnRepaint();
  }
}
