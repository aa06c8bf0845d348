#pragma once
// The Pentagon 512: 32 RAM pages, 7FFDh bits 6-7 as page bits 3-4, and a
// third ROM page for TR-DOS after the editor and 48 BASIC pages.
#include "machines/spectrum/zx_spectrum128.h"

class TPentagon512 : public TZXSpectrum128 {
 public:
  TPentagon512();
  const char* ClassName() const override { return "TPentagon512"; }
  void Reset() override;
  void UpdateHighPage() override;
};
