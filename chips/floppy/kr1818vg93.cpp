/*
 * Emulates a four-drive floppy disk controller as a state machine clocked by emulated time in
 * nanoseconds. The host writes commands and data and calls Update with the current time. Update
 * refreshes the ready, track-0 and index status bits, and then RunStates advances through states
 * until one must wait for a later time or the command ends. Waits are a target time in Next plus
 * the state to resume in State2. CacheTrack locates the selected cylinder and side on the current
 * TVGDisk and derives the byte period from the track length. The resulting SectorTable lists the
 * ID and data fields that FindSector searches by rotational distance.
 */
#include "chips/floppy/kr1818vg93.h"

#include <algorithm>

#include "framework/errors.h"

namespace {
constexpr int64_t NsPerSecond = 1000000000;
constexpr int32_t StepRates[4] = {6000000, 12000000, 20000000, 30000000};  // ns

constexpr uint8_t StatusBusy = 0x01;
constexpr uint8_t StatusDrq = 0x02;  // index pulse for type I commands
constexpr uint8_t StatusLostData = 0x04;  // track 0 for type I commands
constexpr uint8_t StatusCrcError = 0x08;
constexpr uint8_t StatusNotFound = 0x10;  // seek error for type I commands
constexpr uint8_t StatusRecordType = 0x20;  // head loaded for type I commands
constexpr uint8_t StatusWriteProtect = 0x40;
constexpr uint8_t StatusNotReady = 0x80;

// States of the command machine.
enum : uint8_t {
  StIdle, StWait, StRestore, StSeek, StStep, StVerify, StFirstByte, StReadSector, StNextByte, StNotFound,
  StWriteSector, StWriteDrq, StWriteFirst, StWriteNext, StWriteTrackStart, StWriteTrack
};

// A state machine that has not returned after this many states is stuck
// (only a corrupted saved state can get here); the update ends there.
constexpr int MaxStatesPerUpdate = 1 << 22;
}  // namespace

TKR1818VG93::TKR1818VG93(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) { Reset(); }

// An out-of-range Drive is reset to 0 before indexing, so the four-entry Disks array is never read
// outside its bounds.
TVGDisk& TKR1818VG93::CurrentDisk() {
  if (Drive < 0 || Drive > 3) Drive = 0;
  return Disks[size_t(Drive)];
}

// One revolution in ns; for example, 5 revolutions a second give 200000000 ns. A rate below 1
// counts as 1.
int64_t TKR1818VG93::RevolutionNs() const { return NsPerSecond / std::max(RevolutionsPerSecond, 1); }

void TKR1818VG93::Reset() {
  for (TVGDisk& disk : Disks) {
    disk.Track = 0;
    disk.Motor = 0;
  }
  Drive = 0;
  Data = SectorReg = TrackReg = Command = Status = Control = 0;
  StepDirection = false;
  State = State2 = StIdle;
  Seek0Cnt = 0;
  IX = -1;
  Cyl = Side = 0;
  TrkLen = 0;
  TrkD = TrkI = -1;
  // Nominal timing until a track and a step rate are known: a 6250-byte
  // track at five turns a second, the fastest rate. A saved state of a
  // controller fresh from reset then loads back unchanged.
  NanoPerByte = 32000;
  SectorTable.clear();
  Next = Time = 0;
  StepTime = StepRates[0];
  Ptr = Len = LastCRC = 0;
  SkipCurrentWait = false;
  // Unconditional reread of cylinder 0, side 0 of drive 0, which also clears the sector table when
  // no disk is present.
  CacheTrack(0, 0, 0, false);
}

void TKR1818VG93::SelectDrive(int drive) {
  if (drive < 0 || drive > 3) throw EEmulatorError("TKR1818VG93: SetDrive out of range");
  Drive = drive;
}

void TKR1818VG93::SelectSide(int side) {
  if (side < 0 || side > 1) throw EEmulatorError("TKR1818VG93: SetSide out of range");
  // A side change keeps the current disk's cylinder; the track is reread only if the side,
  // cylinder or disk differs from the cached one.
  CacheTrack(Drive, CurrentDisk().Track, side, true);
}

void TKR1818VG93::CacheTrack(int drive, int cylinder, int side, bool only_if_changed) {
  cylinder = std::clamp(cylinder, 0, TVGDisk::MaxCylinders - 1);
  side &= 1;
  // The cache is valid only while the drive's Generation equals the value recorded at the last
  // read, so a disk with a different Generation is reread even at the same cylinder and side.
  const bool same_disk = drive == Drive && Disks[size_t(std::clamp(drive, 0, 3))].Generation() == CachedGeneration;
  if (only_if_changed && same_disk && cylinder == Cyl && side == Side) return;
  SelectDrive(drive);
  Cyl = cylinder;
  Side = side;
  const TVGDisk& disk = CurrentDisk();
  CachedGeneration = disk.Generation();
  // A cylinder beyond the disk's tracks per side reads as an empty track.
  const TVGTrack& track = cylinder < disk.TracksPerSide ? disk.TrackAt(cylinder, side) : TVGTrack{};
  // An empty track clears offsets and sectors but keeps the previous NanoPerByte.
  if (track.Length <= 0 || !disk.HasBytes()) {
    TrkD = TrkI = -1;
    TrkLen = 0;
    SectorTable.clear();
    IX = -1;
    return;
  }
  TrkD = track.Offset;
  TrkI = track.MarkOffset;
  TrkLen = track.Length;
  // Byte period is one revolution divided by the track length; for example, 6250 bytes at 5
  // revolutions a second give 1000000000 / 6250 / 5 = 32000 ns.
  NanoPerByte = NsPerSecond / TrkLen / std::max(RevolutionsPerSecond, 1);
  RebuildSectors();
}

void TKR1818VG93::RebuildSectors() {
  TVGTrack track{TrkLen, TrkD, TrkI};
  CurrentDisk().ScanSectors(track, SectorTable);
  // A sector index that no longer fits the rebuilt table is dropped.
  if (IX >= int32_t(SectorTable.size())) IX = -1;
}

void TKR1818VG93::LoadDisk(int drive, const std::string& file_name, int bytes_per_sector, int sides,
                           int tracks_per_side, int sectors_per_track) {
  Disks.at(size_t(drive)).Insert(file_name, bytes_per_sector, sides, tracks_per_side, sectors_per_track);
  // Rereads the selected drive's track, because the inserted disk may be the one under the head.
  CacheTrack(Drive, CurrentDisk().Track, Side, false);
}

void TKR1818VG93::EjectDisk(int drive) {
  Disks.at(size_t(drive)).Eject();
  CacheTrack(Drive, CurrentDisk().Track, Side, false);
}

// Offsets are positions on the whole disk image; the cached track covers TrkD up to TrkD + TrkLen
// − 1.
bool TKR1818VG93::TrackHolds(int32_t offset) const {
  return TrkLen > 0 && offset >= TrkD && offset < TrkD + TrkLen;
}

// Bytes outside the cached track read as the fallback, and writes there are dropped by PutByte.
uint8_t TKR1818VG93::TrackByte(int32_t offset, uint8_t fallback) const {
  return TrackHolds(offset) ? Disks[size_t(Drive)].ByteAt(offset) : fallback;
}

void TKR1818VG93::PutByte(int32_t offset, uint8_t value, bool mark) {
  if (TrackHolds(offset)) CurrentDisk().SetByte(offset, value, mark);
}

void TKR1818VG93::SetDrq() {
  Control |= ControlDrq;
  Status |= StatusDrq;
}

void TKR1818VG93::Wait(int64_t ns, uint8_t then) {
  // Waits add to Next rather than to Time, so successive waits follow the command's own schedule
  // even when Update is called late.
  Next += ns;
  State2 = then;
  State = StWait;
}

void TKR1818VG93::SkipWait() {
  // A skip request is only recorded during a wait; RunStates consumes it by moving Time forward to
  // Next.
  if (State == StWait) SkipCurrentWait = true;
}

// The motor runs until 2.5 s after the current time; Update zeroes it once that moment has passed.
void TKR1818VG93::MotorOn() { CurrentDisk().Motor = Time + NsPerSecond * 5 / 2; }

uint8_t TKR1818VG93::ReadStatus() {
  // Reading status acknowledges the interrupt request, and reading or writing data clears DRQ in
  // both Control and Status.
  Control &= uint8_t(~ControlIntrq);
  return Status;
}

uint8_t TKR1818VG93::ReadData() {
  Control &= uint8_t(~ControlDrq);
  Status &= uint8_t(~StatusDrq);
  return Data;
}

void TKR1818VG93::WriteData(uint8_t value) {
  Data = value;
  Control &= uint8_t(~ControlDrq);
  Status &= uint8_t(~StatusDrq);
}

void TKR1818VG93::FindSector(TFindMode mode, bool data_field) {
  State = StWait;
  IX = -1;
  // An empty drive or a cylinder the disk does not have: one revolution
  // without any ID field, then "record not found".
  if (TrkLen <= 0 || NanoPerByte <= 0 || SectorTable.empty()) {
    State2 = StNotFound;
    Next += RevolutionNs();
    return;
  }
  // p is the byte under the head at time Next. For example, with TrkLen 6250 and NanoPerByte
  // 32000, a revolution is 200000000 ns, so Next 210000000 gives phase 10000000 and p 312.
  const int64_t revolution = int64_t(TrkLen) * NanoPerByte;
  int64_t phase = Next % revolution;
  if (phase < 0) phase += revolution;
  const int64_t p = phase / NanoPerByte;
  int64_t best = TrkLen;
  for (size_t i = 0; i < SectorTable.size(); ++i) {
    const TVGSector& s = SectorTable[i];
    // FindAnyId accepts every entry. The other modes need an ID field whose C equals TrackReg and
    // whose R equals SectorReg; only FindCylinderSectorSide also checks the side bit of H.
    if (mode != FindAnyId && !(s.IdFound && s.C == TrackReg && s.R == SectorReg)) continue;
    if (mode == FindCylinderSectorSide && (s.H & 1) != Side) continue;
    // No data field behind the ID: the chip never finds this record's data.
    if (data_field && !s.DataFound) continue;
    int64_t id_distance = s.IdOffset - TrkD - p;
    if (id_distance < 0) id_distance += TrkLen;
    // A candidate whose ID lies further ahead than the best distance so far is skipped. A tie
    // replaces the earlier entry. The new best is the distance to the data field when data_field
    // is set, otherwise to the ID.
    if (id_distance > best) continue;
    IX = int32_t(i);
    if (data_field) {
      int64_t data_distance = s.DataOffset - TrkD - p;
      if (data_distance < 0) data_distance += TrkLen;
      best = data_distance;
    } else {
      best = id_distance;
    }
  }
  // No matching record: a full revolution passes before "record not found".
  if (IX < 0) {
    State2 = StNotFound;
    Next += revolution;
    return;
  }
  const TVGSector& s = SectorTable[size_t(IX)];
  // A data read takes the length recorded in the table; an ID read is 6 bytes.
  if (data_field) {
    Ptr = s.DataOffset;
    Len = s.DataLength;
  } else {
    Ptr = s.IdOffset;
    Len = 6;
  }
  // The wait equals the distance in bytes times the byte period, measured from Next.
  Next += best * NanoPerByte;
}

void TKR1818VG93::Step(uint8_t from_state) {
  TVGDisk& disk = CurrentDisk();
  int track = disk.Track + (StepDirection ? 1 : -1);
  if (track < 0) track = 0;
  // Past the top cylinder, the head lands on the disk's last cylinder, kept within 0..MaxCylinders
  // − 1.
  if (track > TVGDisk::MaxCylinders - 1) track = std::clamp(disk.TracksPerSide - 1, 0, TVGDisk::MaxCylinders - 1);
  disk.Track = track;
  // TrackReg moves with the head only when bit 4 of the command is set. Seek (1xh) always has that
  // bit, so StSeek converges on Data, while restore (0xh) zeroes TrackReg at the end.
  if (Command & 0x10) TrackReg = uint8_t(TrackReg + (StepDirection ? 1 : -1));
  Next += StepTime;
  State2 = from_state;
  State = StWait;
  // After the move, the new cylinder's track is read into the cache.
  CacheTrack(Drive, track, Side, true);
}

void TKR1818VG93::EndTrackWrite() { RebuildSectors(); }

void TKR1818VG93::WriteCommand(uint8_t value) {
  Control &= uint8_t(~ControlIntrq);
  // Force interrupt (Dxh) ends any command at once, even while busy; an interrupted track write
  // still has its sectors rescanned.
  if ((value & 0xF0) == 0xD0) {
    if (State == StWriteTrack || (State == StWait && State2 == StWriteTrack)) EndTrackWrite();
    State = StIdle;
    Status &= uint8_t(~StatusBusy);
    return;
  }
  // Any other command is ignored while the busy bit is set.
  if (Status & StatusBusy) return;
  Command = value;
  Next = Time;
  Status = StatusBusy;
  Control = 0;
  TVGDisk& disk = CurrentDisk();
  // Every accepted command keeps the motor running for 1.8 s from now.
  disk.Motor = Next + NsPerSecond * 18 / 10;
  if (!(value & 0x80)) {
    switch (value >> 4) {
      case 0x0:
        State = StRestore;
        StepDirection = false;
        Seek0Cnt = 256;
        break;
      case 0x1:
        // A seek target of 128 or more ends the command at once; the next Update clears busy and
        // raises INTRQ from StIdle.
        if (Data >= 128) {
          State = StIdle;
          return;
        }
        State = StSeek;
        StepDirection = TrackReg < Data;
        break;
      case 0x2: case 0x3: State = StStep; break;
      case 0x4: case 0x5: State = StStep; StepDirection = true; break;
      default: State = StStep; StepDirection = false; break;
    }
    // The first step state runs one step period after the command is written.
    StepTime = StepRates[value & 3];
    if (disk.IsWriteProtected()) Status |= StatusWriteProtect;
    Next += StepTime;
    State2 = State;
    State = StWait;
    return;
  }
  bool wait_for_index = false;
  // With no track cached, every type II and III command ends as "not found".
  if (TrkLen == 0) {
    State = StNotFound;
  } else if ((value & 0xE0) == 0x80) {
    State = StReadSector;
  } else if ((value & 0xF0) == 0xC0) {
    State2 = StFirstByte;
    FindSector(FindAnyId, false);
  } else if ((value & 0xE0) == 0xA0) {
    if (disk.IsWriteProtected()) {
      Status |= StatusWriteProtect;
      State = StIdle;
      return;
    }
    State = StWriteSector;
  } else if ((value & 0xFB) == 0xE0) {
    State2 = StFirstByte;
    wait_for_index = true;
  } else if ((value & 0xFB) == 0xF0) {
    if (disk.IsWriteProtected()) {
      Status |= StatusWriteProtect;
      State = StIdle;
      return;
    }
    State2 = StWriteTrackStart;
    // DRQ is raised at once, so the host can supply the first byte before the index arrives.
    SetDrq();
    wait_for_index = true;
  }
  if (wait_for_index) {
    Ptr = TrkD;
    Len = TrkLen;
    State = StWait;
    const int64_t revolution = int64_t(TrkLen) * NanoPerByte;
    // Track commands start at the next index, which is the start of the next whole revolution; for
    // example, Next 250000000 with a 200000000 ns revolution becomes 400000000.
    if (revolution > 0) Next = (Next / revolution + 1) * revolution;
  }
  // Write protect stays set only on the early returns above.
  Status &= uint8_t(~StatusWriteProtect);
}

void TKR1818VG93::Update(int64_t time_ns) {
  Time = time_ns;
  for (TVGDisk& disk : Disks)
    if (disk.Motor < Time) disk.Motor = 0;
  TVGDisk& disk = CurrentDisk();
  if (disk.Motor == 0)
    Status |= StatusNotReady;
  else
    Status &= uint8_t(~StatusNotReady);
  CacheTrack(Drive, disk.Track, Side, true);
  if (!(Command & 0x80)) {
    Status &= uint8_t(~(StatusDrq | StatusLostData));
    Status |= StatusRecordType;
    if (disk.Track == 0) Status |= StatusLostData;
    if (disk.Motor != 0) {
      int64_t phase = Time % RevolutionNs();
      if (phase < 0) phase += RevolutionNs();
      if (phase < 4000) Status |= StatusDrq;
    }
  }
  // The pending skip is passed in, so read and write sector can skip their search wait as well as
  // the current one.
  RunStates(SkipCurrentWait);
}

void TKR1818VG93::RunStates(bool skip_requested) {
  // The loop returns only from a wait that is not yet due or from StIdle; the guard ends the
  // update after MaxStatesPerUpdate states.
  for (int guard = 0; guard < MaxStatesPerUpdate; ++guard) {
    switch (State) {
      case StIdle:
        Status &= uint8_t(~StatusBusy);
        Control |= ControlIntrq;
        return;
      case StWait:
        if (SkipCurrentWait) {
          SkipCurrentWait = false;
          Time = std::max(Time, Next);
        }
        if (Time < Next) return;
        State = State2;
        break;
      case StRestore:
        // Restore takes at most 256 steps; after that TrackReg is zeroed even if the head never
        // reached track 0.
        if (CurrentDisk().Track != 0 && Seek0Cnt > 0) {
          --Seek0Cnt;
          Step(StRestore);
        } else {
          TrackReg = 0;
          State = StVerify;
        }
        break;
      case StSeek:
        if (TrackReg != Data)
          Step(StSeek);
        else
          State = StVerify;
        break;
      case StStep:
        // Step replaces this idle state with a wait of one step period that then resumes in
        // StIdle.
        State = StIdle;
        Step(StIdle);
        break;
      case StVerify:
        // With bit 2 set, verify reads the next ID and reports "not found" if its cylinder differs
        // from TrackReg.
        if (Command & 0x04) {
          State2 = StIdle;
          FindSector(FindAnyId, false);
          if (IX < 0 || SectorTable[size_t(IX)].C != TrackReg) State2 = StNotFound;
        } else {
          State = StIdle;
          Control = ControlIntrq;
        }
        break;
      case StFirstByte:
        Data = TrackByte(Ptr, Data);
        ++Ptr;
        --Len;
        SetDrq();
        Wait(NanoPerByte, StNextByte);
        break;
      case StReadSector:
        State2 = StFirstByte;
        FindSector((Command & 0x02) ? FindCylinderSectorSide : FindCylinderSector, true);
        // A skip requested at this Update also skips the rotational search, so the sector is
        // reached without waiting.
        if (skip_requested) SkipCurrentWait = true;
        break;
      case StNextByte:
        // The next byte waits while DrqPending() holds and its byte time has not come.
        if (DrqPending() && Time < Next) return;
        // At the end of a sector read, data mark F8h sets bit 5 and a missing data field sets the
        // CRC bit. With bit 4 set, the read continues with the next sector number.
        if (Len < 1) {
          State = StIdle;
          const bool valid = IX >= 0 && IX < int32_t(SectorTable.size());
          if ((Command & 0xE0) == 0x80) {
            if (valid && SectorTable[size_t(IX)].DataFound &&
                TrackByte(SectorTable[size_t(IX)].DataOffset - 1, 0) == 0xF8)
              Status |= StatusRecordType;
            if (valid && !SectorTable[size_t(IX)].DataFound) Status |= StatusCrcError;
            if (Command & 0x10) {
              State = StReadSector;
              ++SectorReg;
            }
          } else if ((Command & 0xF0) == 0xC0) {
            if (valid && !SectorTable[size_t(IX)].IdFound) Status |= StatusCrcError;
          }
          break;
        }
        // The host missed the previous byte: "lost data" is set and reading goes on.
        if (DrqPending()) Status |= StatusLostData;
        Data = TrackByte(Ptr, Data);
        ++Ptr;
        --Len;
        SetDrq();
        Wait(NanoPerByte, StNextByte);
        break;
      case StNotFound:
        Status |= StatusNotFound;
        State = StIdle;
        break;
      case StWriteSector:
        State2 = StWriteDrq;
        FindSector((Command & 0x02) ? FindCylinderSectorSide : FindCylinderSector, true);
        if (skip_requested) SkipCurrentWait = true;
        break;
      case StWriteDrq:
        SetDrq();
        // The host has 22 byte times to supply the first byte; otherwise the command ends with
        // "lost data".
        Wait(22 * NanoPerByte, StWriteFirst);
        break;
      case StWriteFirst:
        if (DrqPending()) {
          if (Time < Next) return;
          Status |= StatusLostData;
          State = StIdle;
          break;
        }
        // The mark byte just before the data is F8h when command bit 0 is set, and FBh otherwise.
        PutByte(Ptr - 1, (Command & 0x01) ? 0xF8 : 0xFB);
        PutByte(Ptr, Data);
        ++Ptr;
        --Len;
        SetDrq();
        Wait(12 * NanoPerByte, StWriteNext);
        break;
      case StWriteNext:
        if (DrqPending()) {
          if (Time < Next) return;
          Status |= StatusLostData;
          Data = 0;
        }
        PutByte(Ptr, Data);
        ++Ptr;
        --Len;
        if (Len > 0) {
          SetDrq();
          Wait(NanoPerByte, StWriteNext);
          break;
        }
        State = StIdle;
        if (IX >= 0 && IX < int32_t(SectorTable.size())) {
          // CRC of the data mark and the data, high byte first.
          const int32_t from = SectorTable[size_t(IX)].DataOffset - 1;
          uint16_t crc = 0xCDB4;
          for (int32_t at = from; at < Ptr; ++at) {
            const uint8_t byte = TrackByte(at, 0);
            crc = VGCrc(&byte, 1, crc);
          }
          // The two CRC bytes go right after the data, at Ptr and Ptr + 1, outside the counted
          // length.
          PutByte(Ptr, uint8_t(crc >> 8));
          PutByte(Ptr + 1, uint8_t(crc));
        }
        // With bit 4 set, the write goes on to the next sector number.
        if (Command & 0x10) {
          State = StWriteSector;
          ++SectorReg;
        }
        break;
      case StWriteTrackStart:
        if (DrqPending()) {
          if (Time < Next) return;
          Status |= StatusLostData;
          State = StIdle;
          break;
        }
        PutByte(Ptr, Data);
        ++Ptr;
        --Len;
        SetDrq();
        Wait(NanoPerByte, StWriteTrack);
        // CRC coverage starts after the first written byte unless an F5h resets it.
        LastCRC = Ptr;
        break;
      case StWriteTrack:
        if (DrqPending()) {
          if (Time < Next) return;
          Status |= StatusLostData;
          Data = 0;
        }
        // F5h writes A1h as a mark byte and restarts CRC coverage after it. F6h writes C2h. F7h
        // writes two CRC bytes over the bytes since the last restart. Any other value is written
        // as given.
        switch (Data) {
          case 0xF5:
            PutByte(Ptr, 0xA1, true);
            ++Ptr;
            --Len;
            LastCRC = Ptr;
            break;
          case 0xF6:
            PutByte(Ptr, 0xC2);
            ++Ptr;
            --Len;
            break;
          case 0xF7: {
            uint16_t crc = 0xCDB4;
            for (int32_t at = std::max(LastCRC, TrkD); at < Ptr; ++at) {
              const uint8_t byte = TrackByte(at, 0);
              crc = VGCrc(&byte, 1, crc);
            }
            PutByte(Ptr, uint8_t(crc >> 8));
            PutByte(Ptr + 1, uint8_t(crc));
            Ptr += 2;
            Len -= 2;
            break;
          }
          default:
            PutByte(Ptr, Data);
            ++Ptr;
            --Len;
            break;
        }
        // Once the whole track length is written, the sector table is rebuilt from the new track
        // contents.
        if (Len < 1) {
          State = StIdle;
          EndTrackWrite();
        } else {
          SetDrq();
          Wait(NanoPerByte, StWriteTrack);
        }
        break;
      default:
        // An unknown state, possible only from a damaged saved state, ends the command.
        State = StIdle;
        break;
    }
  }
}
