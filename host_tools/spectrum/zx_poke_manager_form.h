#pragma once
// The poke manager window of the Spectrum models: the cheats of a poke file,
// each switched on or off with its box, which shows whether the memory
// holds the cheat's bytes, the original ones, or a mix.
#include "host_tools/frame_listener.h"
#include "host_tools/tool_form.h"
#include "machines/spectrum/zx_poke_manager.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TZXSpectrum48;

class TZXPokeManagerForm : public TToolForm, public TFrameListener {
  Q_OBJECT

 public:
  TZXPokeManagerForm();
  ~TZXPokeManagerForm() override;

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  // The boxes follow the memory: the program may have changed the bytes.
  void Refresh() override;
  void FrameDone(bool sound_mixed) override;

  void LoadFile();
  const TZXPokeManager& Manager() const { return Pokes; }

 protected:
  void Retranslate() override;

 private:
  void FillList();
  void CheatToggled(QListWidgetItem* item);
  TZXPokeManager Pokes;
  TZXSpectrum48* Spectrum = nullptr;
  QListWidget* Cheats;
  QPushButton* LoadButton;
};
