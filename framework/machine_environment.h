#pragma once
// What a machine may ask of the program around it: its firmware files, the
// status indicators, the host's key state, folders and palettes of its
// description. The driver installs the real environment; a default one
// (no firmware, no keys held) serves tests and tools.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/em_actions.h"
#include "framework/machine_tables.h"

class TMachine;

// The first host joystick as a machine sees it: a direction pad and one
// fire button (any of the device's buttons).
struct THostJoystick {
  bool Present = false;
  bool Left = false, Right = false, Up = false, Down = false, Fire = false;
};

class TMachineEnvironment {
 public:
  virtual ~TMachineEnvironment() = default;

  // Fills the buffer from the description's ROM file of that name (exact
  // case). False when the description lists no such name; true otherwise,
  // also when the file is missing (the buffer then keeps its contents).
  virtual bool ReadRomFile(const std::string& name, void* buffer, size_t size) { return false; }
  // As ReadRomFile, telling a listed file that could not be read apart from
  // one that was read.
  virtual TRomStatus ReadRom(const std::string& name, void* buffer, size_t size) {
    return ReadRomFile(name, buffer, size) ? TRomStatus::Read : TRomStatus::NotListed;
  }
  // Fills the buffer from the selected monitor file; false on any failure.
  virtual bool ReadMonitorFile(void* buffer, size_t size) { return false; }
  // A problem the machine found on its own, such as a firmware file it could
  // not read: written to the debug log, and shown to the user by the program.
  virtual void ReportProblem(const std::string& text);
  // The palettes of the description as (name, palette text) pairs.
  virtual std::vector<std::pair<std::string, std::string>> PaletteTexts() { return {}; }

  virtual TLeds& Leds() { return DefaultLeds; }
  // Is the host key with this virtual-key code held now?
  virtual bool IsHostKeyDown(uint16_t virtual_key) { return false; }
  virtual bool IsCapsLockOn() { return false; }
  // The first host joystick now; none without a device.
  virtual THostJoystick HostJoystick() { return {}; }
  // Folder that disk-image dialogs start in, with a trailing separator.
  virtual std::string FloppiesFolder() { return {}; }
  virtual std::string Translate(const std::string& identifier) { return identifier; }
  // May a disk image that a document names be written to? Only one in the
  // user's Floppies folder or one the user has inserted in this program
  // before; the default environment trusts none.
  virtual bool DiskImageTrusted(const std::string& file_name) { return false; }
  // The user inserted this disk image (or lifted its lock): trust it from now on.
  virtual void DiskImageInserted(const std::string& file_name) {}
  // The machine of the open document, for the formats whose recognition
  // depends on it; none by default.
  virtual TMachine* CurrentMachine() { return nullptr; }

 private:
  TLeds DefaultLeds;
};

TMachineEnvironment& MachineEnvironment();
// Installs an environment (not owned); null restores the default one.
void SetMachineEnvironment(TMachineEnvironment* environment);
