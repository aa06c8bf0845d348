#pragma once
// The scripted input of a headless run: key presses at given frames and
// text typed as host key presses.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TKeyEvent {
  bool Down;
  uint16_t Key;
};

class TRunnerScript {
 public:
  // "FRAME:down:KEY,FRAME:up:KEY,…"; throws std::invalid_argument on a bad item.
  void AddKeys(const std::string& list);
  // Types the text from that frame on: each character held for a few frames,
  // then released, Shift around shifted characters; "\n" is Enter.
  void AddText(const std::string& text, int64_t first_frame);
  const std::vector<TKeyEvent>* EventsAt(int64_t frame) const;
  int64_t LastFrame() const { return Events.empty() ? 0 : Events.rbegin()->first; }

  static constexpr int HoldFrames = 3, CharacterFrames = 6;

 private:
  std::map<int64_t, std::vector<TKeyEvent>> Events;
};
