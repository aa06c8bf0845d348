#include "framework/em_actions.h"

TLed::TLed(TLeds* owner, std::string name) : Owner(owner) { Rename(std::move(name)); }

void TLed::Rename(std::string name) {
  LedName = std::move(name);
  // "SLedRUS" hints through "SLedHintRUS".
  HintName = LedName.rfind("SLed", 0) == 0 ? "SLedHint" + LedName.substr(4) : LedName;
}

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
  static const char* const names[] = {"SLedRUS", "SLedLAT", "SLedFDD",   "SLedCAPS",  "SLedSS",
                                      "SLedUS",  "SLedNR",  "SLedREG",   "SLedFDD_A", "SLedFDD_B"};
  Items.reserve(10);
  for (const char* name : names) Items.emplace_back(this, name);
}

TLed* TLeds::Find(const std::string& name) {
  for (auto& led : Items)
    if (led.Name() == name) return &led;
  return nullptr;
}

void TLeds::Changed() {
  if (Depth > 0) {
    Pending = true;
    return;
  }
  if (OnRepaint) OnRepaint();
}

void TLeds::EndLedUpdate() {
  if (Depth > 0 && --Depth == 0 && Pending) {
    Pending = false;
    if (OnRepaint) OnRepaint();
  }
}
