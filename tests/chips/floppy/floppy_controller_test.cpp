/*
 * Tests the floppy controller of a storage test machine against a disk image file filled with a
 * position-dependent pattern, so a byte read from the wrong cylinder, side or sector differs from
 * what the image holds there. The fixture drives each command by jumping its clock Now to the
 * controller's next event time and updating the controller there, reading or writing the data
 * register at each data request, until the busy bit clears. The tests cover timing, status bits,
 * writes that reach the image file only when the disk is let go, state saved mid-transfer, corrupt
 * state, the bare drive, and which images a loaded document may write to.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "framework/common_settings.h"
#include "framework/errors.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "tests/chips/storage_test_machine.h"

namespace {
// Times here are in the controller's units, a million to the millisecond.
constexpr int64_t Ms = 1000000;
constexpr int Sectors = 16, Bytes = 256, Cylinders = 80, Sides = 2;
// 16 × 256 × 80 × 2 = 655360 bytes, with both sides of a cylinder stored one after the other, as
// ImageOffset lays them out.
constexpr int ImageSize = Sectors * Bytes * Cylinders * Sides;
constexpr uint8_t Drq = TKR1818VG93::ControlDrq;

// Mixes the position within a sector, the sector's index and the 4 KiB track's index, so sectors
// differ: offset 0 gives 0, offset 1 gives 7, offset 256 gives (1792 + 13) & 0xFF = 13.
uint8_t Pattern(int offset) { return uint8_t((offset * 7 + (offset >> 8) * 13 + (offset >> 12)) & 0xFF); }

std::vector<uint8_t> MakeImage() {
  std::vector<uint8_t> image(ImageSize);
  for (int i = 0; i < ImageSize; ++i) image[size_t(i)] = Pattern(i);
  return image;
}

// Sectors count from 1: cylinder 3, side 0, sector 7 gives ((3 × 2 + 0) × 16 + 6) × 256 = 26112.
int ImageOffset(int cylinder, int side, int sector) {
  return ((cylinder * Sides + side) * Sectors + sector - 1) * Bytes;
}

// Drives the controller from event to event, as a processor polling its
// registers would, without stepping through the time in between.
class TFdcFixture : public ::testing::Test {
 protected:
  // Writes a fresh copy of the pattern and loads it into drive 0, writable; tests that call SetUp
  // again reload the disk but keep the machine and Now.
  void SetUp() override {
    Image = MakeImage();
    ImagePath = Folder.File("disk.img");
    WriteWholeFile(ImagePath, Image.data(), Image.size());
    Fdc().LoadDisk0(ImagePath, Bytes, Sides, Cylinders, Sectors);
    Fdc().Disk(0).WriteProtected = false;
  }
  TKR1818VG93& Fdc() { return *Machine->Fdc; }

  // Runs the command to its end; on every data request calls on_drq with the
  // time it was raised. Returns the final status.
  // A negative command goes on with the command already running.
  uint8_t Run(int command, const std::function<void(int64_t)>& on_drq = {}) {
    // Brings the controller to Now first, so the command starts at the fixture's time rather than
    // the controller's last one.
    Fdc().Update(Now);
    if (command >= 0) Fdc().WriteCommand(uint8_t(command));
    // The guard turns a command that never ends into one failure instead of a hang.
    for (int guard = 0; guard < 1000000; ++guard) {
      if ((Fdc().ReadControl() & Drq) && on_drq) on_drq(Now);
      // Bit 0 of the status is busy; the command is over once it clears.
      if (!(Fdc().ReadStatus() & 1)) return Fdc().ReadStatus();
      // max keeps time from going back when the next event is already due.
      Now = std::max(Now, Fdc().NextEventTime());
      Fdc().Update(Now);
    }
    ADD_FAILURE() << "command " << int(command) << " never ended";
    return 0xFF;
  }
  uint8_t Seek(int cylinder) {
    // The target goes through the data register; command 0x10 seeks without verifying.
    Fdc().WriteData(uint8_t(cylinder));
    return Run(0x10);
  }
  std::vector<uint8_t> ReadSector(int sector, std::vector<int64_t>* times = nullptr) {
    std::vector<uint8_t> bytes;
    Fdc().WriteSector(uint8_t(sector));
    // Command 0x80 reads the sector numbered in the sector register, on the current track and
    // side.
    Run(0x80, [&](int64_t t) {
      if (times) times->push_back(t);
      bytes.push_back(Fdc().ReadData());
    });
    return bytes;
  }

  TTempFolder Folder;
  std::unique_ptr<TStorageTestMachine> Machine = std::make_unique<TStorageTestMachine>();
  std::vector<uint8_t> Image;
  std::string ImagePath;
  int64_t Now = 0;
};
}  // namespace

TEST_F(TFdcFixture, GeometryGivesTheByteTime) {
  // 6848 bytes per track at 29205 units each make 199995840 units, about 200 ms a revolution.
  EXPECT_EQ(Fdc().Disk(0).TrackAt(0, 0).Length, 6848);
  EXPECT_EQ(Fdc().Disk(0).TrackAt(79, 1).Length, 6848);
  EXPECT_EQ(Fdc().NanoPerByteTime(), 29205);
  EXPECT_EQ(Fdc().SectorsFound(), Sectors);
}

TEST_F(TFdcFixture, EverySectorReadsBackAtOneByteEveryByteTime) {
  for (int cylinder = 0; cylinder < Cylinders; ++cylinder) {
    // Bit 0x10 is the seek error, and the track register must follow the head.
    ASSERT_EQ(Seek(cylinder) & 0x10, 0) << cylinder;
    ASSERT_EQ(Fdc().ReadTrack(), cylinder);
    for (int side = 0; side < Sides; ++side) {
      Fdc().SelectSide(side);
      for (int sector = 1; sector <= Sectors; ++sector) {
        std::vector<int64_t> times;
        std::vector<uint8_t> bytes = ReadSector(sector, &times);
        ASSERT_EQ(bytes.size(), size_t(Bytes)) << cylinder << "/" << side << "/" << sector;
        const int at = ImageOffset(cylinder, side, sector);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), Image.begin() + at)) << cylinder << "/" << side << "/"
                                                                               << sector;
        // Requests come exactly one byte time apart, as Run jumps straight from event to event.
        for (size_t i = 1; i < times.size(); ++i) ASSERT_EQ(times[i] - times[i - 1], 29205);
        // 0x1C covers record not found, CRC error and lost data, all clear after a good read.
        ASSERT_EQ(Fdc().ReadStatus() & 0x1C, 0);
      }
    }
  }
}

TEST_F(TFdcFixture, NoDataRequestBeforeTheByteIsUnderTheHead) {
  Fdc().WriteSector(3);
  Fdc().Update(Now);
  Fdc().WriteCommand(0x80);
  int checked = 0;
  while (Fdc().ReadStatus() & 1) {
    const int64_t due = std::max(Now, Fdc().NextEventTime());
    // One unit before the due time the request must not yet be raised: the byte is not under the
    // head until then.
    Fdc().Update(due - 1);
    EXPECT_EQ(Fdc().ReadControl() & Drq, 0);
    Now = due;
    Fdc().Update(Now);
    if (Fdc().ReadControl() & Drq) {
      // checked doubles as the index, so each byte is compared with the next byte of sector 3 in
      // the image.
      EXPECT_EQ(Fdc().ReadData(), Image[size_t(ImageOffset(0, 0, 3) + checked)]);
      ++checked;
    }
  }
  EXPECT_EQ(checked, Bytes);
}

TEST_F(TFdcFixture, LostDataIsFlaggedAndTheTransferGoesOn) {
  Fdc().WriteSector(1);
  Fdc().Update(Now);
  Fdc().WriteCommand(0x80);
  int count = 0;
  bool skipped = false;
  while (Fdc().ReadStatus() & 1) {
    Now = std::max(Now, Fdc().NextEventTime());
    Fdc().Update(Now);
    if (!(Fdc().ReadControl() & Drq)) continue;
    if (count == 10 && !skipped) {  // the processor is late for byte 10
      skipped = true;
      EXPECT_EQ(Fdc().ReadStatus() & 0x04, 0);
      // Letting one byte time pass with byte 10 unread sets lost data (0x04); the missed byte is
      // counted as read, so the total still comes to 256.
      Now += 29205;
      Fdc().Update(Now);
      EXPECT_NE(Fdc().ReadStatus() & 0x04, 0);
      ++count;
    }
    Fdc().ReadData();
    ++count;
  }
  EXPECT_EQ(count, Bytes);
  EXPECT_NE(Fdc().ReadStatus() & 0x04, 0);
}

TEST_F(TFdcFixture, RestoreFromCylinder40Takes246Ms) {
  // 40 steps and the first wait, each at the command's step rate.
  struct Case {
    uint8_t command;
    int64_t duration;
  } cases[] = {{0x00, 246 * Ms}, {0x01, 492 * Ms}, {0x02, 820 * Ms}, {0x03, 1230 * Ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.command));
    Seek(40);
    ASSERT_EQ(Fdc().Disk(0).Track, 40);
    Fdc().Update(Now);
    const int64_t start = Now;
    Fdc().WriteCommand(c.command);
    // Still busy one unit before the end, then done with an interrupt request exactly at the end.
    Fdc().Update(start + c.duration - 1);
    EXPECT_EQ(Fdc().ReadStatus() & 1, 1);
    Now = start + c.duration;
    Fdc().Update(Now);
    EXPECT_NE(Fdc().ReadControl() & TKR1818VG93::ControlIntrq, 0);
    const uint8_t status = Fdc().ReadStatus();
    EXPECT_EQ(status & 1, 0);
    EXPECT_NE(status & 0x04, 0);  // track 0
    EXPECT_EQ(status & 0x10, 0);
    EXPECT_EQ(Fdc().ReadTrack(), 0);
    EXPECT_EQ(Fdc().Disk(0).Track, 0);
  }
}

TEST_F(TFdcFixture, TypeOneCommandsAndVerify) {
  struct Case {
    const char* name;
    bool eject;
    uint8_t data;  // seek target
    uint8_t command;
    uint8_t track_register, cylinder;
    bool seek_error;
  } cases[] = {
      {"restore with verify", false, 0, 0x04, 0, 0, false},
      {"restore with verify, empty drive", true, 0, 0x04, 0, 0, true},
      {"seek with verify", false, 25, 0x14, 25, 25, false},
      {"seek past the disk end, verified", false, 85, 0x14, 85, 85, true},
      {"seek to 200 is refused", false, 200, 0x10, 0, 0, false},
      {"step in with update", false, 0, 0x50, 1, 1, false},
  };
  // Bit 0x04 asks a type one command to verify, and a failed verify sets 0x10: the seek to 85
  // carries the head past the 80 cylinders, where no track is found, while the seek to 200 leaves
  // register and head at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloads the image for each case; Run(0x00) then restores the head so every case starts on
    // cylinder 0.
    SetUp();
    if (c.eject) Fdc().EjectDisk0();
    Run(0x00);
    Fdc().WriteData(c.data);
    const uint8_t status = Run(c.command);
    EXPECT_EQ((status & 0x10) != 0, c.seek_error);
    EXPECT_EQ(Fdc().ReadTrack(), c.track_register);
    EXPECT_EQ(Fdc().Disk(0).Track, c.cylinder);
  }
}

TEST_F(TFdcFixture, MissingRecordsEndInRecordNotFound) {
  struct Case {
    const char* name;
    bool eject;
    int cylinder;
    uint8_t sector, command;
    // The disk is ejected after the command is written, so Run goes on with -1 instead of writing
    // one.
    bool eject_under_command = false;
  } cases[] = {
      {"sector 17", false, 0, 17, 0x80},
      {"empty drive read", true, 0, 1, 0x80},
      {"empty drive read address", true, 0, 1, 0xC0},
      {"cylinder past the disk end", false, 83, 1, 0x80},
      {"cylinder past the disk end, write", false, 83, 1, 0xA0},
      {"disk ejected under a read", false, 0, 1, 0x80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.eject) Fdc().EjectDisk0();
    Seek(c.cylinder);
    Fdc().WriteSector(c.sector);
    int requests = 0;
    if (c.eject_under_command) {
      Fdc().Update(Now);
      Fdc().WriteCommand(c.command);
      Fdc().EjectDisk0();
    }
    // No data request may come: a missing record passes no bytes.
    const uint8_t status = Run(c.eject_under_command ? -1 : c.command, [&](int64_t) { ++requests; });
    EXPECT_NE(status & 0x10, 0);
    EXPECT_EQ(requests, 0);
  }
}

TEST_F(TFdcFixture, SectorAfterItsIdWaitsAlmostARevolution) {
  // Read sector 5 once, then ask for it again at once: its ID has just passed.
  ReadSector(5);
  std::vector<int64_t> times;
  const int64_t asked = Now;
  ReadSector(5, &times);
  ASSERT_FALSE(times.empty());
  // The second read must wait for the ID to come round again: more than 90% of a revolution but
  // less than a whole one.
  const int64_t revolution = 6848LL * 29205;
  EXPECT_GT(times.front() - asked, revolution * 9 / 10);
  EXPECT_LT(times.front() - asked, revolution);
}

TEST_F(TFdcFixture, DriveAndSideOutOfRange) {
  EXPECT_THROW(
      {
        try {
          Fdc().SelectDrive(4);
        } catch (const EEmulatorError& e) {
          EXPECT_STREQ(e.what(), "TKR1818VG93: SetDrive out of range");
          // The rethrow lets EXPECT_THROW see the exception after its message was checked.
          throw;
        }
      },
      EEmulatorError);
  EXPECT_THROW(Fdc().SelectSide(2), EEmulatorError);
  EXPECT_THROW(Fdc().SelectDrive(-1), EEmulatorError);
}

TEST_F(TFdcFixture, WrittenTrackIsFoundByReadAddress) {
  Seek(3);
  // 40 gap bytes open the track, then one sector in write track codes: 0xF5 writes a sync mark,
  // 0xFE an ID mark, 0xFB a data mark and 0xF7 the two CRC bytes.
  std::vector<uint8_t> format(40, 0x4E);
  auto add = [&](std::initializer_list<uint8_t> bytes, int repeat = 1) {
    for (int i = 0; i < repeat; ++i) format.insert(format.end(), bytes);
  };
  add({0x00}, 12);
  // ID field: cylinder 3, side 0, sector 7, size code 1 for 256 bytes.
  add({0xF5, 0xF5, 0xF5, 0xFE, 0x03, 0x00, 0x07, 0x01, 0xF7});
  add({0x4E}, 22);
  add({0x00}, 12);
  add({0xF5, 0xF5, 0xF5, 0xFB});
  add({0x5A}, 256);
  add({0xF7});
  size_t next = 0;
  // Once the table runs out, requests are answered with gap bytes 0x4E.
  const uint8_t status = Run(0xF0, [&](int64_t) { Fdc().WriteData(next < format.size() ? format[next++] : 0x4E); });
  // Neither write protect (0x40) nor lost data (0x04) may be set.
  EXPECT_EQ(status & 0x44, 0);
  EXPECT_EQ(next, format.size());
  EXPECT_EQ(Fdc().SectorsFound(), 1);

  std::vector<uint8_t> id;
  Run(0xC0, [&](int64_t) { id.push_back(Fdc().ReadData()); });
  const uint8_t field[] = {0xFE, 0x03, 0x00, 0x07, 0x01};
  // The CRC covers the ID mark and the four ID bytes, and read address returns it high byte first.
  const uint16_t crc = VGCrc(field, sizeof field);
  EXPECT_EQ(id, (std::vector<uint8_t>{0x03, 0x00, 0x07, 0x01, uint8_t(crc >> 8), uint8_t(crc)}));

  // The track register is set to 3 by hand to match the written ID before sector 7 is read.
  Fdc().WriteTrack(3);
  EXPECT_EQ(ReadSector(7), std::vector<uint8_t>(256, 0x5A));
  Fdc().WriteTrack(3);
  Fdc().WriteSector(1);
  EXPECT_NE(Run(0x80) & 0x10, 0);  // the old sectors are gone

  // The formatted sector goes into the image at cylinder 3, side 0, sector 7.
  Fdc().EjectDisk0();
  std::vector<uint8_t> file = ReadWholeFile(ImagePath);
  ASSERT_EQ(file.size(), Image.size());
  const int at = ImageOffset(3, 0, 7);
  EXPECT_TRUE(std::all_of(file.begin() + at, file.begin() + at + 256, [](uint8_t b) { return b == 0x5A; }));
  // Only sector 7 changes in the file; the other sectors of cylinder 3 side 0 keep their old bytes
  // there though the track no longer holds them.
  std::copy(file.begin() + at, file.begin() + at + 256, Image.begin() + at);
  EXPECT_EQ(file, Image);
}

TEST_F(TFdcFixture, WrittenSectorIsInTheImageFileAfterEject) {
  Seek(12);
  Fdc().SelectSide(1);
  Fdc().WriteSector(9);
  std::vector<uint8_t> data(Bytes);
  // Bytes 255 down to 0, unlike the pattern, so a misplaced write shows.
  for (int i = 0; i < Bytes; ++i) data[size_t(i)] = uint8_t(255 - i);
  size_t next = 0;
  // The modulo keeps the index inside the buffer if more requests come than there are bytes.
  const uint8_t status = Run(0xA0, [&](int64_t) { Fdc().WriteData(data[next++ % data.size()]); });
  EXPECT_EQ(status & 0x5C, 0);
  EXPECT_EQ(ReadSector(9), data);
  EXPECT_EQ(ReadWholeFile(ImagePath), Image);  // not written until the drive lets go

  Fdc().EjectDisk0();
  std::vector<uint8_t> expected = Image;
  std::copy(data.begin(), data.end(), expected.begin() + ImageOffset(12, 1, 9));
  EXPECT_EQ(ReadWholeFile(ImagePath), expected);
  // The file as it was before the write is kept beside it as disk.BAK.
  EXPECT_EQ(ReadWholeFile(Folder.File("disk.BAK")), Image);
}

TEST_F(TFdcFixture, WrittenDiskIsSavedWhenTheMachineGoes) {
  Fdc().WriteSector(2);
  Run(0xA0, [&](int64_t) { Fdc().WriteData(0xE5); });
  // Destroying the machine writes the changed disk back to its file.
  Machine.reset();
  std::vector<uint8_t> expected = Image;
  std::fill_n(expected.begin() + ImageOffset(0, 0, 2), Bytes, 0xE5);
  EXPECT_EQ(ReadWholeFile(ImagePath), expected);
}

TEST_F(TFdcFixture, ReadOnlyImageIsWriteProtected) {
  Fdc().EjectDisk0();
  // With the file read-only the write ends in write protect (0x40), though WriteProtected was
  // cleared by hand, and the file stays unchanged.
  chmod(ImagePath.c_str(), 0444);
  Fdc().LoadDisk0(ImagePath, Bytes, Sides, Cylinders, Sectors);
  Fdc().Disk(0).WriteProtected = false;
  Fdc().WriteSector(1);
  EXPECT_NE(Run(0xA0, [&](int64_t) { Fdc().WriteData(0); }) & 0x40, 0);
  // The sector register still holds 1 after the refused write.
  EXPECT_EQ(Fdc().ReadSector(), 1);
  Fdc().EjectDisk0();
  EXPECT_EQ(ReadWholeFile(ImagePath), Image);
}

TEST_F(TFdcFixture, StateSavedInTheMiddleOfAReadResumes) {
  Seek(7);
  Fdc().WriteSector(11);
  Fdc().Update(Now);
  Fdc().WriteCommand(0x80);
  std::vector<uint8_t> first;
  // Reads 100 of the 256 bytes, so the state is saved with the transfer under way.
  while (first.size() < 100) {
    Now = std::max(Now, Fdc().NextEventTime());
    Fdc().Update(Now);
    if (Fdc().ReadControl() & Drq) first.push_back(Fdc().ReadData());
  }
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TMemoryStream stream;
    if (binary) {
      TQrBinaryWriter writer(&stream);
      Machine->SaveState(writer);
    } else {
      TQrTextWriter writer(&stream);
      Machine->SaveState(writer);
    }
    // Rewinds so the reader starts at the beginning of what was written.
    stream.Seek(0);
    TStorageTestMachine other;
    if (binary) {
      TQrGroupBinaryReader reader(&stream);
      other.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&stream);
      other.LoadState(reader);
    }
    std::vector<uint8_t> bytes = first;
    // Both passes start from the same 100 bytes and the same Now, since only the loaded copy runs
    // on.
    int64_t now = Now;
    TKR1818VG93& fdc = *other.Fdc;
    while (fdc.ReadStatus() & 1) {
      now = std::max(now, fdc.NextEventTime());
      fdc.Update(now);
      if (fdc.ReadControl() & Drq) bytes.push_back(fdc.ReadData());
    }
    EXPECT_EQ(fdc.ReadStatus() & 0x1C, 0);
    ASSERT_EQ(bytes.size(), size_t(Bytes));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), Image.begin() + ImageOffset(7, 0, 11)));
  }
}

// Every value lies outside its range, including a zero byte time and a next event at INT64_MAX.
TEST_F(TFdcFixture, CorruptStateIsBroughtIntoRange) {
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    writer.BeginGroup("Machine");
    writer.BeginGroup("FDC");
    writer.WriteInteger("Drive", 9);
    writer.WriteInteger("State", 1);
    writer.WriteInteger("State2", 8);
    writer.WriteInteger("IX", 4000);
    writer.WriteInteger("Cyl", 70000);
    writer.WriteInteger("Side", -3);
    writer.WriteInteger("Ptr", -100000);
    writer.WriteInteger("Len", 5);
    writer.WriteInt64("NanoPerByte", 0);
    writer.WriteInt64("Next", INT64_MAX);
    writer.WriteInteger("StepTime", 0);
    writer.EndGroup("FDC");
    writer.EndGroup("Machine");
  }
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  Machine->LoadState(reader);
  // Drive and side come back as 0, and after an update far ahead and another one ms later the
  // controller must not be busy.
  EXPECT_EQ(Fdc().CurrentDrive(), 0);
  EXPECT_EQ(Fdc().CurrentSide(), 0);
  Fdc().Update(int64_t(1) << 62);
  Fdc().ReadData();
  Fdc().Update((int64_t(1) << 62) + Ms);
  EXPECT_EQ(Fdc().ReadStatus() & 1, 0);
}

TEST(FloppyDrive, IndexPulseAndHeadLimits) {
  TFloppyDrive drive(nullptr, "Drive");
  drive.SetTrackCount(160);
  drive.SetSideCount(2);
  // 3 × 0.065536 = 0.196608 angle units per µs, and 65536 units per revolution make 333333.3 µs.
  drive.Rotate(0);
  // 3 × 0.065536 angle units per µs: one revolution is 333 333.3 µs.
  int index_time = 0;
  for (int t = 1; t <= 333334; ++t) {
    drive.Rotate(t);
    if (drive.IsIndex()) ++index_time;
  }
  // The index pulse spans 835 angle units, about 835 / 0.196608 ≈ 4247 µs of each revolution,
  // within 2.
  EXPECT_NEAR(index_time, 835 / (3 * 0.065536), 2);
  EXPECT_TRUE(drive.IsIndex());  // back at the start of the next revolution

  // 160 tracks on 2 sides are 80 cylinders, so 200 is held to 79, and stepping in beyond it stays
  // there.
  drive.SetTrack(200);
  EXPECT_EQ(drive.Track, 79);
  drive.StepIn();
  EXPECT_EQ(drive.Track, 79);
  // A step keeps the drive busy for 10000 µs from the last rotation time, 333334.
  EXPECT_TRUE(drive.IsBusy());
  drive.Rotate(333334 + 9999);
  EXPECT_TRUE(drive.IsBusy());
  drive.Rotate(333334 + 10000);
  EXPECT_FALSE(drive.IsBusy());
  // With no tracks the head goes back to 0, and stepping out leaves it on track 0.
  drive.SetTrackCount(0);
  EXPECT_EQ(drive.Track, 0);
  drive.StepOut();
  EXPECT_TRUE(drive.IsTrack0());
}

TEST_F(TFdcFixture, ShortImageInTheSecondDriveLeavesMissingTracksEmpty) {
  // Five whole tracks and 100 bytes of the sixth (cylinder 2, side 1).
  std::vector<uint8_t> short_image(Image.begin(), Image.begin() + 5 * Sectors * Bytes + 100);
  const std::string path = Folder.File("short.img");
  WriteWholeFile(path, short_image.data(), short_image.size());
  Fdc().SelectDrive(1);
  Fdc().Disk(1).LoadImage(path, Bytes, Sides, Cylinders, Sectors);  // as a drive window would
  Seek(2);
  Fdc().SelectSide(1);
  // Sector 1 of the cut track keeps its 100 bytes and reads zeros after them; sector 16 is all
  // zeros.
  std::vector<uint8_t> expected(Bytes, 0);
  std::copy_n(Image.begin() + ImageOffset(2, 1, 1), 100, expected.begin());
  EXPECT_EQ(ReadSector(1), expected);
  EXPECT_EQ(ReadSector(16), std::vector<uint8_t>(Bytes, 0));
  Seek(3);
  Fdc().SelectSide(0);
  Fdc().WriteSector(1);
  // Cylinder 3 lies wholly past the short file, so no record is found.
  EXPECT_NE(Run(0x80) & 0x10, 0);
  // One track register serves all drives: drive 0's head is still on cylinder 0.
  Fdc().SelectDrive(0);
  Run(0x00);
  Seek(3);
  EXPECT_EQ(ReadSector(1).size(), size_t(Bytes));
}

TEST_F(TFdcFixture, ReadAddressOfAConvertedImage) {
  Seek(5);
  Fdc().SelectSide(1);
  std::vector<uint8_t> id;
  EXPECT_EQ(Run(0xC0, [&](int64_t) { id.push_back(Fdc().ReadData()); }) & 0x1C, 0);
  ASSERT_EQ(id.size(), 6u);
  EXPECT_EQ(id[0], 5);
  EXPECT_EQ(id[1], 1);
  // The sector number is whichever ID passes first, so only its range is checked.
  EXPECT_GE(id[2], 1);
  EXPECT_LE(id[2], Sectors);
  EXPECT_EQ(id[3], 1);  // 256 bytes
  EXPECT_EQ(id[4], 0);  // converted images carry no CRC
  EXPECT_EQ(id[5], 0);
}

namespace {
// The program's rule for disk images a document names: trusted in the
// Floppies folder or once the user inserted them.
class TTrustingEnvironment : public TMachineEnvironment {
 public:
  // Turns off the default folder, so only files under the given Floppies folder count as inside
  // it.
  explicit TTrustingEnvironment(const std::string& floppies) {
    Settings.DefaultFloppiesDirectory = false;
    Settings.CustomFloppiesDirectory = floppies;
  }
  std::string FloppiesFolder() override { return Settings.FloppiesFolder(); }
  bool DiskImageTrusted(const std::string& file_name) override { return Settings.DiskImageTrusted(file_name); }
  void DiskImageInserted(const std::string& file_name) override { Settings.AddInsertedDiskImage(file_name); }
  TCommonSettings Settings;
};

// A document whose drive A holds the named file, writable as far as it says.
std::string DocumentNaming(const std::string& file_name) {
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    writer.BeginGroup("Machine");
    writer.BeginGroup("FDC");
    writer.BeginGroup("Disk0");
    writer.WriteInteger("BytesPerSector", Bytes);
    writer.WriteInteger("SectorsPerTrack", Sectors);
    writer.WriteInteger("TracksPerSide", Cylinders);
    writer.WriteInteger("SidesPerDisk", Sides);
    writer.WriteBoolean("WriteProtected", false);
    writer.WriteString("FileName", file_name);
    writer.EndGroup("Disk0");
    writer.EndGroup("FDC");
    writer.EndGroup("Machine");
  }
  // The text form of a document naming only drive A's disk, loaded below as the machine's state.
  return stream.Text();
}
}  // namespace

TEST_F(TFdcFixture, DocumentsAttachDisksOutsideTheFloppiesFolderWriteProtected) {
  namespace fs = std::filesystem;
  Fdc().EjectDisk0();
  const std::string floppies = Folder.File("Floppies/");
  fs::create_directories(floppies);
  TTrustingEnvironment environment(floppies);
  // The environment is global, so the test clears it again at its end.
  SetMachineEnvironment(&environment);
  const std::string inside = floppies + "inside.img";
  WriteWholeFile(inside, Image.data(), Image.size());
  const std::string linked = floppies + "linked.img";  // a link in Floppies to a file outside
  // The link's name lies inside Floppies, its target, the fixture image, outside.
  fs::create_symlink(ImagePath, linked);
  const std::string notes = Folder.File("notes.txt");  // the size of a disk, not a disk's name
  WriteWholeFile(notes, Image.data(), Image.size());
  const std::string odd = Folder.File("odd.img");
  // 1000 bytes fits no geometry of this disk.
  WriteWholeFile(odd, Image.data(), 1000);

  auto load = [&](const std::string& file_name) {
    const std::string text = DocumentNaming(file_name);
    TMemoryStream stream(text.data(), text.size());
    TQrGroupTextReader reader(&stream);
    Machine->LoadState(reader);
    Now = 0;
    return &Fdc().Disk(0);
  };
  // Writes sector 1 of cylinder 0 and ejects the disk: was the file changed?
  auto write_reaches_file = [&](const std::string& file_name) {
    Fdc().WriteSector(1);
    Run(0xA0, [&](int64_t) { Fdc().WriteData(0x5A); });
    Fdc().EjectDisk0();
    // Each case rewrites the image first, so any difference means the write reached the file.
    return ReadWholeFile(file_name) != Image;
  };

  struct Case {
    const std::string& file;
    bool locked;
  } cases[] = {{ImagePath, true}, {linked, true}, {inside, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteWholeFile(c.file, Image.data(), Image.size());
    TVGDisk* disk = load(c.file);
    ASSERT_TRUE(disk->HasBytes());
    EXPECT_EQ(disk->IsLocked(), c.locked);
    EXPECT_EQ(disk->IsWriteProtected(), c.locked);
    EXPECT_EQ(write_reaches_file(c.file), !c.locked);
  }
  // A file of disk size without a disk image's name, a file of the wrong size and a folder are all
  // refused, leaving the drive empty.
  for (const std::string& refused : {notes, odd, Folder.Path}) {
    EXPECT_FALSE(load(refused)->HasBytes()) << refused << ": not a disk image";
  }

  // Lifting the lock in the drive window trusts the file from then on.
  WriteWholeFile(ImagePath, Image.data(), Image.size());
  // Unlocking lets this disk write, and the next load shows the file is trusted from then on.
  load(ImagePath)->Unlock();
  EXPECT_TRUE(write_reaches_file(ImagePath));
  EXPECT_FALSE(load(ImagePath)->IsLocked()) << "a file the user unlocked is trusted";
  Fdc().EjectDisk0();
  // So is one the user inserted; and a trusted file needs no disk image's name.
  Fdc().LoadDisk0(notes, Bytes, Sides, Cylinders, Sectors);
  Fdc().EjectDisk0();
  EXPECT_FALSE(load(notes)->IsLocked());
  Fdc().EjectDisk0();
  // Leaves no pointer to this test's environment for later tests.
  SetMachineEnvironment(nullptr);
}
