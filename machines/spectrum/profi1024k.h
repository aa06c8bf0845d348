#pragma once
// The Profi 1024K: 64 RAM pages, port DFFDh for the high page bits, RAM at
// 0000h and a 512 x 240 screen mode drawn once at the end of the frame.
#include "machines/spectrum/zx_spectrum128.h"

class TProfi1024K : public TZXSpectrum128 {
 public:
  TProfi1024K();
  const char* ClassName() const override { return "TProfi1024K"; }
  void Reset() override;
  void UpdateHighPage() override;
  void UpdateScreen(bool to_end_of_frame) override;
  std::vector<std::string> ScreenText() override;

 protected:
  void ComputeRomPage() override;
  bool WriteModelPort(uint16_t port, uint8_t value) override;
  void PrepareSurface() override {}

 private:
  void DrawWideScreen();
};
