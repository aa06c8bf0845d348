/*
 * Builds a table of key events indexed by frame for a headless run, either from an explicit
 * "frame:action:key" list or by turning text into press and release pairs. The runner then calls
 * EventsAt once per frame as it steps. Events that share a frame stay in the order they were
 * added, so a Shift press lands before the key it modifies. Both adders may be called on the same
 * script, and their events merge.
 */
#include "app/runner_script.h"

#include <algorithm>
#include <stdexcept>

#include "framework/text_util.h"
#include "framework/virtual_keys.h"

// Blank items are skipped, so "10:down:A,,20:up:A" gives two events. The frame must be zero or
// more, and the action is matched without regard to case. If a later item is bad, the exception
// leaves the earlier items already added.
void TRunnerScript::AddKeys(const std::string& list) {
  for (const std::string& item : Split(list, ',')) {
    if (Trim(item).empty()) continue;
    auto parts = Split(item, ':');
    if (parts.size() != 3) throw std::invalid_argument("bad key event \"" + item + "\"");
    auto frame = ParseInt64(Trim(parts[0]));
    auto key = VirtualKeyFromName(parts[2]);
    std::string action = LowerCase(Trim(parts[1]));
    if (!frame || *frame < 0 || !key || (action != "down" && action != "up"))
      throw std::invalid_argument("bad key event \"" + item + "\"");
    Events[*frame].push_back({action == "down", *key});
  }
}

void TRunnerScript::AddText(const std::string& raw, int64_t first_frame, const TKeyFinder& key_for,
                            int32_t frames) {
  // "\n" written on a command line arrives as backslash and n.
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else {
      text += raw[i];
    }
  }
  // The spacing is at least 2 frames, so the hold is at least 1 and each release falls on a later
  // frame than its press. For example, 6 frames from frame 50 gives presses at 50, 56 and so on,
  // with releases at 53, 59 and so on.
  const int64_t per_character = std::max(frames, 2), hold = per_character / 2;
  int64_t frame = first_frame;
  for (char c : text) {
    auto typed = key_for(c);
    if (!typed) throw std::invalid_argument(std::string("cannot type the character '") + c + "'");
    // Shift goes down in the same frame just before the key, and it is released after the key, in
    // the same later frame.
    if (typed->Shift) Events[frame].push_back({true, vk::Shift});
    Events[frame].push_back({true, typed->Key});
    Events[frame + hold].push_back({false, typed->Key});
    if (typed->Shift) Events[frame + hold].push_back({false, vk::Shift});
    frame += per_character;
  }
}

// Returns nullptr for a frame with no events. The pointer refers into the map and is only meant to
// be used before the script changes again.
const std::vector<TKeyEvent>* TRunnerScript::EventsAt(int64_t frame) const {
  auto it = Events.find(frame);
  return it == Events.end() ? nullptr : &it->second;
}
