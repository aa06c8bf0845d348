/*
 * Owns a machine's devices in creation order and drives them together. It resets them, and saves
 * or loads state and settings as one named group per enabled device, in list order. It also keeps
 * the clock, the step slice and the run flag, and refuses values out of range.
 */
#include "framework/machine.h"

#include "framework/debug_log.h"
#include "framework/device.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

TMachine::TMachine() {}

// Each pass deletes the first device, so the loop ends only because deleting a device takes it out
// of Devices.
TMachine::~TMachine() {
  TLogScope scope("TMachine.Destroy");
  while (!Devices.empty()) delete Devices.front();  // creation order
}

// Reset is virtual, so calling it here rather than in the constructor reaches the concrete
// machine's override.
void TMachine::AfterConstruction() {
  TLogScope scope("TMachine.AfterConstruction");
  Reset();
}

void TMachine::Reset() {
  for (size_t i = 0; i < Devices.size(); ++i) Devices[i]->Reset();
}

TDevice* TMachine::FindDeviceByName(const std::string& name) const {
  for (TDevice* device : Devices)
    if (device->Name() == name) return device;
  return nullptr;
}

// DeviceCount counts disabled devices too. Settings follow in their own "Devices" group, so
// LoadState must read the groups in this same order.
void TMachine::SaveState(TQrWriter& writer) {
  writer.BeginGroup("Machine");
  writer.WriteInteger("DeviceCount", DeviceCount());
  for (TDevice* device : Devices) {
    if (!device->Enabled) continue;
    writer.BeginGroup(device->Name());
    device->SaveState(writer);
    writer.EndGroup(device->Name());
  }
  writer.EndGroup("Machine");
  SaveSettings(writer);
}

void TMachine::LoadState(TQrReader& reader) {
  reader.BeginGroup("Machine");
  reader.ReadInteger("DeviceCount", 0);
  for (TDevice* device : Devices) {
    if (!device->Enabled) continue;
    reader.BeginGroup(device->Name());
    // On failure both open groups are closed before rethrowing, so the reader's nesting is back
    // where the call began.
    try {
      device->LoadState(reader);
    } catch (...) {
      reader.EndGroup(device->Name());
      reader.EndGroup("Machine");
      throw;
    }
    reader.EndGroup(device->Name());
  }
  reader.EndGroup("Machine");
  LoadSettings(reader);
}

void TMachine::SaveSettings(TQrWriter& writer) {
  writer.BeginGroup("Devices");
  writer.WriteInteger("DeviceCount", DeviceCount());
  for (TDevice* device : Devices) {
    if (!device->Enabled) continue;
    writer.BeginGroup(device->Name());
    device->SaveSettings(writer);
    writer.EndGroup(device->Name());
  }
  writer.EndGroup("Devices");
}

void TMachine::LoadSettings(TQrReader& reader) {
  reader.BeginGroup("Devices");
  reader.ReadInteger("DeviceCount", 0);
  for (TDevice* device : Devices) {
    if (!device->Enabled) continue;
    reader.BeginGroup(device->Name());
    try {
      device->LoadSettings(reader);
    } catch (...) {
      reader.EndGroup(device->Name());
      reader.EndGroup("Devices");
      throw;
    }
    reader.EndGroup(device->Name());
  }
  reader.EndGroup("Devices");
}

void TMachine::SetFrequency(int32_t hz) {
  if (hz < 1000) throw EEmulatorError("TMachine: clock below 1000 Hz");
  Clock = hz;
}

void TMachine::SetStepTacts(int32_t tacts) {
  if (tacts < 1) throw EEmulatorError("TMachine: step below one tact");
  SliceTacts = tacts;
}

void TMachine::SetActive(bool active) {
  // ActiveChanged fires only on a real change.
  if (active == Running) return;
  Running = active;
  ActiveChanged(active);
}
