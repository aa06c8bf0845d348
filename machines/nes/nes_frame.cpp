// The frame as a sequence of scanlines. Each line of the picture is drawn
// whole at its start; the processor then runs in slices to the points of
// the line where the picture processor changes state: the sprite-0 hit,
// the vertical scroll step, the horizontal copy. Positions within a line
// are in thirds of a tact (the picture processor's dots), kept on a
// floating line clock and rounded to the nearest tact, ties to even.
#include <cmath>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_apu.h"
#include "machines/nes/nes_ppu.h"
#include "output/draw_device.h"

namespace {
// Dots of a visible line: the vertical step at 242, the horizontal copy
// 25 dots after the picture, 341 dots in all.
constexpr int32_t VerticalStepDot = 242;
constexpr int32_t LastHitBeforeStep = 240;
constexpr int32_t PictureEndDot = 256;
constexpr int32_t HorizontalCopyDot = 281;
constexpr int32_t LineDots = 341;
constexpr int64_t DotsPerTact = 3;
}  // namespace

int32_t TNES::LineTact(int32_t line, int32_t dot) const {
  const int64_t denominator = DotsPerTact * LinesPerFrame;
  const int64_t numerator = DotsPerTact * line * TactsPerFrame + int64_t{dot} * LinesPerFrame;
  int64_t quotient = numerator / denominator;
  const int64_t twice_rest = 2 * (numerator - quotient * denominator);
  if (twice_rest > denominator || (twice_rest == denominator && (quotient & 1))) ++quotient;
  return static_cast<int32_t>(quotient);
}

void TNES::MakeLineTacts() {
  static constexpr int32_t Dots[FixedDots] = {0, VerticalStepDot, PictureEndDot, HorizontalCopyDot, LineDots};
  LineTacts.resize(static_cast<size_t>(LinesPerFrame) + 1);
  for (int32_t line = 0; line <= LinesPerFrame; ++line)
    for (int d = 0; d < FixedDots; ++d) LineTacts[static_cast<size_t>(line)][static_cast<size_t>(d)] = LineTact(line, Dots[d]);
}

void TNES::RunTo(int32_t target) { RunSlice(*Cpu, Slice, target); }

void TNES::RunScanline() {
  TNES_PPU& ppu = *Ppu;
  if (ScanLine == 0) {
    ppu.PPU2 &= 0x1F;
    HitY = ppu.SPRRAM()->GetByte(0) + 8;
  } else if (ScanLine <= 240) {
    const int32_t y = ScanLine - 1;
    TEmSurface& surface = *Display()->MainSurface();
    int32_t hit = TNES_PPU::NoHit;
    if (ppu.RenderingOn()) {
      if (ScanLine == 1) ppu.FrameStartCopy();
      hit = ppu.RenderLine(surface, y, FirstScanline, LastScanline);
    } else {
      ppu.BlankLine(surface, y, FirstScanline, LastScanline);
    }
    const std::array<int32_t, FixedDots>& tacts = LineTacts[static_cast<size_t>(ScanLine)];
    // The sprite-0 hit, before or after the vertical step, sets its flag
    // when the processor has run up to its dot.
    if (hit <= LastHitBeforeStep) {
      RunTo(LineTact(ScanLine, hit));
      ppu.PPU2 |= TNES_PPU::StatusSpriteHit;
    }
    RunTo(tacts[DotVertical]);
    if (ppu.RenderingOn()) ppu.VerticalStep();
    if (hit > LastHitBeforeStep && hit < TNES_PPU::NoHit) {
      RunTo(LineTact(ScanLine, hit));
      ppu.PPU2 |= TNES_PPU::StatusSpriteHit;
    }
    RunTo(tacts[DotPictureEnd]);
    RunTo(tacts[DotHorizontalCopy]);
    if (ppu.RenderingOn()) ppu.HorizontalCopy();
    RunTo(tacts[DotLineEnd]);
  } else if (ScanLine == VBlankScanline) {
    ppu.BeginVerticalBlank();
    RunTo(Cpu->LocalTacts + 4);
    if (ppu.PPU0 & 0x80) Cpu->NMI();
  }
  ++ScanLine;
}

int32_t TNES::RunFrame(int32_t tacts) {
  // The clock follows the timing: frame rate times tacts per frame.
  const int32_t clock = Display()->FrameRate() * TactsPerFrame;
  if (Frequency() != clock) SetFrequency(clock);
  Apu->SetClock(clock);
  Slice = BeginSlice(*Cpu, tacts);
  TFrameSlice& slice = Slice;
  if (slice.FrameStart) {
    SampleJoypads();
    ScanLine = 0;
  }
  // Whole scanlines; a step-mode slice ends at the first line boundary past
  // its target and the next call goes on from there.
  while (Cpu->LocalTacts < TactsPerFrame && Cpu->LocalTacts < slice.Target) {
    if (ScanLine >= LinesPerFrame) {
      RunTo(TactsPerFrame);
      break;
    }
    RunScanline();
    RunTo(LineTacts[static_cast<size_t>(ScanLine)][DotStart]);
  }
  return SliceTacts(*Cpu, slice);
}

void TNES::EndFrame() {
  if (!FrameComplete(*Cpu)) return;
  Apu->EndFrame();
}
