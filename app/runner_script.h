#pragma once
// The scripted input of a headless run: key presses at given frames and
// text typed as host key presses.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/virtual_keys.h"

struct TKeyEvent {
  bool Down;
  uint16_t Key;
};

class TRunnerScript {
 public:
  // "FRAME:down:KEY,FRAME:up:KEY,…"; throws std::invalid_argument on a bad item.
  void AddKeys(const std::string& list);
  // Types the text from that frame on: each character takes `frames` frames,
  // held for the first half, then released; Shift around shifted
  // characters; "\n" is Enter. The keys are those of a US keyboard unless
  // the machine says how it types them.
  using TKeyFinder = std::function<std::optional<TTypedKey>(char)>;
  void AddText(const std::string& text, int64_t first_frame, const TKeyFinder& key_for = KeyForCharacter,
               int32_t frames = CharacterFrames);
  const std::vector<TKeyEvent>* EventsAt(int64_t frame) const;
  int64_t LastFrame() const { return Events.empty() ? 0 : Events.rbegin()->first; }

  static constexpr int HoldFrames = 3, CharacterFrames = 6;

 private:
  std::map<int64_t, std::vector<TKeyEvent>> Events;
};
