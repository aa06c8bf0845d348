/*
 * Models a tape as a bit array with a head Position that Move advances by elapsed time times
 * SampleRate. LevelAt reads the bit under the head and then moves it. Record moves first, then
 * writes the level and remembers it, and Move fills the bits it skips while recording with that
 * remembered level. A change of state or pause sets RestartTimeBase, so the next Move takes its
 * time as a new base and skips the stopped interval.
 */
#include "chips/tape/tape.h"

#include <algorithm>
#include <cmath>

TTape::TTape(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) { Reset(); }

void TTape::Reset() {
  Position = 0;
  State = Stopped;
  Paused = false;
  LastTime = 0;
  Fraction = 0;
  LastLevel = false;
  RestartTimeBase = true;
}

bool TTape::Bit(int64_t index) const {
  // Positions off the tape read as 1. Bits are stored most significant first: index 10 is mask 20h
  // of byte 1.
  if (index < 0 || index >= Length) return true;
  return (Bytes[size_t(index >> 3)] >> (7 - (index & 7))) & 1;
}

void TTape::SetBit(int64_t index, bool level) {
  if (index < 0 || index >= Length) return;
  const uint8_t mask = uint8_t(0x80 >> (index & 7));
  if (level)
    Bytes[size_t(index >> 3)] |= mask;
  else
    Bytes[size_t(index >> 3)] &= uint8_t(~mask);
}

void TTape::FillBits(int64_t first, int64_t last, bool level) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, int64_t(Length) - 1);
  while (first <= last && (first & 7) != 0) SetBit(first++, level);
  while (first + 7 <= last) {
    Bytes[size_t(first >> 3)] = level ? 0xFF : 0x00;
    first += 8;
  }
  while (first <= last) SetBit(first++, level);
}

void TTape::SetLength(int64_t bits) {
  bits = std::clamp<int64_t>(bits, 0, MaxLength);
  // Bits past the old end may hold leftovers of a longer tape.
  const int64_t old = Length;
  Bytes.resize(size_t((bits + 7) / 8));
  Length = int32_t(bits);
  if (bits > old) FillBits(old, bits - 1, false);
  if (Position >= Length) Position = std::max(Length - 1, 0);
}

void TTape::LoadBits(std::vector<uint8_t> bytes, int64_t bits) {
  bits = std::clamp<int64_t>(bits, 0, std::min<int64_t>(MaxLength, int64_t(bytes.size()) * 8));
  bytes.resize(size_t((bits + 7) / 8));
  Bytes = std::move(bytes);
  Length = int32_t(bits);
  Position = 0;
  Changed();
}

void TTape::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, std::max(Length - 1, 0));
  if (position == Position) return;
  Position = int32_t(position);
  Changed();
}

void TTape::SetState(uint8_t state) {
  if (state == State) return;
  State = state;
  RestartTimeBase = true;
}

void TTape::SetPaused(bool paused) {
  if (paused == Paused) return;
  Paused = paused;
  RestartTimeBase = true;
}

void TTape::Play() {
  if (State != Stopped) return;
  // When the head is within nine bits of the end, RewindToStart is called before playing starts.
  if (int64_t(Position) + 8 >= int64_t(Length) - 1) RewindToStart();
  SetState(Playing);
}

void TTape::Stop() {
  SetState(Stopped);
  SetPaused(false);
}

void TTape::StartRecording() {
  if (State == Stopped) SetState(Recording);
}

void TTape::Move(TExtended time) {
  if (Paused || State == Stopped) {
    LastTime = time;
    return;
  }
  if (RestartTimeBase) {
    RestartTimeBase = false;
    LastTime = time;
  }
  // Time going backwards (a state loaded from a document) restarts the time
  // base instead of moving the head by the whole time since zero.
  if (time < LastTime || !std::isfinite(time)) LastTime = time;
  // Without a sample rate each Move advances one bit. Fraction carries the part below a whole bit:
  // d = 2.7 moves two bits and keeps 0.7.
  int64_t advance = 1;
  if (SampleRate > 0) {
    TExtended d = (time - LastTime) * SampleRate + Fraction;
    if (!std::isfinite(d)) d = 0;
    const TExtended whole = std::trunc(d);
    Fraction = d - whole;
    advance = whole > TExtended(MaxLength) ? int64_t(MaxLength) : int64_t(whole);
  }
  LastTime = time;
  const int64_t old = Position;
  const int64_t target = std::min<int64_t>(old + advance, MaxLength - 1);
  if (State == Playing) {
    // Playing past the end stops on the last bit, whereas recording past the end lengthens the
    // tape.
    if (target >= Length) {
      Position = std::max(Length - 1, 0);
      State = Stopped;
    } else {
      Position = int32_t(target);
    }
  } else {
    if (target >= Length) SetLength(target + 1);
    // The level last recorded lasts until the head gets here.
    FillBits(old + 1, target, LastLevel);
    Position = int32_t(target);
  }
  Changed();
}

bool TTape::LevelAt(TExtended time) {
  const bool level = Bit(Position);
  Move(time);
  return level;
}

void TTape::Record(bool level, TExtended time) {
  if (Paused || State != Recording) return;
  Move(time);
  if (Position >= Length) SetLength(int64_t(Position) + 1);
  SetBit(Position, level);
  LastLevel = level;
}
