#pragma once
// Base of the sound outputs. The driver calls, per frame, IsStereo, then the
// sound device's Mix, then Submit; Apply whenever the frame rate changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDrawDevice;
class TMachine;
class TQrReader;
class TQrWriter;
class TSoundDevice;

class TEmulatorSounder {
 public:
  // The machine may be null or have no sound device; the output then only
  // keeps its settings.
  explicit TEmulatorSounder(TMachine* machine);
  virtual ~TEmulatorSounder() = default;
  TEmulatorSounder(const TEmulatorSounder&) = delete;
  TEmulatorSounder& operator=(const TEmulatorSounder&) = delete;

  virtual void Initialize() {}
  virtual void Apply() {}
  // Queues the mixed frame; true when it was played.
  virtual bool Submit() { return false; }
  virtual void SaveSettings(TQrWriter& writer) {}
  virtual void LoadSettings(TQrReader& reader) {}
  virtual bool IsStereo() const = 0;
  virtual void Stop() = 0;
  virtual std::string GetName() const { return {}; }
  // True for an output whose Submit blocks until the host has played enough,
  // so it paces the machine; other outputs leave pacing to the timer.
  virtual bool PacesEmulation() const { return false; }

  TSoundDevice* SoundDevice() const { return Sound; }

 protected:
  // Samples per frame at this rate: Ceil(rate / the display's frame rate).
  int32_t FrameSamplesFor(int32_t rate) const;
  TDrawDevice* Display;
  TSoundDevice* Sound;
};

// Sound-output classes in their fixed order; settings name them by class name.
struct TSounderClass {
  std::string Name;  // class name, e.g. "TWaveSounder"
  std::function<std::unique_ptr<TEmulatorSounder>(TMachine* machine)> Create;
};
// Appends, or inserts before the given position (the streaming output of the
// desktop goes to position 1, between the silent and the recording output).
void RegisterSounderClass(const TSounderClass& sounder_class, int position = -1);
void UnregisterSounderClass(const std::string& name);
const std::vector<TSounderClass>& SounderClasses();
const TSounderClass* FindSounderClass(const std::string& name);  // without case; null when absent

template <class T>
class TSounderRegistration {
 public:
  TSounderRegistration(const char* name, int position = -1) : Name(name) {
    RegisterSounderClass({name, [](TMachine* machine) { return std::unique_ptr<TEmulatorSounder>(new T(machine)); }},
                         position);
  }
  ~TSounderRegistration() { UnregisterSounderClass(Name); }

 private:
  std::string Name;
};
