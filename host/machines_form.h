#pragma once
// The machine selection window, the similar-machines window and the machine
// information window.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class TEmulator;
struct TFilterNode;

class TMachinesForm : public QDialog {
 public:
  // similar: the similar-machines variant (no filter tree, two columns).
  TMachinesForm(QWidget* parent, TEmulator& emulator, bool similar);
  // Shows the window; the chosen catalogue index, or -1.
  int Execute();
  // Makes the node with this filter current and rebuilds the list.
  void SelectFilter(const std::string& filter);
  int SelectedIndex() const;
  // Refuses a machine whose firmware is not found, saying which files to put where.
  void accept() override;
  // The firmware files of a catalogue entry that are not found (worked out once per window).
  const std::vector<std::string>& MissingFirmware(int index);

  QTreeWidget* Filters = nullptr;  // null in the similar-machines window
  QTreeWidget* Machines = nullptr;

 private:
  void AddNodes(QTreeWidgetItem* parent, const TFilterNode& node);
  void Fill();
  TEmulator& Emulator;
  bool Similar;
  std::string CurrentFilter = "\x01";  // differs from every filter at first
  std::map<int, std::vector<std::string>> Missing;
};

// Opens the information window when there is something to show (always when forced).
void ShowMachineInformation(QWidget* parent, TEmulator& emulator, bool forced);
// The information file of the current machine, or empty.
std::string MachineInformationFile(TEmulator& emulator);
