/*
 * Emulates the BK-0010 on a K1801VM1 processor. One 64 KiB array holds RAM below 0100000 and the
 * ROM above it, and the I/O page at IOPage is served by ReadIOPage and WriteIOPage. OpenPages lets
 * the processor read and write most memory directly and sends the rest to BusReadByte and
 * BusWriteByte. RunFrame runs the processor in slices, hands a pending key over at a random tact
 * in the first half of the frame, and finishes the picture at frame end; EndFrame then closes the
 * frame of each sound device. The timer is not stepped each tact: UpdateTimer catches it up from
 * TimerTicksStart whenever it is read, written or saved.
 */
#include "machines/bk/bk0010.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "chips/sound/ay8910.h"
#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "chips/tape/tape.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/random.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

VARNIX_REGISTER_MACHINE(TBK0010);

namespace {

// Black, blue, green, red; white for the monochrome picture.
const char* const BK0010Palette = "000000,0000FF,00FF00,FF0000,FFFFFF";

// The vectors the monitor expects at power-on (address, word).
struct TVectorWord {
  uint16_t Address, Value;
};
// Octal addresses and words; StoreResetVectors writes them over the random RAM at each reset.
constexpr TVectorWord BK0010Vectors[] = {
    {004, 0120234}, {006, 0},      {010, 0120540}, {012, 0},      {014, 0100000}, {016, 0100000},
    {030, 0100112}, {032, 0200},   {034, 0146404}, {036, 0},      {060, 0101136}, {062, 0200},
    {0100, 0125070}, {0102, 0},    {0274, 0101362}, {0276, 0200},
};

}  // namespace

TBK0010::TBK0010() : TBK0010(BK0010Timing, 0x10000, 5) {
  // The palette is added only when the display holds none.
  if (Display()->Palettes.Count() == 0) Display()->Palettes.Add("SBKPaletteVarnix", BK0010Palette);
  Display()->SelectPalette(Display()->PaletteIndex());
  OpenPages();
}

// The devices in the order of their state groups; the wiring of the bus,
// the keyboard's RESET and the tape trap to the machine.
TBK0010::TBK0010(const TTiming& timing, int32_t memory_size, int32_t color_count) : Beam(timing) {
  SetFrequency(timing.Clock);
  Display()->MainSurface()->SetSize(512, 256, 8);
  Display()->SetColorCount(color_count);
  Display()->SetFrameRate(50);
  Sound()->HasSound = true;

  // Devices are created in the order of their state groups.
  Cpu = CreateDevice<TK1801VM1>("Processor");
  Cpu->OnReadByte.Bind<&TBK0010::ReadByteHook>(this);
  Cpu->OnWriteByte.Bind<&TBK0010::WriteByteHook>(this);
  Cpu->OnFetch.Bind<&TBK0010::FetchHook>(this);
  // The fetch hook covers both bytes of the word at TapeReadEntry, so FetchTrap sees the fetch
  // whether the address is even or odd.
  Cpu->FetchHookFirst = TapeReadEntry & ~1u;
  Cpu->FetchHookLast = TapeReadEntry | 1u;
  Cpu->OnResetInstruction.Bind<&TBK0010::ResetInstruction>(this);
  Cpu->OnPriorityLowered.Bind<&TBK0010::OfferKeyInterrupt>(this);
  Ram = CreateDevice<TMemory>("Memory");
  Ram->SetSize(memory_size);
  // Bytes points into the RAM device's buffer; LoadState fetches it again once the devices have
  // loaded.
  Bytes = Ram->Data();
  AdvancedMemory = CreateDevice<TMemory>("AdvancedMemory");
  AdvancedMemory->SetSize(524288);
  AdvancedMemory->Enabled = false;  // not part of the state; nothing uses it
  Beeper = CreateDevice<TSpeaker>("Speaker");
  Cassette = CreateDevice<TTape>("Tape");
  Cassette->SampleRate = 44100;
  Dac1 = CreateDevice<TCovox>("Covox1");
  Dac2 = CreateDevice<TCovox>("Covox2");
  // Both Covox outputs start silent; SetCovoxEnabled and SetStereoCovoxEnabled turn them on.
  Dac1->SoundEnabled = Dac2->SoundEnabled = false;
  Ay = CreateDevice<TAY8910>("AY8910");
  Ay->SetClock(1500000);
}

// RAM 0-077777 is read and written directly, the ROM read directly up to
// the page that holds the I/O; everything else goes through the bus.
void TBK0010::OpenPages() {
  // A null page makes the processor use the bus functions for it.
  for (int page = 0; page < TK1801VM1::PageCount; ++page) {
    const uint16_t address = static_cast<uint16_t>(page << TK1801VM1::PageBits);
    uint8_t* bytes = Bytes + address;
    // The page that holds IOPage is never read directly, so every I/O read reaches ReadIOPage even
    // if IOPage starts mid-page.
    const bool io = address >= (IOPage & ~TK1801VM1::PageMask);
    const bool video = address >= 040000 && address < 0100000;
    Cpu->ReadPages[page] = io ? nullptr : bytes;
    // ROM is never written directly; with VideoEffects the screen area 040000-077777 also goes
    // through BusWriteByte, which draws the picture up to now before the byte changes.
    Cpu->WritePages[page] = address < 0100000 && !(video && VideoEffects) ? bytes : nullptr;
  }
}

// The 32 KiB file fills 0100000-0177777 of the same array as the RAM.
void TBK0010::LoadRoms() { MachineEnvironment().ReadRomFile("ROM", Bytes + 0100000, 32768); }

void TBK0010::StoreResetVectors() {
  for (const TVectorWord& word : BK0010Vectors) Ram->SetWord(word.Address / 2, word.Value);
}

void TBK0010::Reset() {
  TComputer::Reset();
  // The random fill covers the whole array, ROM area included, so the ROM and the vectors must be
  // written after it.
  for (int32_t i = 0; i < Ram->Size(); ++i) Bytes[i] = static_cast<uint8_t>(RandomNumber());
  LoadRoms();
  for (int r = 0; r < 6; ++r) Cpu->R[r] = 0;
  Cpu->SetSP(01000);
  Cpu->SetPC(StartAddress);
  Cpu->SetPSW(0);
  TimerTicksStart = 0;
  // The timer counts from 0177777; WriteTimerControl(0) also sets its period back to 12800.
  TimerSetup = TimerCount = 0177777;
  WriteTimerControl(0);
  JoystickBits = MouseBits = MouseLatch = PenBits = 0;
  MouseStrobe = false;
  LightSeen = false;
  LightSeenTact = 0;
  PenX = PenY = 0;
  KeyCode = 0;
  KeyPressed = false;
  KeyPending = false;
  PendingCode = 0;
  KeyVector = 0;
  ScreenOffset = 0330;
  SmallScreen = false;
  FrameTimer = false;
  ScreenBank = 0x14000;
  PaletteIndex = 0;
  KeyboardRegister = 0100;
  RenderedTact = 0;
  LastPicture.Valid = false;
  StoreResetVectors();
  OpenPages();
}

// The RESET instruction restores only the keyboard register and clears the mouse bits; RAM, timer
// and screen stay as they are.
void TBK0010::ResetInstruction(uint16_t) {
  KeyboardRegister = 0100;
  MouseBits = 0;
  MouseLatch = 0;
}

// Seconds of emulated time: e.g. 3 000 000 tacts at a 3 MHz clock is 1 s.
long double TBK0010::TapeTime() const {
  return static_cast<long double>(Cpu->TotalTacts()) / static_cast<long double>(Frequency());
}

uint8_t TBK0010::BusReadByte(uint16_t address) {
  // Reads below IOPage, ROM included, come straight from the array.
  if (address < IOPage) return Bytes[address];
  return ReadIOPage(address);
}

void TBK0010::BusWriteByte(uint16_t address, uint8_t value) {
  if (address < 0100000) {
    if (VideoEffects && address >= 040000) DrawScreen(false);
    Bytes[address] = value;
  } else if (address >= IOPage) {
    WriteIOPage(address, value);
  } else {
    // Writing the ROM area asks the processor to halt.
    Cpu->RequestHalt();
  }
}

// 0177600-0177777 of both models.
uint8_t TBK0010::ReadIOPage(uint16_t address) {
  switch (address) {
    // Only bits 6 and 7 of the keyboard status are visible.
    case 0177660: return KeyboardRegister & 0300;
    case 0177661: case 0177663: return 0;
    case 0177662:
      // Reading the code clears bit 7 of the keyboard status.
      KeyboardRegister &= 0177;
      return KeyCode & 0177;
    case 0177664: return ScreenOffset;
    case 0177665: return SmallScreen ? 0 : 2;
    case 0177706: return static_cast<uint8_t>(TimerSetup);
    case 0177707: return static_cast<uint8_t>(TimerSetup >> 8);
    // Every timer register read first brings the count up to the current tact.
    case 0177710: UpdateTimer(); return static_cast<uint8_t>(TimerCount);
    case 0177711: UpdateTimer(); return static_cast<uint8_t>(TimerCount >> 8);
    case 0177712: UpdateTimer(); return TimerControl;
    case 0177713: UpdateTimer(); return 255;
    case 0177714: return ReadParallelPort(false);
    case 0177715: return ReadParallelPort(true);
    // Bit 7 is always set, bit 6 when no key is held, bit 5 the tape level while playing (else
    // always set; the level also goes to the speaker), bit 2 once after a halt, cleared by this
    // read.
    case 0177716: {
      uint8_t value = 0200;
      if (!KeyPressed) value |= 0100;
      if (Cassette->State == TTape::Playing && !Cassette->Paused) {
        const bool level = Cassette->LevelAt(TapeTime());
        Beeper->SetLevel(level, Cpu->LocalTacts, Frequency());
        if (level) value |= 040;
      } else {
        value |= 040;
      }
      if (Cpu->HaltFlag) {
        value |= 4;
        Cpu->HaltFlag = false;
      }
      return value;
    }
    case 0177717: return HighSystemByte;
    default: break;
  }
  // 0177700-0177705 read as 255; any other unlisted address asks for a halt.
  if (address >= 0177700 && address <= 0177705) return 255;
  Cpu->RequestHalt();
  return 255;
}

void TBK0010::WriteIOPage(uint16_t address, uint8_t value) {
  switch (address) {
    // Only bit 6 of the keyboard status can be written.
    case 0177660: KeyboardRegister = static_cast<uint8_t>((KeyboardRegister & ~0100) | (value & 0100)); return;
    case 0177661: case 0177701: case 0177702: case 0177703: case 0177704: case 0177705:
    case 0177710: case 0177711: case 0177713: case 0177717:
      return;
    case 0177664:
      // The picture is drawn up to now first, so lines already passed keep the old scroll; the
      // same holds for the size below.
      DrawScreen(false);
      ScreenOffset = value;
      return;
    case 0177665:
      DrawScreen(false);
      SmallScreen = (value & 2) == 0;
      return;
    case 0177700:
      if (value & 4) Cpu->WaitInterrupt = true;
      return;
    case 0177706: case 0177707:
      // Writing either byte of the reload value restarts the count from it, 0 loading 0177777.
      if (address == 0177706)
        TimerSetup = static_cast<uint16_t>((TimerSetup & 0xFF00) | value);
      else
        TimerSetup = static_cast<uint16_t>((TimerSetup & 0x00FF) | value << 8);
      TimerCount = TimerSetup ? TimerSetup : 0177777;
      return;
    case 0177712: WriteTimerControl(value); return;
    case 0177714:
      // The Covox is fed the inverted byte.
      if (CovoxEnabled || StereoCovoxEnabled) Dac1->Write(static_cast<uint8_t>(~value), Cpu->LocalTacts, Frequency());
      if (MouseEnabled) {
        const bool strobe = (value & 010) != 0;
        // The mouse bits are latched when bit 3 (010) falls from 1 to 0.
        if (!strobe && MouseStrobe) MouseLatch = MouseBits;
        MouseStrobe = strobe;
      }
      return;
    case 0177715:
      if (StereoCovoxEnabled) Dac2->Write(static_cast<uint8_t>(~value), Cpu->LocalTacts, Frequency());
      return;
    case 0177716:
      Beeper->SetLevel((value & 0100) != 0, Cpu->LocalTacts, Frequency());
      // Bit 6 drives the speaker and, while bit 7 is clear during recording, also the tape.
      if (!(value & 0200) && Cassette->State == TTape::Recording) Cassette->Record((value & 0100) != 0, TapeTime());
      return;
    default: Cpu->RequestHalt(); return;
  }
}

uint8_t TBK0010::ReadParallelPort(bool high) {
  uint16_t bits = 0;
  if (JoystickEnabled) bits |= high ? (JoystickBits & 0xFF00) : (JoystickBits & 0xFF);
  if (MouseEnabled && !high) bits |= MouseLatch & 0xFF;
  if (LightPistolEnabled) {
    // The picture is drawn up to now (on the low byte only) so LightSeen matches the beam; a
    // sighting more than 4000 tacts old no longer counts.
    if (!high) DrawScreen(false);
    if (LightSeen && Cpu->LocalTacts - LightSeenTact > 4000) LightSeen = false;
    // The hit bit is set when no light was seen; the button bit keeps its state.
    PenBits = static_cast<uint16_t>((PenBits & LightPistolButtonBit) | (LightSeen ? 0 : LightPistolHitBit));
    bits |= high ? (PenBits & 0xFF00) : (PenBits & 0xFF);
  }
  return static_cast<uint8_t>(high ? bits >> 8 : bits);
}

// The timer of 0177706-0177713 counts down in steps of TimerPeriod
// hundredths of a tact, brought up to date only when it is looked at.
void TBK0010::UpdateTimer() {
  // The timer stands still when bit 4 (020) is clear or bit 0 is set.
  if (!(TimerControl & 020) || (TimerControl & 1)) return;
  const int64_t now = Cpu->TotalTacts();
  // A start after now is pulled back so the elapsed time is never negative.
  if (TimerTicksStart > now) TimerTicksStart = now;
  // Example: period 12800 gives one count per 128 tacts, so 1280 tacts give n = 10.
  const int64_t n = (now - TimerTicksStart) * 100 / TimerPeriod;
  if (n == 0) return;
  if (n < TimerCount) {
    TimerCount = static_cast<uint16_t>(TimerCount - n);
  } else {
    // Running out sets bit 7 when bit 2 is on.
    if (TimerControl & 4) TimerControl |= 0200;
    // Bit 1 lets the count wrap through 16 bits; bit 3 reloads and stops the timer; otherwise it
    // reloads and runs on.
    if (TimerControl & 2) {
      TimerCount = static_cast<uint16_t>(TimerCount - n);
    } else if (TimerControl & 010) {
      TimerCount = TimerSetup;
      TimerControl &= static_cast<uint8_t>(~020);
      return;
    } else {
      const int64_t setup = TimerSetup ? TimerSetup : 0177777;
      const int64_t count = TimerCount - n;  // at most 0
      // Example: setup 100, count 5, n 30: count is -25, -(-25) / 100 + 1 = 1 reload, giving 75;
      // with n = 5 the count reaches 0 and becomes 100.
      TimerCount = static_cast<uint16_t>(count + (-count / setup + 1) * setup);
    }
  }
  // The start moves on only by the tacts of whole counts, so leftover tacts are kept for the next
  // update.
  TimerTicksStart += n * TimerPeriod / 100;
}

void TBK0010::WriteTimerControl(uint8_t value) {
  // The count is caught up under the old settings before they change.
  UpdateTimer();
  // The period is 12800 or, with bit 5, 204800 hundredths of a tact, four times that with bit 6.
  TimerPeriod = (value & 040) ? 204800 : 12800;
  if (value & 0100) TimerPeriod *= 4;
  // Bit 0 or bit 4 reloads the count and restarts its timing.
  if (value & 021) {
    TimerCount = TimerSetup ? TimerSetup : 0177777;
    TimerTicksStart = Cpu->TotalTacts();
  }
  TimerControl = value;
}

// The tape trap: the monitor's read of a file from tape, answered from a
// file of the host.
bool TBK0010::FetchTrap(uint16_t& opcode) {
  // Only with the trap on and the processor fetching from the word at TapeReadEntry.
  if (!TapeTrap || (Cpu->GetPC() & ~1u) != TapeReadEntry) return false;
  const uint16_t block = Cpu->R[1];
  // Only a block whose first byte is 3 is answered from the host; any other lets the ROM routine
  // run.
  if (BusReadByte(block) != 3) return false;
  Bytes[static_cast<uint16_t>(block + 1)] = 3;
  Cpu->AddTacts(10000);
  std::string name;
  // The 16-byte name at block + 6 is copied to block + 26 and collected; trailing spaces and zero
  // bytes are cut.
  for (int i = 0; i < 16; ++i) {
    const uint8_t c = Bytes[static_cast<uint16_t>(block + 6 + i)];
    Bytes[static_cast<uint16_t>(block + 26 + i)] = c;  // decimal 26: 032
    name += static_cast<char>(c);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  LastTapeRequest = name;
  // A set OnTapeFileRequest handler takes the name instead of the tape folder.
  if (OnTapeFileRequest)
    OnTapeFileRequest(name);
  else
    LoadFromTapeFolder(name);
  // The fetched opcode is replaced, so the ROM routine returns to its caller at once.
  opcode = 0207;  // RTS PC
  return true;
}

int32_t TBK0010::RunFrame(int32_t tacts) {
  TFrameSlice slice = BeginSlice(*Cpu, tacts);
  const int32_t frame = FrameTacts();
  // At frame start: the joystick is sampled, the light pen cleared, and the timer interrupt raised
  // when the frame timer is on.
  if (slice.FrameStart) {
    SampleJoystick();
    LightSeen = false;
    RenderedTact = 0;
    LightSeenTact = 0;
    if (Cpu->TimerElapsed(0, frame) && FrameTimer) Cpu->RequestTimer();
    // A tact in the first half of the frame, at least 0 even for a frame under 2 tacts.
    KeyMoment = static_cast<int32_t>(RandomNumber() % static_cast<uint32_t>(std::max(1, frame / 2)));
  }
  // The slice is split at KeyMoment so the key arrives at that tact, not at the slice's end.
  if (Cpu->LocalTacts < KeyMoment) {
    RunSlice(*Cpu, slice, std::min(KeyMoment, slice.Target));
    if (Cpu->LocalTacts >= KeyMoment) DeliverPendingKey();
  }
  RunSlice(*Cpu, slice);
  // At frame end the timer is caught up and the picture finished.
  if (FrameComplete(*Cpu)) {
    UpdateTimer();
    DrawScreen(true);
  }
  return SliceTacts(*Cpu, slice);
}

void TBK0010::EndFrame() {
  // Sound devices close their frame only after a whole frame, like the picture in RunFrame.
  if (!FrameComplete(*Cpu)) return;
  Beeper->EndFrame();
  Dac1->EndFrame();
  Dac2->EndFrame();
  Ay->EndFrame();
}

// Covox and stereo Covox exclude each other; Dac1 plays for either, Dac2 only for stereo.
void TBK0010::SetCovoxEnabled(bool enabled) {
  CovoxEnabled = enabled;
  if (enabled) StereoCovoxEnabled = false;
  Dac1->SoundEnabled = CovoxEnabled || StereoCovoxEnabled;
  Dac2->SoundEnabled = StereoCovoxEnabled;
}

void TBK0010::SetStereoCovoxEnabled(bool enabled) {
  StereoCovoxEnabled = enabled;
  if (enabled) CovoxEnabled = false;
  Dac1->SoundEnabled = CovoxEnabled || StereoCovoxEnabled;
  Dac2->SoundEnabled = StereoCovoxEnabled;
}

void TBK0010::SetVideoEffects(bool enabled) {
  VideoEffects = enabled;
  // The pages follow VideoEffects, which decides whether screen writes go through the bus.
  OpenPages();
}

void TBK0010::SaveState(TQrWriter& writer) {
  TComputer::SaveState(writer);
  writer.WriteByte("KeyboardRegister", KeyboardRegister);
  writer.WriteByte("KeyCode", KeyCode);
  writer.WriteBoolean("KeyPressed", KeyPressed);
  writer.WriteByte("ScreenOffset", ScreenOffset);
  writer.WriteBoolean("SmallScreen", SmallScreen);
  writer.WriteBoolean("FrameTimer", FrameTimer);
  writer.WriteInteger("ScreenBank", ScreenBank);
  writer.WriteInteger("PaletteIndex", PaletteIndex);
  writer.WriteWord("TimerSetup", TimerSetup);
  writer.WriteWord("TimerCount", TimerCount);
  writer.WriteByte("TimerControl", TimerControl);
  writer.WriteInt64("TimerTicksStart", TimerTicksStart);
  writer.WriteInteger("TimerPeriod", TimerPeriod);
}

void TBK0010::LoadState(TQrReader& reader) {
  TComputer::LoadState(reader);
  // Bytes is fetched again once the devices' state has loaded.
  Bytes = Ram->Data();
  // Only bits 6 and 7 are kept, as ReadIOPage shows them.
  KeyboardRegister = reader.ReadByte("KeyboardRegister", KeyboardRegister) & 0300;
  KeyCode = reader.ReadByte("KeyCode", KeyCode);
  KeyPressed = reader.ReadBoolean("KeyPressed", KeyPressed);
  ScreenOffset = reader.ReadByte("ScreenOffset", ScreenOffset);
  SmallScreen = reader.ReadBoolean("SmallScreen", SmallScreen);
  FrameTimer = reader.ReadBoolean("FrameTimer", FrameTimer);
  ScreenBank = reader.ReadInteger("ScreenBank", ScreenBank);
  PaletteIndex = reader.ReadInteger("PaletteIndex", PaletteIndex);
  TimerSetup = reader.ReadWord("TimerSetup", TimerSetup);
  TimerCount = reader.ReadWord("TimerCount", TimerCount);
  TimerControl = reader.ReadByte("TimerControl", TimerControl);
  TimerTicksStart = reader.ReadInt64("TimerTicksStart", TimerTicksStart);
  reader.ReadInteger("TimerPeriod", TimerPeriod);
  // Brought into range: the screen a 16 KiB page of RAM, the palette one of
  // sixteen, the timer's period from its control (never 0), its start not
  // in the future.
  if (ScreenBank < 0 || ScreenBank > 0x1C000 || ScreenBank % 0x4000 != 0) ScreenBank = 0x14000;
  PaletteIndex = std::clamp(PaletteIndex, 0, 15);
  // The period comes from the control byte as in WriteTimerControl.
  TimerPeriod = (TimerControl & 040) ? 204800 : 12800;
  if (TimerControl & 0100) TimerPeriod *= 4;
  // The start lies between 0 and now, so UpdateTimer sees no negative or future time.
  TimerTicksStart = std::clamp<int64_t>(TimerTicksStart, 0, Cpu->TotalTacts());
  // A pending key and the partly drawn picture are dropped.
  KeyPending = false;
  RenderedTact = 0;
  LastPicture.Valid = false;
  OpenPages();
}

void TBK0010::SaveSettings(TQrWriter& writer) {
  TComputer::SaveSettings(writer);
  writer.WriteBoolean("ColorMode", ColorMode);
  writer.WriteBoolean("TapeTrap", TapeTrap);
  writer.WriteBoolean("AYEnabled", AYEnabled);
  writer.WriteBoolean("CovoxEnabled", CovoxEnabled);
  writer.WriteBoolean("StereoCovoxEnabled", StereoCovoxEnabled);
  writer.WriteBoolean("JoystickEnabled", JoystickEnabled);
  writer.WriteInteger("JoystickUpBit", JoystickUpBit);
  writer.WriteInteger("JoystickDownBit", JoystickDownBit);
  writer.WriteInteger("JoystickLeftBit", JoystickLeftBit);
  writer.WriteInteger("JoystickRightBit", JoystickRightBit);
  writer.WriteInteger("JoystickButton1Bit", JoystickButton1Bit);
  writer.WriteInteger("JoystickButton2Bit", JoystickButton2Bit);
  writer.WriteBoolean("MouseEnabled", MouseEnabled);
  writer.WriteInteger("MouseUpBit", MouseUpBit);
  writer.WriteInteger("MouseDownBit", MouseDownBit);
  writer.WriteInteger("MouseLeftBit", MouseLeftBit);
  writer.WriteInteger("MouseRightBit", MouseRightBit);
  writer.WriteInteger("MouseLeftButtonBit", MouseLeftButtonBit);
  writer.WriteInteger("MouseRightButtonBit", MouseRightButtonBit);
  writer.WriteBoolean("LightPistolEnabled", LightPistolEnabled);
  writer.WriteInteger("LightPistolHitBit", LightPistolHitBit);
  writer.WriteInteger("LightPistolButtonBit", LightPistolButtonBit);
  writer.WriteInteger("UnitIndex", UnitIndex);
  writer.WriteInteger("ARAMSize", ARAMSize);
  writer.WriteBoolean("VideoEffects", VideoEffects);
}

void TBK0010::LoadSettings(TQrReader& reader) {
  TComputer::LoadSettings(reader);
  auto bit = [&reader](const char* key, uint16_t& value) {
    value = static_cast<uint16_t>(reader.ReadInteger(key, value));
  };
  ColorMode = reader.ReadBoolean("ColorMode", ColorMode);
  TapeTrap = reader.ReadBoolean("TapeTrap", TapeTrap);
  AYEnabled = reader.ReadBoolean("AYEnabled", AYEnabled);
  // Both are read before either is applied, since SetCovoxEnabled clears stereo; stereo is applied
  // last, so it wins when both are set.
  const bool covox = reader.ReadBoolean("CovoxEnabled", CovoxEnabled);
  const bool stereo = reader.ReadBoolean("StereoCovoxEnabled", StereoCovoxEnabled);
  SetCovoxEnabled(covox);
  if (stereo) SetStereoCovoxEnabled(true);
  JoystickEnabled = reader.ReadBoolean("JoystickEnabled", JoystickEnabled);
  bit("JoystickUpBit", JoystickUpBit);
  bit("JoystickDownBit", JoystickDownBit);
  bit("JoystickLeftBit", JoystickLeftBit);
  bit("JoystickRightBit", JoystickRightBit);
  bit("JoystickButton1Bit", JoystickButton1Bit);
  bit("JoystickButton2Bit", JoystickButton2Bit);
  MouseEnabled = reader.ReadBoolean("MouseEnabled", MouseEnabled);
  bit("MouseUpBit", MouseUpBit);
  bit("MouseDownBit", MouseDownBit);
  bit("MouseLeftBit", MouseLeftBit);
  bit("MouseRightBit", MouseRightBit);
  bit("MouseLeftButtonBit", MouseLeftButtonBit);
  bit("MouseRightButtonBit", MouseRightButtonBit);
  LightPistolEnabled = reader.ReadBoolean("LightPistolEnabled", LightPistolEnabled);
  bit("LightPistolHitBit", LightPistolHitBit);
  bit("LightPistolButtonBit", LightPistolButtonBit);
  UnitIndex = reader.ReadInteger("UnitIndex", UnitIndex);
  ARAMSize = reader.ReadInteger("ARAMSize", ARAMSize);
  // Set through SetVideoEffects so the pages follow.
  SetVideoEffects(reader.ReadBoolean("VideoEffects", VideoEffects));
}

// Unlike WriteTimerControl, nothing is caught up or reloaded: the count stays as loaded and timing
// starts from now.
void TBK0010::SetTimerControl(uint8_t value) {
  TimerControl = value;
  TimerPeriod = (value & 040) ? 204800 : 12800;
  if (value & 0100) TimerPeriod *= 4;
  TimerTicksStart = Cpu->TotalTacts();
}

// Writes the registers as little-endian words at their offset from IOPage, e.g. 0177664 at 064 and
// 065 (octal).
void TBK0010::StoreIOPage(uint8_t* image) {
  UpdateTimer();
  auto put = [image](uint16_t address, uint16_t value) {
    image[address - IOPage] = static_cast<uint8_t>(value);
    image[address - IOPage + 1] = static_cast<uint8_t>(value >> 8);
  };
  const std::array<uint16_t, 6> registers = PeekRegisters();
  put(0177660, registers[0]);
  put(0177662, registers[1]);
  // 01000 set means full screen, matching bit 1 read at 0177665.
  put(0177664, static_cast<uint16_t>(ScreenOffset | (SmallScreen ? 0 : 01000)));
  put(0177706, TimerSetup);
  put(0177710, TimerCount);
  // The control byte with its high byte all ones.
  put(0177712, static_cast<uint16_t>(TimerControl | 0177400));
  put(0177714, registers[2]);
  put(0177716, registers[3]);
}

void TBK0010::LoadIOPage(const uint8_t* image) {
  auto word = [image](uint16_t address) {
    return static_cast<uint16_t>(image[address - IOPage] | image[address - IOPage + 1] << 8);
  };
  // LoadIOPage undoes StoreIOPage for the registers the machine keeps; the control goes through
  // SetTimerControl so the loaded count is not reloaded.
  KeyboardRegister = static_cast<uint8_t>(word(0177660) & 0300);
  KeyCode = static_cast<uint8_t>(word(0177662) & 0177);
  ScreenOffset = static_cast<uint8_t>(word(0177664));
  SmallScreen = (word(0177664) & 01000) == 0;
  TimerSetup = word(0177706);
  TimerCount = word(0177710);
  SetTimerControl(static_cast<uint8_t>(word(0177712)));
}

// The register values without ReadIOPage's effects: no keyboard bit or halt flag cleared, no
// drawing, the tape bit always set; only the timer is caught up.
std::array<uint16_t, 6> TBK0010::PeekRegisters() {
  UpdateTimer();
  uint16_t port = 0;
  if (JoystickEnabled) port |= JoystickBits;
  if (MouseEnabled) port |= MouseLatch & 0xFF;
  // Bit 7 is always set, bit 6 when no key is held, bit 2 after a halt; the high byte is
  // HighSystemByte.
  const uint16_t system = static_cast<uint16_t>(HighSystemByte << 8 | 0200 | (KeyPressed ? 0 : 0100) | 040 |
                                                (Cpu->HaltFlag ? 4 : 0));
  return {static_cast<uint16_t>(KeyboardRegister & 0300), static_cast<uint16_t>(KeyCode & 0177), port, system,
          TimerCount, static_cast<uint16_t>(TimerControl | 0177400)};
}

void TBK0010::PictureChanged() {
  // The last picture is marked invalid before the pages are updated.
  LastPicture.Valid = false;
  UpdatePages();
}
