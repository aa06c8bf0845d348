/*
 * Construction appends the device to its machine's list, and destruction erases every entry for
 * it. Ownerless devices are never listed.
 */
#include "framework/device.h"

#include <algorithm>

#include "framework/machine.h"

TDevice::TDevice(TMachine* machine, std::string name) : Owner(machine), DeviceName(std::move(name)) {
  if (Owner) Owner->Devices.push_back(this);
}

TDevice::~TDevice() {
  if (Owner) {
    auto& list = Owner->Devices;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}
