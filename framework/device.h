#pragma once
// Base of every device. A device created with a machine appends itself to
// the machine's device list; the machine owns and destroys it.
#include <string>

class TMachine;
class TQrReader;
class TQrWriter;

class TDevice {
 public:
  TDevice(TMachine* machine, std::string name);
  virtual ~TDevice();
  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  virtual void Reset() {}
  virtual void SaveState(TQrWriter& writer) {}
  virtual void LoadState(TQrReader& reader) {}
  virtual void SaveSettings(TQrWriter& writer) {}
  virtual void LoadSettings(TQrReader& reader) {}

  TMachine* Machine() const { return Owner; }
  const std::string& Name() const { return DeviceName; }
  bool Enabled = true;

 private:
  friend class TMachine;
  TMachine* Owner;
  std::string DeviceName;
};
