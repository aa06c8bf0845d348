/*
 * Emulates the Vector-06C. The constructor builds the 8080, 64K RAM, ROM, RAM disk, EPROM, sound
 * chips, disk controller, timer, clock, tape and two 8255s, and binds their port callbacks to this
 * class. Reset reloads the EDD file and the monitor, copies the monitor into RAM at 0 and clears
 * all input and video state. RunFrame scans the keyboard, latches the video state, interrupts the
 * processor, runs the slice and draws up to the tact reached. LEDs and sound buffers close only
 * when a frame completes. FloppyTime and TapeTime turn tacts into time for the disk and the tape.
 */
#include "machines/vector06c/vector06c.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "chips/floppy/kr1818vg93.h"
#include "chips/intel/intel8255.h"
#include "chips/intel/kr512vi1.h"
#include "chips/intel/sound_intel8253.h"
#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/i8080/intel8080.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/vector06c/vector06c_tacts.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

VARNIX_REGISTER_MACHINE(TVector06C);

namespace {

constexpr int32_t AYClock = 1773400;
constexpr int32_t TimerClock = 1500000;

// The colour byte as the video DAC sees it: bits 0-2 red, 3-5 green, 6-7 blue.
std::vector<TRgb> ColourBytePalette() {
  // For example, C7h has bits 0-2 = 7, bits 3-5 = 0 and bits 6-7 = 3, giving red 255, green 0 and
  // blue 255.
  std::vector<TRgb> colours(256);
  for (int32_t i = 0; i < 256; ++i)
    colours[static_cast<size_t>(i)] = TRgb{static_cast<uint8_t>((i & 7) * 255 / 7),
                                           static_cast<uint8_t>((i >> 3 & 7) * 255 / 7),
                                           static_cast<uint8_t>((i >> 6 & 3) * 255 / 3)};
  return colours;
}

// A file's contents up to `limit` bytes; false when it cannot be read.
bool ReadFileStart(const std::string& file_name, std::vector<uint8_t>& bytes, size_t limit) {
  try {
    TFileStream file(file_name, TFileStream::TMode::Read);
    // The read is capped at limit, and a negative size becomes 0. A short read, or an exception
    // from opening or reading, returns false.
    const int64_t size = std::min<int64_t>(file.Size(), static_cast<int64_t>(limit));
    bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
  } catch (const std::exception&) {
    return false;
  }
}

bool IsFile(const std::string& file_name) {
  std::error_code error;
  // The error_code overload returns false for a missing or unreadable path instead of throwing.
  return !file_name.empty() && std::filesystem::is_regular_file(file_name, error);
}

}  // namespace

TVector06C::TVector06C() {
  SetFrequency(Clock);
  Display()->MainSurface()->SetSize(SurfaceWidth, SurfaceHeight, 8);
  Display()->SetColorCount(256);
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("Standard", ColourBytePalette());
  Sound()->HasSound = true;

  Cpu = CreateDevice<TIntel8080>("Intel8080");
  Cpu->SetTactTables(Vector06cTacts);
  BindMemoryHooks();
  Cpu->OnPortIn.Bind<&TVector06C::PortIn>(this);
  Cpu->OnPortOut.Bind<&TVector06C::PortOut>(this);
  Ram = CreateDevice<TMemory>("Memory");
  Ram->SetSize(0x10000);
  Rom = CreateDevice<TMemory>("ROM");
  Rom->SetSize(RomSize);
  Rom->Enabled = false;
  Disk = CreateDevice<TMemory>("RAMDisk");
  Disk->FillByte = 0xE5;
  Disk->SetSize(RamDiskSize);
  Disk->Enabled = false;
  Eprom = CreateDevice<TMemory>("EPROM");
  // The EPROM contents come from a file and must survive resets.
  Eprom->ClearOnReset = false;
  Eprom->Enabled = false;
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Ay = CreateDevice<TAY8910>("AY8910");
  Ay->SetClock(AYClock);
  Fdc = CreateDevice<TKR1818VG93>("FDC");
  Fdc->RevolutionsPerSecond = 4;
  Timer = CreateDevice<TSoundIntel8253>("SoundPIT");
  Timer->InputFrequency = TimerClock;
  Rtc = CreateDevice<TKR512VI1>("KR512VI1");
  SecondAy = CreateDevice<TAY8910>("RSound");
  SecondAy->SetClock(AYClock);
  Cassette = CreateDevice<TTape>("Tape");
  Cassette->SampleRate = 44100;
  Ppi1 = CreateDevice<TIntel8255>("PPI1");
  Ppi1->OnPortRead.Bind<&TVector06C::PPI1Read>(this);
  Ppi1->OnPortWrite.Bind<&TVector06C::PPI1Write>(this);
  Ppi2 = CreateDevice<TIntel8255>("PPI2");
  Ppi2->OnPortRead.Bind<&TVector06C::PPI2Read>(this);
  Ppi2->OnPortWrite.Bind<&TVector06C::PPI2Write>(this);

  TLeds& leds = Leds();
  leds.Add("SLedEDD", "SLedHintEDD");
  for (const char* name : {"SLedRUS", "SLedLAT", "SLedFDD", "SLedSS", "SLedUS", "SLedEDD"})
    if (TLed* led = leds.Find(name)) led->SetUsed(true);

  // The names are set after every device exists. The current names start empty, so both setters
  // really load.
  Display()->SelectPalette(Display()->PaletteIndex());
  KeyboardRows.fill(0xFF);
  SetEPROMFileName(DisketteFolder + "Vector06C-System.emr");
  SetEDDFileName(DisketteFolder + "Vector06C-System.edd");
}

// The machine's own indicator goes with it.
TVector06C::~TVector06C() { Leds().Release("SLedEDD"); }

void TVector06C::InitKeyHelp() {
  AddKeyHelp("SVectorHelpReset", "F11");
  AddKeyHelp("SVectorHelpBlock", "F12, F9");
  AddKeyHelp("SVectorHelpSS", "Shift");
  AddKeyHelp("SVectorHelpUS", "Ctrl");
  AddKeyHelp("SVectorHelpRusLat", "Alt");
  AddKeyHelp("SVectorHelpUSPID", "Left, Up, Right, Down, Space");
  AddDeviceHelp("SBufferNameSpeaker", "OUT (01h)");
  AddDeviceHelp("SVectorHelpTimer", "OUT (08h)..OUT (0Bh)");
  AddDeviceHelp("SVectorHelpAY", "OUT (15h), OUT (14h)");
}

void TVector06C::LoadMonitor() {
  // Whatever the file does not cover reads FFh, as an empty EPROM socket.
  std::fill(Rom->Data(), Rom->Data() + RomSize, 0xFF);
  TMachineEnvironment& environment = MachineEnvironment();
  // A failed read may leave part of a file behind. The ROM is refilled with FFh so no partial
  // monitor runs.
  if (!environment.ReadMonitorFile(Rom->Data(), RomSize)) {
    std::fill(Rom->Data(), Rom->Data() + RomSize, 0xFF);
    environment.ReportProblem(environment.Translate("SVectorMonitorUnreadable"));
  }
}

void TVector06C::ReadEDDFile() {
  std::vector<uint8_t> bytes;
  // At most RamDiskSize bytes are copied, and a shorter file leaves the rest of the disk as it
  // was.
  if (!ReadFileStart(EddFile, bytes, RamDiskSize)) return;
  std::copy(bytes.begin(), bytes.end(), Disk->Data());
}

void TVector06C::Reset() {
  // The framework fills the RAM disk with E5h; the EDD file goes in again
  // afterwards, or the reset that ends construction would wipe it.
  TComputer::Reset();
  if (!EddFile.empty()) ReadEDDFile();
  LoadMonitor();
  Cpu->PC = 0;
  // The processor starts at 0 on a RAM copy of the monitor, with ROMActive set and the map rebuilt
  // below.
  std::copy(Rom->Data(), Rom->Data() + RomSize, Ram->Data());
  KeyboardRows.fill(0xFF);
  PendingPanelKey = 0;
  Border = 0;
  Mode512 = false;
  OffsetY = 255;
  for (int32_t i = 0; i < 16; ++i) ColorsIndexes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  RAMDiskBlockAsRAM = RAMDiskBlockAsStack = RAMDiskAsRAMBlock = 0;
  RAMDiskAsRAMEnabled = RAMDiskAsStackEnabled = false;
  RusLatIndicator = false;
  Key_SS_Pressed = Key_US_Pressed = Key_RusLat_Pressed = false;
  Mouse_Left = Mouse_Right = Mouse_Up = Mouse_Down = Mouse_Button1 = Mouse_Button2 = false;
  FirstJoystick_P_Left = FirstJoystick_P_Right = FirstJoystick_P_Up = FirstJoystick_P_Down = false;
  FirstJoystick_P_Button1 = FirstJoystick_P_Button2 = false;
  SecondJoystick_P_Left = SecondJoystick_P_Right = SecondJoystick_P_Up = SecondJoystick_P_Down = false;
  SecondJoystick_P_Button1 = SecondJoystick_P_Button2 = false;
  Joystick_USPID_Left = Joystick_USPID_Right = Joystick_USPID_Up = Joystick_USPID_Down = false;
  Joystick_USPID_Button = false;
  ROMActive = true;
  NewPosition = OldPosition = 0;
  // The Old* values match the current ones, so the first drawing sees no change to apply.
  OldBorder = Border;
  OldMode512 = Mode512;
  OldColors = ColorsIndexes;
  UpdateMemoryMap();
  PictureChanged();
}

void TVector06C::ResetProcessor() {
  // Only the processor state restarts. The frame position and the timer counters are put back so a
  // program load mid-frame keeps the machine's timing.
  const int32_t local = Cpu->LocalTacts;
  const int64_t global = Cpu->GlobalTacts;
  int64_t timers[8];
  std::copy(std::begin(Cpu->TimerCounter), std::end(Cpu->TimerCounter), timers);
  Cpu->Reset();
  Cpu->LocalTacts = local;
  Cpu->GlobalTacts = global;
  std::copy(std::begin(timers), std::end(timers), Cpu->TimerCounter);
}

void TVector06C::LoadProgram(const uint8_t* bytes, size_t size, uint16_t address, uint16_t start) {
  // The copy stops at the top of memory, so 2000h bytes loaded at F000h keep only their first
  // 1000h.
  size = std::min(size, static_cast<size_t>(0x10000 - address));
  std::copy(bytes, bytes + size, Ram->Data() + address);
  // ROMActive is cleared and the map rebuilt before the processor restarts at start.
  ROMActive = false;
  UpdateMemoryMap();
  ResetProcessor();
  Cpu->PC = start;
  PictureChanged();
}

int64_t TVector06C::FloppyTime() {
  // TotalTacts / clock * 10^9, rounded. Programs poll the controller in
  // tight loops, so the part of the whole frames is worked out once per
  // frame, and at the machine's own clock the division is by a constant.
  constexpr int64_t Giga = 1000000000;
  const int64_t clock = Frequency();
  // Splitting GlobalTacts into whole seconds and a part keeps part * 10^9 within 64 bits. For
  // example, at a clock of 3 000 000, 4 500 000 global tacts give a base of 1 500 000 000 ns and a
  // remainder of 1 500 000. Three local tacts then add (1 500 000 + 3 * 10^9) / 3 000 000 = 1000,
  // for 1 500 001 000 ns, which is 4 500 003 tacts rounded.
  if (Cpu->GlobalTacts != FloppyGlobal || clock != FloppyClock) {
    FloppyGlobal = Cpu->GlobalTacts;
    FloppyClock = static_cast<int32_t>(clock);
    // GlobalTacts * 10^9 + clock / 2 = FloppyBaseNs * clock + FloppyRemainder.
    const int64_t whole = FloppyGlobal / clock, part = FloppyGlobal % clock;
    const int64_t scaled = part * Giga + clock / 2;
    FloppyBaseNs = whole * Giga + scaled / clock;
    FloppyRemainder = scaled % clock;
  }
  const int64_t rest = FloppyRemainder + static_cast<int64_t>(Cpu->LocalTacts) * Giga;
  // The same division, written with the compile-time constant.
  if (clock == Clock) return FloppyBaseNs + rest / Clock;
  return FloppyBaseNs + rest / clock;
}

long double TVector06C::TapeTime() const {
  return static_cast<long double>(Cpu->TotalTacts()) / static_cast<long double>(Frequency());
}

void TVector06C::SetLeds() {
  TLeds& leds = Leds();
  leds.BeginLedUpdate();
  auto set = [&leds](const char* name, bool lit) {
    if (TLed* led = leds.Find(name)) led->SetState(lit);
  };
  set("SLedRUS", RusLatIndicator);
  set("SLedLAT", !RusLatIndicator);
  set("SLedSS", Key_SS_Pressed);
  set("SLedUS", Key_US_Pressed);
  // The accesses of the frame just run light these two.
  set("SLedFDD", FddAccessed);
  set("SLedEDD", EddAccessed);
  leds.EndLedUpdate();
  // Cleared once shown, so each frame lights only for its own accesses.
  FddAccessed = EddAccessed = false;
}

int32_t TVector06C::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  if (slice.FrameStart) {
    ScanKeyboard();
    // Start the picture: the whole frame is still to be drawn. A frame whose
    // predecessor changed nothing is drawn only from its first change on,
    // and at least once a second whole (tools may poke video memory).
    NewPosition = OldPosition = 0;
    OldBorder = Border;
    OldMode512 = Mode512;
    OldColors = ColorsIndexes;
    // Port A of the first 8255 is read once per frame, and the whole frame uses that value.
    OffsetY = Ppi1->A;
    ShownStarted = false;
    // With a rate of 50, an idle run counts 0, 1, ..., 50, 0. PictureValid is false only on the 0
    // frames, which are drawn whole.
    UnchangedFrames = FrameChanged || UnchangedFrames >= Display()->FrameRate() ? 0 : UnchangedFrames + 1;
    PictureValid = UnchangedFrames > 0;
    FrameChanged = false;
    // Rows marked dirty during the previous frame become this frame's set.
    DirtyRows = DirtyRowsNext;
    DirtyRowsNext = {};
    Cpu->Interrupt();
    Cpu->AddTacts(16);
  }
  RunSlice(*Cpu, slice);
  // FramePositions at the end of a frame makes DrawUpTo finish the picture.
  NewPosition = FrameComplete(*Cpu) ? FramePositions : Cpu->LocalTacts;
  DrawUpTo();
  if (FrameComplete(*Cpu)) SetLeds();
  return SliceTacts(*Cpu, slice);
}

void TVector06C::EndFrame() {
  if (!FrameComplete(*Cpu)) return;
  const int32_t rate = Display()->FrameRate();
  Timer->SoundFinishFrame(1, rate);
  Beeper->EndFrame();
  Ay->EndFrame();
  // The second AY's buffer is closed only while RSound is on.
  if (RSoundEnabled) SecondAy->EndFrame();
}

TDiskGeometry TVector06C::GetDiskGeometry(int64_t image_size) {
  switch (image_size) {
    // In each case the four numbers multiply to the image size: 1024 * 5 * 82 * 2 = 839 680.
    case 839680: return {1024, 5, 82, 2};
    case 542720: return {1024, 5, 53, 2};
    case 849920: return {1024, 5, 83, 2};
    default: return TComputer::GetDiskGeometry(image_size);
  }
}

void TVector06C::SetEPROMFileName(const std::string& file_name) {
  // Repeating a non-empty name reloads nothing. An empty name always reaches the check below and
  // clears the EPROM.
  if (file_name == EpromFile && !file_name.empty()) return;
  std::vector<uint8_t> bytes;
  if (!IsFile(file_name) || !ReadFileStart(file_name, bytes, MaxEpromSize)) {
    ClearEPROMFile();
    return;
  }
  EpromFile = file_name;
  // The EPROM takes the file's length, at most MaxEpromSize bytes.
  Eprom->SetSize(static_cast<int32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), Eprom->Data());
}

void TVector06C::ClearEPROMFile() {
  EpromFile.clear();
  Eprom->SetSize(0);
}

void TVector06C::SetEDDFileName(const std::string& file_name) {
  if (file_name == EddFile && !file_name.empty()) return;
  // A missing file forgets the name but leaves the RAM disk contents alone.
  if (!IsFile(file_name)) {
    EddFile.clear();
    return;
  }
  EddFile = file_name;
  // Refilling with E5h first means any disk space past a shorter file reads E5h.
  std::fill(Disk->Data(), Disk->Data() + RamDiskSize, 0xE5);
  ReadEDDFile();
}

// Only the name is dropped. The current disk contents stay until a Reset, which then has no file
// to reload.
void TVector06C::ClearEDDFile() { EddFile.clear(); }
