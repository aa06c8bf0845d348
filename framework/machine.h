#pragma once
// Base of every machine: an ordered list of owned devices, the machine
// clock and the run state.
#include <cstdint>
#include <string>
#include <vector>

class TDevice;
class TQrReader;
class TQrWriter;

class TMachine {
 public:
  TMachine();
  virtual ~TMachine();
  TMachine(const TMachine&) = delete;
  TMachine& operator=(const TMachine&) = delete;

  // The registered class name of the concrete machine.
  virtual const char* ClassName() const = 0;
  // Runs once the object is fully built: logs and resets it.
  void AfterConstruction();

  virtual void ActiveChanged(bool active) {}
  virtual void Refresh() {}
  virtual void ControlNotify(int a, int b) {}
  virtual void Reset();
  virtual void SaveState(TQrWriter& writer);
  virtual void LoadState(TQrReader& reader);
  virtual void SaveSettings(TQrWriter& writer);
  virtual void LoadSettings(TQrReader& reader);

  int DeviceCount() const { return static_cast<int>(Devices.size()); }
  TDevice* Device(int index) const { return Devices.at(static_cast<size_t>(index)); }
  template <class T>
  T* FindDevice() const {
    for (TDevice* device : Devices)
      if (auto* found = dynamic_cast<T*>(device)) return found;
    return nullptr;
  }
  TDevice* FindDeviceByName(const std::string& name) const;

  int32_t Frequency() const { return Clock; }
  // Tacts of one frame; 0 for a machine that does not run in frames (the
  // bare processor harnesses), whose counters keep their types' ranges.
  virtual int32_t FrameTacts() const { return 0; }
  bool StepMode() const { return Stepping; }
  int32_t StepTacts() const { return SliceTacts; }
  bool Active() const { return Running; }
  // Clocks below 1000 Hz and slices below one tact are refused (EEmulatorError).
  virtual void SetFrequency(int32_t hz);
  void SetStepMode(bool step) { Stepping = step; }
  void SetStepTacts(int32_t tacts);
  void SetActive(bool active);

 protected:
  // Creates a device owned by this machine; it joins the end of the list.
  template <class T, class... Args>
  T* CreateDevice(Args&&... args) {
    return new T(this, static_cast<Args&&>(args)...);
  }

 private:
  friend class TDevice;
  std::vector<TDevice*> Devices;
  int32_t Clock = 0;
  bool Stepping = false;
  int32_t SliceTacts = 1;
  bool Running = false;
};
