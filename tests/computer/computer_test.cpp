/*
 * Exercises the shared computer base: palettes built through ApplyMonitor, host environment
 * services, settings storage, and frames split into partial runs. The small computers here
 * implement RunFrame with BeginSlice, Execute or RunSlice, and SliceTacts. That shows how a frame
 * is split, when a new frame starts, and how a processor whose clock never reaches the frame's end
 * is still stopped. The registered test computer, built the way the catalogue builds it, supplies
 * a display, a speaker and a processor for comparing whole and sliced frames pixel by pixel.
 */
#include <gtest/gtest.h>

#include "chips/sound/speaker.h"
#include "computer/computer.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/processor_device.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/test/script_processor.h"
#include "machines/test/test_computer.h"
#include "output/draw_device.h"

namespace {

// An environment with one held key, a floppy folder and two palettes.
class TFakeEnvironment : public TMachineEnvironment {
 public:
  // Only key 0x10 reads as held.
  bool IsHostKeyDown(uint16_t key) override { return key == 0x10; }
  std::string FloppiesFolder() override { return "/disks/"; }
  std::vector<std::pair<std::string, std::string>> PaletteTexts() override {
    return {{"SColour", "FF0000,00FF00,0000FF"}, {"SMono", "000000,FFFFFF"}};
  }
};

class TInstalledEnvironment {
 public:
  // Installs the fake for this object's lifetime and removes it on destruction, so later tests run
  // without it.
  TInstalledEnvironment() { SetMachineEnvironment(&Environment); }
  ~TInstalledEnvironment() { SetMachineEnvironment(nullptr); }
  TFakeEnvironment Environment;
};

// A computer that records how its RunFrame calls were sliced.
class TSliceComputer : public TComputer {
 public:
  TSliceComputer() {
    SetFrequency(100000);  // 2000 tacts per frame
    Cpu = CreateDevice<TScriptProcessor>("Processor");
  }
  const char* ClassName() const override { return "TSliceComputer"; }
  // Counts each slice that opens a frame, so the test can see when frames start.
  int32_t RunFrame(int32_t tacts) override {
    TFrameSlice slice = BeginSlice(*Cpu, tacts);
    if (slice.FrameStart) ++FrameStarts;
    Cpu->Execute(slice.Target);
    // SliceTacts gives the tacts the slice covered, which are fewer than asked when the frame ends
    // first.
    return SliceTacts(*Cpu, slice);
  }
  TScriptProcessor* Cpu;
  int FrameStarts = 0;
};

// A processor with a fault: every hundredth instruction sets its clock back
// by half a frame, so its clock never reaches the frame's end.
class TSetBackProcessor : public TProcessorDevice {
 public:
  using TProcessorDevice::TProcessorDevice;
  // Each instruction adds 4 tacts and every hundredth also takes back 1000, so 100 instructions
  // move the clock by 400 - 1000 = -600 and the target is never reached.
  void Execute(int32_t target) override {
    while (Running(target)) {
      LocalTacts += 4;
      if (++Instructions % 100 == 0) LocalTacts -= 1000;
    }
  }
  int64_t Instructions = 0;
};

class TFaultyComputer : public TComputer {
 public:
  TFaultyComputer() {
    SetFrequency(100000);  // 2000 tacts per frame
    Cpu = CreateDevice<TSetBackProcessor>("Processor");
  }
  const char* ClassName() const override { return "TFaultyComputer"; }
  int32_t RunFrame(int32_t tacts) override {
    TFrameSlice slice = BeginSlice(*Cpu, tacts);
    // RunSlice is used instead of a bare Execute; the bound test expects it to stop the processor
    // after at most FrameBound times the frame's tacts instructions.
    RunSlice(*Cpu, slice);
    return SliceTacts(*Cpu, slice);
  }
  TSetBackProcessor* Cpu;
};

// The test computer as the catalogue builds it: registered class, then reset.
std::unique_ptr<TMachine> BuildTestComputer() {
  // Looked up by the lowercase class name. A missing registration throws, so each test that needs
  // it fails at once.
  const TMachineClass* machine_class = FindMachineClass("ttestcomputer");
  if (!machine_class) throw std::runtime_error("TTestComputer is not registered");
  return CreateMachine(*machine_class);
}

}  // namespace

TEST(ApplyMonitor, Table) {
  // Contrast 50 scales by 1.5 and -100 by 0.5, with halves rounded to even: 3 * 1.5 = 4.5 gives 4,
  // and 255 * 0.5 = 127.5 gives 128. Results above 255 clamp.
  struct Case {
    TRgb in;
    TMonitorSettings monitor;  // brightness, contrast, hue, saturation
    TRgb out;
  } cases[] = {
      {{10, 20, 30}, {255, 0, 0, 100}, {255, 255, 255}},    // full brightness
      {{10, 20, 30}, {-255, 0, 0, 100}, {0, 0, 0}},
      {{10, 20, 30}, {0, 0, 0, 100}, {10, 20, 30}},         // neutral
      {{3, 5, 7}, {0, 50, 0, 100}, {4, 8, 10}},             // 4.5, 7.5, 10.5: halves to even
      {{10, 100, 201}, {0, 50, 0, 100}, {15, 150, 255}},    // 301.5 clamps
      {{255, 1, 3}, {0, -100, 0, 100}, {128, 0, 2}},        // factor 0.5
      {{100, 100, 100}, {0, 20, 100, 30}, {120, 120, 120}}, // a grey ignores hue and saturation
      {{128, 128, 128}, {0, 0, -50, 0}, {128, 128, 128}},
      {{255, 0, 0}, {0, 0, 0, 0}, {127, 127, 127}},         // no saturation: lightness 127
      {{255, 0, 0}, {0, 0, 100, 100}, {254, 96, 0}},        // hue + 16
      {{255, 0, 0}, {0, 0, -100, 100}, {254, 0, 2}},        // hue - 16 clamps at 0, not wrapped to 239
  };
  for (const Case& c : cases) {
    TRgb out = ApplyMonitor(c.in, c.monitor);
    EXPECT_EQ(out, c.out) << int(c.in.R) << "," << int(c.in.G) << "," << int(c.in.B) << " -> " << int(out.R) << ","
                          << int(out.G) << "," << int(out.B);
  }
}

TEST(ApplyMonitor, GreysAreNeverTinted) {
  for (int level = 0; level < 256; level += 15)
    for (int hue : {-100, -30, 55, 100})
      for (int saturation : {0, 40, 99}) {
        TRgb grey{uint8_t(level), uint8_t(level), uint8_t(level)};
        // Equal channels must come back unchanged for any hue and saturation when brightness and
        // contrast are 0.
        EXPECT_EQ(ApplyMonitor(grey, {0, 0, hue, saturation}), grey) << level << " " << hue << " " << saturation;
      }
}

TEST(Computer, UpdatePaletteComputesOnlyTheColourCount) {
  auto machine = BuildTestComputer();
  auto& computer = static_cast<TComputer&>(*machine);
  TDrawDevice& display = *computer.Display();
  TEmSurface& surface = *display.MainSurface();
  // Before any change, the default palette has pure blue at entry 9.
  EXPECT_EQ(surface.Palette[9], 0x0000FFu);
  display.SetColorCount(2);
  display.SelectPalette(0);  // sixteen colours, two used
  EXPECT_EQ(display.Colors.size(), 16u);
  EXPECT_EQ(surface.Palette[1], 0x0000C0u);
  // Only the first two entries are computed, and the rest of the 256 stay 0.
  for (int i = 2; i < 256; ++i) ASSERT_EQ(surface.Palette[size_t(i)], 0u) << i;
  display.SetBrightness(255);  // a monitor change rebuilds the palette
  EXPECT_EQ(surface.Palette[0], 0xFFFFFFu);
  // The rebuild after the monitor change still stops at two entries.
  EXPECT_EQ(surface.Palette[2], 0u);
}

TEST(Computer, ShorterPaletteKeepsTheRemainingEntries) {
  auto machine = BuildTestComputer();
  auto& computer = static_cast<TComputer&>(*machine);
  TDrawDevice& display = *computer.Display();
  display.Palettes.Add("Two", "FFFFFF,000000");
  display.SelectPalette(1);
  TEmSurface& surface = *display.MainSurface();
  EXPECT_EQ(surface.Palette[0], 0xFFFFFFu);
  EXPECT_EQ(surface.Palette[1], 0u);
  // Entries past the new palette's length keep their earlier values.
  EXPECT_EQ(surface.Palette[5], 0x00C0C0u);  // from the sixteen-colour palette before
}

TEST(Computer, EnvironmentServices) {
  TInstalledEnvironment installed;
  TSliceComputer computer;
  // The folder and the two palettes come from the installed environment.
  EXPECT_EQ(computer.DisketteFolder, "/disks/");
  EXPECT_EQ(computer.Display()->Palettes.Count(), 2);
  EXPECT_EQ(computer.Device(0), computer.Display());
  EXPECT_EQ(computer.Device(1)->Name(), "Sound");
  // A host key reads as held only while the computer has keyboard focus.
  EXPECT_FALSE(computer.IsHostKeyDown(0x10));  // no keyboard focus yet
  computer.KeyboardFocus = true;
  EXPECT_TRUE(computer.IsHostKeyDown(0x10));
  EXPECT_FALSE(computer.IsHostKeyDown(0x11));
  bool active = false;
  computer.OnActiveChanged = [&](bool value) { active = value; };
  computer.SetActive(true);
  EXPECT_TRUE(active);
  int32_t extra = -1;
  // Here 819200 bytes give all-zero geometry and no extra value.
  EXPECT_EQ(computer.GetDiskGeometryText(819200, extra), "0x0x0x0");
  EXPECT_EQ(extra, 0);
}

TEST(Computer, KeyHelpComesFromTheConcreteMachine) {
  auto machine = BuildTestComputer();
  auto& computer = static_cast<TComputer&>(*machine);
  const TEmActions& help = computer.KeyHelp();
  ASSERT_EQ(help.Count(), 1);
  EXPECT_TRUE(help.Item(0).DeviceRow);
  // A second call returns the same one-entry list instead of adding to it.
  EXPECT_EQ(computer.KeyHelp().Count(), 1);  // filled once
}

TEST(Computer, SettingsCarryInformationFolderAndIndicators) {
  TSliceComputer computer;
  computer.ShowInformation = false;
  computer.DisketteFolder = "/home/floppies/";
  TLeds& leds = computer.Leds();
  // Hiding indicator 3 makes SLedCAPS 0 in the saved text.
  leds.Item(3).SetVisible(false);
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    computer.SaveSettings(writer);
  }
  std::string text = stream.Text();
  // ShowInformation and DisketteFolder follow right after a group's end.
  EXPECT_NE(text.find("end\r\nShowInformation = 0\r\nDisketteFolder = "), std::string::npos) << text;
  EXPECT_NE(text.find("group Leds\r\n  SLedRUS = 1\r\n  SLedLAT = 1\r\n  SLedFDD = 1\r\n  SLedCAPS = 0\r\n"),
            std::string::npos)
      << text;
  leds.Item(3).SetVisible(true);
  computer.ShowInformation = true;
  computer.DisketteFolder.clear();
  // Reading the same text back undoes every change made after saving.
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  computer.LoadSettings(reader);
  EXPECT_FALSE(computer.ShowInformation);
  EXPECT_EQ(computer.DisketteFolder, "/home/floppies/");
  EXPECT_FALSE(leds.Item(3).Visible());
  EXPECT_TRUE(leds.Item(4).Visible());
  leds.Item(3).SetVisible(true);
}

TEST(Computer, StepModeRunsSlicesAndStartsFramesOnlyAfterAWholeFrame) {
  TSliceComputer computer;
  computer.Reset();
  ASSERT_EQ(computer.FrameTacts(), 2000);
  // Slices of 700 tacts end at 700, 1400 and the frame's end; the next call starts a frame.
  int32_t ran[5];
  for (int32_t& r : ran) r = computer.RunFrame(700);
  EXPECT_EQ(ran[0], 700);
  EXPECT_EQ(ran[1], 700);
  // The third slice stops at the frame's end: 2000 - 1400 = 600 tacts.
  EXPECT_EQ(ran[2], 600);
  EXPECT_EQ(ran[3], 700);
  // Frames start only at the first and fourth calls.
  EXPECT_EQ(computer.FrameStarts, 2);
  EXPECT_EQ(ran[4], 700);
  // 2000 + 700 + 700 = 3400 tacts in all.
  EXPECT_EQ(computer.Cpu->TotalTacts(), 3400);
  // Back to whole frames: the current frame is finished without a new start.
  EXPECT_EQ(computer.RunFrame(2000), 600);
  EXPECT_EQ(computer.FrameStarts, 2);
  EXPECT_EQ(computer.RunFrame(2000), 2000);
  EXPECT_EQ(computer.FrameStarts, 3);
  // Together the two counters make 6000, the tacts run in all: 3400 + 600 + 2000.
  EXPECT_EQ(computer.Cpu->LocalTacts, 2000);
  EXPECT_EQ(computer.Cpu->GlobalTacts, 4000);
}

TEST(Computer, AFrameEndsAtItsBound) {
  TFaultyComputer computer;
  computer.Reset();
  // A limit in instructions: FrameBound times the frame's 2000 tacts.
  const int64_t bound = int64_t(TComputer::FrameBound) * computer.FrameTacts();
  for (int frame = 0; frame < 3; ++frame) {
    const int64_t before = computer.Cpu->Instructions;
    // The processor's clock never reaches 2000, yet the frame reports all 2000 tacts.
    EXPECT_EQ(computer.RunFrame(2000), 2000) << "the frame ends at its end";
    EXPECT_LE(computer.Cpu->Instructions - before, bound);
    EXPECT_EQ(computer.Cpu->InstructionBudget, TProcessorDevice::Unlimited) << "outside frames nothing is limited";
  }
  // A clock far back (a corrupt state) starts the frame one frame back.
  computer.Cpu->LocalTacts = INT32_MIN;
  // Even from INT32_MIN, the frame reports 2000 tacts and ends with the clock at the frame's end.
  EXPECT_EQ(computer.RunFrame(2000), 2000);
  EXPECT_EQ(computer.Cpu->LocalTacts, 2000);
}

TEST(Computer, SlicedFramesDrawAndSoundLikeWholeFrames) {
  auto whole = BuildTestComputer();
  auto sliced = BuildTestComputer();
  auto& a = static_cast<TTestComputer&>(*whole);
  auto& b = static_cast<TTestComputer&>(*sliced);
  const int32_t frame = a.FrameTacts();
  for (int i = 0; i < 3; ++i) {
    a.RunFrame(frame);
    int32_t run = 0;
    while (run < frame) run += b.RunFrame(999);
    EXPECT_EQ(run, frame);
  }
  // Tacts, speaker level and every pixel must match the whole-frame run.
  EXPECT_EQ(a.Processor()->TotalTacts(), b.Processor()->TotalTacts());
  EXPECT_EQ(a.Speaker()->Value(), b.Speaker()->Value());
  const TEmSurface& sa = *a.Display()->MainSurface();
  const TEmSurface& sb = *b.Display()->MainSurface();
  for (int32_t y = 0; y < sa.Height(); ++y)
    for (int32_t x = 0; x < sa.Width(); ++x) ASSERT_EQ(sa.GetPixel(x, y), sb.GetPixel(x, y)) << x << "," << y;
}
