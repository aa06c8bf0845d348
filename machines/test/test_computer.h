#pragma once
// A small machine of our own that needs no firmware: a scripted processor
// changes the border colour in the middle of every frame and plays a 440 Hz
// square wave on the speaker, while the video draws a fixed test pattern
// beam by beam. It exercises the whole frame chain: processor, surface,
// palette, sound buffer, mix and the picture and sound files.
#include <cstdint>

#include "computer/computer.h"

class TScriptProcessor;
class TSpeaker;

class TTestComputer : public TComputer {
 public:
  static constexpr int32_t Clock = 2000000;
  static constexpr int32_t ScreenWidth = 96, ScreenHeight = 64;
  static constexpr int32_t LineTacts = 625;  // 64 lines make one 40 000-tact frame
  static constexpr int32_t PixelTacts = 4;
  static constexpr int32_t PaperLeft = 16, PaperTop = 12, PaperWidth = 64, PaperHeight = 40;
  static constexpr uint8_t PortBorder = 1, PortSpeaker = 2;
  static constexpr int32_t ToneHz = 440;
  // The border turns from blue to red in the right border of line 32.
  static constexpr int32_t BorderChangeTact = 32 * LineTacts + 88 * PixelTacts;

  TTestComputer();
  const char* ClassName() const override { return "TTestComputer"; }

  void Reset() override;
  int32_t RunFrame(int32_t tacts) override;
  void EndFrame() override;
  void InitKeyHelp() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  TScriptProcessor* Processor() const { return Cpu; }
  TSpeaker* Speaker() const { return Beeper; }
  uint8_t Border() const { return BorderColor; }
  // The colour index of the test pattern at a paper position.
  static uint8_t PatternPixel(int32_t x, int32_t y);

 private:
  static void PortWrite(void* self, uint8_t port, uint8_t value);
  // Draws the pixels the beam has passed before this frame tact.
  void DrawTo(int32_t frame_tact);
  TScriptProcessor* Cpu;
  TSpeaker* Beeper;
  uint8_t BorderColor = 0;
  int32_t NextPixel = 0;
};
