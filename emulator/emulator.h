#pragma once
// The application object: catalogue, languages, settings, the document with
// the current machine, recent files and the status indicators. It is the
// environment machines ask for their firmware and host state.
#include <memory>
#include <string>

#include "emulator/emulator_document.h"
#include "emulator/emulator_host.h"
#include "emulator/tool_windows.h"
#include "framework/catalogue.h"
#include "framework/common_settings.h"
#include "framework/em_actions.h"
#include "framework/machine_environment.h"
#include "framework/machine_tables.h"

class TQrGroupFiler;

class TEmulator : public TMachineEnvironment {
 public:
  // Loads the languages and the catalogue from the data root; an empty list
  // of either is fatal (the log's fatal path).
  TEmulator(TEmulatorHost& host, TQrGroupFiler* settings);
  ~TEmulator() override;

  void SetMachineIndex(int index);
  // Opens the information window when there is something to show (always when forced).
  void ShowMachineInformation(bool forced);
  // Makes another monitor file current and resets the machine.
  void SelectMonitor(int index);
  bool OpenDocument(const std::string& file_name, int importer_index = -1);
  void SaveDocumentAs(const std::string& file_name, int exporter_index);
  void SaveMachineSettings();
  void LoadMachineSettings();
  void LoadCommon();
  void SaveCommon();
  // The start-up choice: a file named on the command line, else the automatic
  // document, else the last machine, else the selection window.
  void ChooseStartMachine(const std::string& command_line_file);
  // Saves settings and the automatic document, as at program end.
  void SaveAtExit();

  // The firmware files of a catalogue entry that are not found; empty when
  // the machine can be built (an unreadable description counts as none).
  std::vector<std::string> MissingFirmware(int index) const;
  // Names a catalogue entry's missing files and the folders they may go to.
  std::string MissingFirmwareText(int index, const std::vector<std::string>& files) const;
  // The catalogue entry of a class: the first whose firmware is found, else the first; -1 for none.
  int IndexOfClass(const std::string& class_name) const;
  // The machine to build for a file named at start when the current one does
  // not take it: the model the file's format names, else the last machine or
  // the first catalogue machine whose formats accept it; -1 when none does.
  int MachineForFile(const std::string& file_name);
  // Opens a file named at start, building the machine it needs first; false
  // (after saying why) when it cannot.
  bool OpenStartFile(const std::string& file_name);

  int MachineIndex = -1;
  bool SuppressMessages = false;
  TMachineInfoList Catalogue;
  TMachineTables Tables;
  TCommonSettings Common;
  TEmActions HotKeys;
  TEmulatorDocument Document{*this};
  TToolWindows Forms;
  TEmulatorHost& Host;
  TQrGroupFiler* Settings;

  // TMachineEnvironment
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override;
  bool ReadMonitorFile(void* buffer, size_t size) override;
  TRomStatus ReadRom(const std::string& name, void* buffer, size_t size) override;
  void ReportProblem(const std::string& text) override;
  // While a machine is built its own description's palettes, not the previous machine's.
  std::vector<std::pair<std::string, std::string>> PaletteTexts() override {
    return (BuildingTables ? *BuildingTables : Tables).Palettes;
  }
  TLeds& Leds() override { return Indicators; }
  std::string FloppiesFolder() override { return Common.FloppiesFolder(); }
  bool IsHostKeyDown(uint16_t virtual_key) override { return Host.IsKeyDown(virtual_key); }
  bool IsCapsLockOn() override { return Host.IsCapsLockOn(); }
  THostJoystick HostJoystick() override { return Host.HostJoystick(); }
  std::string Translate(const std::string& identifier) override;
  bool DiskImageTrusted(const std::string& file_name) override { return Common.DiskImageTrusted(file_name); }
  void DiskImageInserted(const std::string& file_name) override { Common.AddInsertedDiskImage(file_name); }
  TMachine* CurrentMachine() override { return Document.Machine(); }

  // Reports an error message unless messages are suppressed.
  void Message(const std::string& caption, const std::string& text);
  // Tables used while a machine is being built (its ROMs come from them).
  const TMachineTables* BuildingTables = nullptr;

 private:
  TLeds Indicators;
};
