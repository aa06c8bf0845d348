/*
 * Fills a firmware area from the environment's ROM store, leaving FFh wherever the image supplies
 * no bytes. A failing name is reported only when it is first inserted into `reported`.
 */
#include "machines/shared/firmware.h"

#include <cstring>

#include "framework/languages.h"
#include "framework/machine_environment.h"

bool ReadFirmware(const std::string& name, uint8_t* area, size_t size, std::set<std::string>& reported) {
  std::memset(area, 0xFF, size);
  TMachineEnvironment& environment = MachineEnvironment();
  if (environment.ReadRom(name, area, size) == TRomStatus::Read) return true;
  if (reported.insert(name).second) {
    environment.ReportProblem(Translate("SErrorFirmwareUnreadable") + " (" + name + ")");
  }
  return false;
}
