/*
 * Drives Spectrum-family machines built by class name, with no firmware loaded, through their
 * ports and memory callbacks, and checks the results in the paging state. Banks holds the block
 * offset of each 16K window, so page n sits at n × 4000h and the ROM pages start at 20000h.
 * ScreenMode holds the offset the display reads from. Beyond paging, the tests cover the keyboard
 * half-rows, mid-frame screen drawing, the flash phase, the bounds checks when a state document is
 * loaded, the tape's EAR and MIC bits, and the AY ports.
 */
#include <gtest/gtest.h>

#include <memory>

#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/tape/tape.h"
#include "cpu/z80/zilog80.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/spectrum/profi1024k.h"
#include "machines/spectrum/zx_spectrum128.h"
#include "output/draw_device.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {

// A model without firmware: the ROM area stays empty unless a test fills it.
template <class T = TZXSpectrum128>
std::unique_ptr<T> Build(const char* class_name) {
  // A class name missing from the registry yields null; EXPECT_NE records the failure but does not
  // stop the test.
  const TMachineClass* machine_class = FindMachineClass(class_name);
  EXPECT_NE(machine_class, nullptr) << class_name;
  std::unique_ptr<TMachine> machine = CreateMachine(*machine_class);
  // The cast gives null when the machine is not a T; only after it does the generic holder give up
  // the machine, so the typed pointer becomes its single owner.
  T* typed = dynamic_cast<T*>(machine.get());
  EXPECT_NE(typed, nullptr) << class_name;
  machine.release();
  return std::unique_ptr<T>(typed);
}

// Runs a few instructions from an address with the opcode fetches going
// through the machine's memory callback.
void FetchAt(TZXSpectrum48& machine, uint16_t address) {
  machine.Processor()->PC = address;
  // The limit is one tact past the current count, so execution ends after the first instruction
  // that crosses it. That is enough for the fetch at address to pass through the paging logic.
  machine.Processor()->Execute(machine.Processor()->LocalTacts + 1);
}

}  // namespace

// 69888 = 224 × 312, 70908 = 228 × 311 and 71680 = 224 × 320.
TEST(ZXPaging, FrameLengthsOfTheModels) {
  const struct {
    const char* Class;
    int32_t Tacts;
  } cases[] = {{"TZXSpectrum48", 69888}, {"TZXSpectrum128", 70908}, {"TZXSpectrumPlus3", 70908},
               {"TPentagon512", 71680},  {"TScorpion256", 70908},   {"TProfi1024K", 70908},
               {"TZXATMTurbo2", 70000}};
  for (const auto& c : cases) {
    // Each model is cast to the 48K base, so the 128K-family classes pass the check too.
    auto machine = Build<TZXSpectrum48>(c.Class);
    EXPECT_EQ(machine->FrameTacts(), c.Tacts) << c.Class;
  }
}

TEST(ZXPaging, Port7FFDSelectsPagesScreenAndLock) {
  auto m = Build("TZXSpectrum128");
  // 17h sets bits 0–2 to 7, so page 7 goes to C000h (7 × 4000h = 1C000h). It also sets bit 4,
  // which picks the ROM at 24000h, and leaves bit 3 clear, which keeps the screen on page 5 at
  // 14000h.
  m->WritePort(0x7FFD, 0x17);
  EXPECT_EQ(m->Banks[3], 0x1C000) << "page 7 at C000h";
  EXPECT_EQ(m->Banks[0], 0x24000) << "the second ROM page";
  EXPECT_EQ(m->ScreenMode, 0x14000);
  // 08h sets bit 3, moving the screen to page 7. With bit 4 clear the first ROM returns, and bits
  // 0–2 at 0 put page 0 at C000h.
  m->WritePort(0x7FFD, 0x08);
  EXPECT_EQ(m->ScreenMode, 0x1C000) << "the display moves to page 7";
  EXPECT_EQ(m->Banks[0], 0x20000);
  m->WriteMemory(0xC000, 0x5A);
  EXPECT_EQ(m->Memory()->GetByte(0), 0x5A) << "page 0 at C000h";
  m->WriteMemory(0x0000, 0x77);
  EXPECT_EQ(m->Memory()->GetByte(0x20000), 0) << "ROM ignores writes";
  // 23h is page 3 plus bit 5; once bit 5 is set, later writes to 7FFDh are ignored.
  m->WritePort(0x7FFD, 0x23);  // page 3 and the lock
  EXPECT_EQ(m->Banks[3], 0xC000);
  m->WritePort(0x7FFD, 0x04);
  EXPECT_EQ(m->Banks[3], 0xC000) << "locked until reset";
  // Reset is what clears the lock, so the next write puts page 4 (10000h) at C000h.
  m->Reset();
  m->WritePort(0x7FFD, 0x04);
  EXPECT_EQ(m->Banks[3], 0x10000);
}

TEST(ZXPaging, Plus3SpecialConfigurationsTakeWritesAtZero) {
  auto m = Build("TZXSpectrumPlus3");
  const struct {
    uint8_t Port1FFD;
    int32_t Pages[4];
  } cases[] = {{0x01, {0, 1, 2, 3}}, {0x03, {4, 5, 6, 7}}, {0x05, {4, 5, 6, 3}}, {0x07, {4, 7, 6, 3}}};
  // With bit 0 of 1FFDh set, all four windows hold RAM, and bits 1–2 choose among the four layouts
  // in the table.
  for (const auto& c : cases) {
    m->WritePort(0x1FFD, c.Port1FFD);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m->Banks[i], c.Pages[i] * 0x4000) << int(c.Port1FFD) << " window " << i;
  }
  // RAM at 0000h is RAM: CP/M keeps its zero page there.
  m->WriteMemory(0x0005, 0xC3);
  // The last layout written (07h) put page 4 in window 0, so address 5 lands at 4 × 4000h + 5.
  EXPECT_EQ(m->Memory()->GetByte(4 * 0x4000 + 5), 0xC3);
  // Back to the normal map: ROM 2 with 1FFDh bit 2, the usual RAM windows.
  m->WritePort(0x7FFD, 0x10);
  m->WritePort(0x1FFD, 0x04);
  // Bit 4 of 7FFDh moves the ROM one page on and bit 2 of 1FFDh two more: 20000h + 3 × 4000h =
  // 2C000h.
  EXPECT_EQ(m->Banks[0], 0x2C000);
  EXPECT_EQ(m->Banks[1], 0x14000);
  EXPECT_EQ(m->Banks[2], 0x8000);
  EXPECT_EQ(m->Banks[3], 0);
  m->WriteMemory(0x0005, 0x11);
  EXPECT_EQ(m->Memory()->GetByte(0x2C005), 0) << "ROM ignores writes";
}

TEST(ZXPaging, TrDosTrapNeedsATrDosPage) {
  auto m = Build("TZXSpectrum128");
  // 10h selects the ROM at 24000h, the page the trap expects.
  m->WritePort(0x7FFD, 0x10);  // 48 BASIC
  EXPECT_FALSE(m->HasTrDos()) << "no firmware, no TR-DOS page";
  // Without a TR-DOS page, a fetch at 3D2Fh leaves window 0 as it was.
  FetchAt(*m, 0x3D2F);
  EXPECT_EQ(m->Banks[0], 0x24000);
  m->Memory()->SetByte(0x28000 + 0x2F00, 0xC9);  // something in the TR-DOS page
  // LoadRom checks the third ROM page again. With a byte now in it, HasTrDos reports true.
  m->LoadRom();
  ASSERT_TRUE(m->HasTrDos());
  FetchAt(*m, 0x3D2F);
  EXPECT_TRUE(m->TrDosActive);
  EXPECT_EQ(m->Banks[0], 0x28000);
  // 3D30h is still below 4000h, so the TR-DOS page stays mapped.
  FetchAt(*m, 0x3D30);
  EXPECT_EQ(m->Banks[0], 0x28000) << "stays while running below 4000h";
  // A fetch from 8000h leaves TR-DOS and restores the ROM page that 7FFDh selects.
  FetchAt(*m, 0x8000);
  EXPECT_FALSE(m->TrDosActive);
  EXPECT_EQ(m->Banks[0], 0x24000) << "the ROM 7FFDh selects";
  // 00h selects the ROM at 20000h, and there the trap does not fire.
  m->WritePort(0x7FFD, 0x00);
  FetchAt(*m, 0x3D2F);
  EXPECT_FALSE(m->TrDosActive) << "the editor page runs its own code at 3D00h";

  // The +3's third ROM page is no TR-DOS: its trap stays off.
  auto plus3 = Build("TZXSpectrumPlus3");
  plus3->Memory()->SetByte(0x28000 + 0x2F00, 0xC9);
  plus3->LoadRom();
  // On the +3, the same byte in the third ROM page does not count as TR-DOS.
  EXPECT_FALSE(plus3->HasTrDos());
  plus3->WritePort(0x7FFD, 0x10);
  FetchAt(*plus3, 0x3D2F);
  EXPECT_EQ(plus3->Banks[0], 0x24000);
}

TEST(ZXPaging, CloneHighPageBits) {
  auto pentagon = Build("TPentagon512");
  pentagon->WritePort(0x7FFD, 0xC5);  // bits 6 and 7 as page bits 3 and 4
  // C5h has bits 0–2 = 5, bit 6 = 8 and bit 7 = 16, giving page 29 at C000h.
  EXPECT_EQ(pentagon->Banks[3], (5 + 8 + 16) * 0x4000);
  auto scorpion = Build("TScorpion256");
  // Bit 4 of 1FFDh adds 8 to the page from 7FFDh, so 2 becomes page 10.
  scorpion->WritePort(0x1FFD, 0x10);
  scorpion->WritePort(0x7FFD, 0x02);
  EXPECT_EQ(scorpion->Banks[3], 10 * 0x4000);
  EXPECT_EQ(scorpion->Banks[0], 0x40000);
  auto atm = Build("TZXATMTurbo1");
  atm->WritePort(0xFDFD, 0x03);  // FDFDh bits 0-1 as page bits 3 and 4
  // 7 from 7FFDh plus 8 and 16 from FDFDh gives page 31.
  atm->WritePort(0x7FFD, 0x07);
  EXPECT_EQ(atm->Banks[3], 31 * 0x4000);
  atm->WritePort(0x001E, 0);  // RAM at 0000h-7FFFh
  EXPECT_EQ(atm->Banks[0], 0);
  EXPECT_EQ(atm->Banks[1], 0x10000);
  atm->WriteMemory(0x0001, 0x99);
  EXPECT_EQ(atm->Memory()->GetByte(1), 0x99);
  // A write to FEh undoes the RAM mapping: window 0 goes to 80000h and window 1 back to page 5.
  atm->WritePort(0x00FE, 0);
  EXPECT_EQ(atm->Banks[0], 0x80000);
  EXPECT_EQ(atm->Banks[1], 0x14000);
}

TEST(ZXPaging, ProfiRamAtZeroAndWideScreen) {
  auto m = Build<TProfi1024K>("TProfi1024K");
  m->WritePort(0xDFFD, 0x10);
  // The DFFDh write alone does not change window 0; that happens only when 7FFDh is written.
  m->WritePort(0x7FFD, 0x08);  // the ROM page is recomputed now
  EXPECT_EQ(m->Banks[0], 0) << "RAM page 0";
  m->WriteMemory(0x0010, 0x42);
  EXPECT_EQ(m->Memory()->GetByte(0x10), 0x42);
  EXPECT_EQ(m->ScreenMode, 0x1C000);
  m->WritePort(0xDFFD, 0xC0);  // wide mode, 8000h from page 6
  m->WritePort(0x7FFD, 0x08);
  // The surface takes the new 512 × 240 size only after a frame has run; ScreenMode now points at
  // page 6 (18000h).
  m->RunFrame(m->FrameTacts());
  EXPECT_EQ(m->Display()->MainSurface()->Width(), 512);
  EXPECT_EQ(m->Display()->MainSurface()->Height(), 240);
  EXPECT_EQ(m->ScreenMode, 0x18000);
  // 40h clears bit 7, which ends the wide mode. ScreenMode changes at once, but the width falls
  // back to 256 only after the next frame.
  m->WritePort(0xDFFD, 0x40);
  EXPECT_EQ(m->ScreenMode, 0x1C000) << "leaving the wide mode shows the page 7FFDh selects";
  m->RunFrame(m->FrameTacts());
  EXPECT_EQ(m->Display()->MainSurface()->Width(), 256);
}

TEST(ZXPaging, KeyboardHalfRows) {
  auto m = Build<TZXSpectrum48>("TZXSpectrum48");
  uint16_t shift = 16, z = 'Z';
  m->KeyDown(shift, ShiftKey);
  m->KeyDown(z, ShiftKey);
  // Key bits are active low. In BCh, bits 0 and 1 (CAPS SHIFT and Z) and bit 6 are clear, and no
  // other key bits are.
  EXPECT_EQ(m->ReadPort(0xFEFE), 0xBC) << "CAPS SHIFT and Z down, bit 6 clear";
  EXPECT_EQ(m->ReadPort(0x7FFE), 0xBF);
  // A high byte of 00h selects every half-row, and their key bits are ANDed together.
  EXPECT_EQ(m->ReadPort(0x00FE), 0xBC) << "all half-rows at once";
  m->KeyUp(z, 0);
  EXPECT_EQ(m->ReadPort(0xFEFE), 0xBF);
  uint16_t backspace = 8;
  // Backspace presses two keys: CAPS SHIFT, and 0 in the EFFEh row (bit 0 clear, BEh).
  m->KeyDown(backspace, 0);
  EXPECT_TRUE(m->IsKeyDown(TZXSpectrum48::CapsShift));
  EXPECT_EQ(m->ReadPort(0xEFFE), 0xBE) << "0 down";
  m->KeyUp(backspace, 0);
  // Letting go of backspace releases both keys, so every row byte is FFh again.
  EXPECT_EQ(m->Keys, (std::array<uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  uint16_t ctrl_enter = 13;
  m->KeyDown(ctrl_enter, CtrlKey);  // looked up as numeric pad -: SYMBOL SHIFT + J
  // B7h clears bit 3 (J) in the BFFEh row, and BDh clears bit 1 (SYMBOL SHIFT) in the 7FFEh row.
  EXPECT_EQ(m->ReadPort(0xBFFE), 0xB7);
  EXPECT_EQ(m->ReadPort(0x7FFE), 0xBD);
  m->KeyUp(ctrl_enter, 0);  // Ctrl let go first: still the keys it pressed come up
  EXPECT_EQ(m->ReadPort(0xBFFE), 0xBF);
  // A positive value presses a key on the keyboard picture and a negative one releases it.
  m->ControlNotify(0, 40);  // SPACE on the keyboard picture
  EXPECT_EQ(m->ReadPort(0x7FFE), 0xBE);
  m->ControlNotify(0, -40);
  EXPECT_EQ(m->ReadPort(0x7FFE), 0xBF);
}

TEST(ZXPaging, ScreenWriteDrawsUpToTheCurrentTact) {
  auto m = Build<TZXSpectrum48>("TZXSpectrum48");
  m->Memory()->SetByte(0x4000, 0xFF);  // top left byte of lines 0 and 1: all ink
  m->Memory()->SetByte(0x4100, 0xFF);
  m->Memory()->SetByte(0x5800, 0x07);  // white ink on black
  m->RunFrame(m->FrameTacts());
  // The one-tact run starts a new frame, so drawing begins again from its first tact.
  m->RunFrame(1);  // a new frame begins
  TEmSurface& surface = *m->Display()->MainSurface();
  // Past the fetch of line 0, column 0 (tact 64 x 224 + 48) ...
  m->Processor()->LocalTacts = 64 * 224 + 100;
  m->WriteMemory(0x5800, 0x38);  // black ink on white paper
  // The update draws everything up to the current tact before the new attribute is used.
  m->UpdateScreen(true);
  EXPECT_EQ(surface.GetPixel(0, 0), 7) << "line 0 was drawn with the old attribute";
  EXPECT_EQ(surface.GetPixel(0, 1), 0) << "line 1 shows the new one";
}

TEST(ZXPaging, FlashPhaseLastsFiftyOneFrames) {
  auto m = Build<TZXSpectrum48>("TZXSpectrum48");
  for (int frame = 1; frame <= 51; ++frame) {
    m->RunFrame(m->FrameTacts());
    // FlashState stays false through the first 50 frames and turns true at the 51st.
    EXPECT_EQ(m->FlashState, frame == 51) << frame;
  }
}

TEST(ZXPaging, DocumentOffsetsAreCheckedOnLoad) {
  auto m = Build("TPentagon512");
  // 4Bh has bits 0–2 = 3, bit 6 = 8 (page 11) and bit 3 (screen on page 7).
  m->WritePort(0x7FFD, 0x4B);  // page 11, screen on page 7
  const struct {
    int32_t Bank0;
    int32_t Screen;
    bool Kept;
  } cases[] = {{0x80000, 0x1C000, true}, {0x7FFFFFF0, 0x1C000, false}, {0x4001, 0x14000, false},
               {-0x4000, 0x14000, false}, {0x8C000, 0x14000, false}};
  // The first row is a valid offset. The others overflow, are not page aligned, are negative, or
  // lie beyond 80000h. Each rejected offset must load back as 80000h.
  for (const auto& c : cases) {
    TMemoryStream stream;
    {
      TQrTextWriter writer(&stream);
      int32_t saved0 = m->Banks[0];
      m->Banks[0] = c.Bank0;
      const int32_t screen = m->ScreenMode;
      // For the failing rows the screen is saved with the same bad offset, yet every row expects
      // the loaded screen at 1C000h.
      m->ScreenMode = c.Screen == 0x1C000 ? c.Screen : c.Bank0;
      m->SaveState(writer);
      // The values are put back so the next row saves from the same machine.
      m->Banks[0] = saved0;
      m->ScreenMode = screen;
    }
    auto loaded = Build("TPentagon512");
    stream.Seek(0);
    TQrGroupTextReader reader(&stream);
    loaded->LoadState(reader);
    EXPECT_EQ(loaded->Banks[0], c.Kept ? c.Bank0 : 0x80000) << std::hex << c.Bank0;
    EXPECT_EQ(loaded->Banks[3], 11 * 0x4000) << "from the saved port";
    EXPECT_EQ(loaded->ScreenMode, 0x1C000);
    loaded->RunFrame(loaded->FrameTacts());  // and every access stays inside the block
  }
}

TEST(ZXPaging, TapeFeedsEarAndTakesMic) {
  auto m = Build<TZXSpectrum48>("TZXSpectrum48");
  TTape& tape = *m->Tape();
  tape.LoadBits({0xF0, 0x0F}, 16);
  tape.Play();
  // The first bits loaded (F0h) are high, so the first read sees bit 6 set.
  EXPECT_EQ(m->ReadPort(0xFFFE) & 0x40, 0x40) << "a high level sets bit 6";
  m->Processor()->LocalTacts += 400;  // five samples at 44 100 Hz
  m->ReadPort(0xFFFE);                // the head moves on with each read
  EXPECT_EQ(m->ReadPort(0xFFFE) & 0x40, 0);
  tape.Stop();
  EXPECT_EQ(m->ReadPort(0xFFFE) & 0x40, 0) << "a stopped tape leaves bit 6 clear";

  tape.Clear();
  tape.StartRecording();
  // Bit 3 of FEh is MIC. About 400 tacts pass between writes, roughly five samples, so bit 3 falls
  // in the first high run, bit 7 in the low run and bit 10 in the second high run.
  m->WritePort(0x00FE, 0x08);
  m->Processor()->LocalTacts += 400;
  m->WritePort(0x00FE, 0x00);
  m->Processor()->LocalTacts += 400;
  m->WritePort(0x00FE, 0x08);
  EXPECT_TRUE(tape.Bit(3));
  EXPECT_FALSE(tape.Bit(7));
  EXPECT_TRUE(tape.Bit(10));
}

TEST(ZXPaging, AYRegistersThroughItsPorts) {
  auto m = Build("TZXSpectrum128");
  m->Sound()->Setup(44100, 882);
  TAY8910& ay = *m->AY();
  EXPECT_EQ(ay.Clock(), 1750000);
  // FFFDh selects an AY register and BFFDh writes to it.
  m->WritePort(0xFFFD, 0);     // tone period of channel A
  m->WritePort(0xBFFD, 0xFC);  // 252: 1 750 000 / 16 / 252 = about 434 Hz
  m->WritePort(0xFFFD, 7);
  // In the mixer, a clear bit 0 enables tone A; the other set bits silence every other tone and
  // the noise.
  m->WritePort(0xBFFD, 0x3E);  // tone A only
  m->WritePort(0xFFFD, 8);
  m->WritePort(0xBFFD, 0x0F);  // full volume
  m->WritePort(0xFFFD, 0);
  // Reading FFFDh returns the selected register's value.
  EXPECT_EQ(m->ReadPort(0xFFFD), 0xFC);
  EXPECT_EQ(ay.TonePeriod(0), 252);
  m->RunFrame(m->FrameTacts());
  m->EndFrame();
  const TSoundBuffer& a = *ay.BufferA();
  int changes = 0;
  for (int32_t i = 1; i < a.Count(); ++i) changes += a.Get(i) != a.Get(i - 1);
  EXPECT_GT(changes, 10) << "the tone plays in channel A's buffer";
  m->SoundAYEnabled = false;
  // With the AY disabled, reads return FFh and writes to its ports do not select registers.
  EXPECT_EQ(m->ReadPort(0xFFFD), 0xFF);
  m->WritePort(0xFFFD, 8);
  EXPECT_EQ(ay.CurrentRegister(), 0) << "the ports are not decoded";
}
