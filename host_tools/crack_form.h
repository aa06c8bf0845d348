#pragma once
// The memory search window: searches one of the machine's memory blocks for
// a game variable, narrows the candidates as it changes, and keeps the
// variables found in a watch list that can be edited, frozen, saved and
// loaded.
#include <memory>
#include <vector>

#include "chips/memory/memory_cracker.h"
#include "host_tools/tool_form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class TMemory;

class TCrackForm : public TToolForm {
  Q_OBJECT

 public:
  // The candidate list shows no more rows than this.
  static constexpr int MaxCandidateRows = 1000;
  static constexpr int DefaultFreezeInterval = 20;  // milliseconds

  TCrackForm();
  ~TCrackForm() override;

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  // Shows the watched values as they are now.
  void Refresh() override;

  // The buttons' commands.
  void Search();
  void Sieve();
  void AddSelected();
  void AddAll();
  void SetFreezing(bool on);
  void LoadWatchList();
  void SaveWatchList();
  void ClearWatchList();
  // One tick of the freeze timer.
  void FreezeTick();

  TMemoryCracker& Cracker() { return Engine; }
  TMemory* SelectedBlock() const;
  bool Freezing() const;
  int FreezeInterval() const;

 protected:
  void Retranslate() override;
  void SaveOwnSettings(TQrWriter& writer) override;
  void LoadOwnSettings(TQrReader& reader) override;

 private:
  QPushButton* Button(const char* name, void (TCrackForm::*action)());
  void RunDialog(bool for_sieve);
  void FillCandidates();
  void FillWatches();
  void WatchEdited(QTableWidgetItem* item);
  void ShowWatch(int row);
  TMemoryCracker Engine;
  std::vector<TMemory*> Blocks;
  QTimer* FreezeTimer;
  QLabel* BlockLabel;
  QComboBox* BlockList;
  QLabel* CandidateCount;
  QTableWidget* Candidates;
  QTableWidget* Watches;
  QPushButton* SearchButton;
  QPushButton* SieveButton;
  QPushButton* AddButton;
  QPushButton* AddAllButton;
  QPushButton* FreezeButton;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* ClearButton;
};
