#pragma once
// The ATM Turbo family: 32 RAM pages, port FDFDh for the high page bits and
// the xx1Eh ports that switch 0000h-7FFFh between ROM and RAM. The Turbo 2
// models map their windows through the memory manager instead.
#include <memory>

#include "machines/spectrum/atm_memory_manager.h"
#include "machines/spectrum/zx_spectrum128.h"

class TZXATM : public TZXSpectrum128 {
 public:
  TZXATM();
  ~TZXATM() override;
  const char* ClassName() const override { return "TZXATM"; }
  void Reset() override;
  void LoadRom() override;
  void UpdateHighPage() override;
  void UpdateScreen(bool to_end_of_frame) override;
  std::vector<std::string> ScreenText() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // The Turbo 2 models' memory manager; null on the Turbo 1.
  TATMMemoryManager* MemoryManager() const { return Manager.get(); }

 protected:
  void ComputeRomPage() override;
  bool WriteModelPort(uint16_t port, uint8_t value) override;
  void PrepareSurface() override;
  // Gives the model the memory manager and the whole firmware image as its
  // ROM pages; called by the Turbo 2 constructors.
  void InstallMemoryManager();
  // FDFDh bits used as C000h page bits 3 and up; 0 when the model ignores the port.
  uint8_t FdfdPageMask = 0;

 private:
  void MapManagedWindows();
  void DrawTextScreen();

  std::unique_ptr<TATMMemoryManager> Manager;
};
