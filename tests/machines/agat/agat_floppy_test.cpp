// The Agat floppy controller: the raw stream built from 840 KiB images,
// saving that gives back the very file, the registers and status read
// while the disk turns, and damaged state values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chips/floppy/floppy_drive.h"
#include "framework/errors.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "machines/agat/agat7.h"
#include "machines/agat/agat_floppy.h"
#include "machines/agat/agat_floppy_image.h"
#include "tests/support/test_paths.h"

namespace {

using TImage = TAgatFloppyImage;

// Builds a whole image file of SectorDataBytes bytes. The i / 256 term shifts each 256-byte
// sector's pattern, because i * 7 alone repeats every 256 bytes; a sector copied to the wrong
// place would then not match.
std::vector<uint8_t> Sectors() {
  std::vector<uint8_t> file(TImage::SectorDataBytes);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return file;
}

TEST(AgatFloppyImage, StreamOfAnImageOfExactSize) {
  const std::vector<uint8_t> file = Sectors();
  TImage image;
  ASSERT_TRUE(image.Build(file));
  // 1407520 is 160 tracks of 8797 bytes, the track length DataOffset uses below. Each track is a
  // 2560-byte gap plus 21 sector slots of 297 bytes: 2560 + 21 × 297 = 8797.
  ASSERT_EQ(image.Data.size(), 1407520u);
  // Sync runs parallel to Data, one flag per stream byte, with FFh marking a sync byte.
  ASSERT_EQ(image.Sync.size(), 1407520u);
  size_t syncs = 0;
  // 160 tracks × 21 sectors × 2 flags gives 6720 sync bytes in all.
  for (uint8_t s : image.Sync) syncs += s == 0xFF;
  EXPECT_EQ(syncs, 160u * 21 * 2) << "two sync bytes a sector";
  const uint8_t* track0 = image.Data.data();
  for (int i = 0; i < 2560; ++i) ASSERT_EQ(track0[i], 0xAA) << i;
  // The address field and the gap after it take the 14 bytes that follow the track gap. For track
  // 0, sector 0 the bytes that carry the track and sector numbers are zero.
  const std::vector<uint8_t> address_field(track0 + 2560, track0 + 2574);
  EXPECT_EQ(address_field, std::vector<uint8_t>({0xA4, 0xFF, 0x95, 0x6A, 0x00, 0x00, 0x00, 0x5A, 0xA4, 0xAA, 0xAA,
                                                 0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(image.Sync[2561], 0xFF);
  // Only the FFh after A4h is flagged as sync, not the A4h itself.
  EXPECT_EQ(image.Sync[2560], 0x00);
  // The data mark follows at slot offset 14, and its FFh is again a sync byte, at 2575.
  EXPECT_EQ(std::vector<uint8_t>(track0 + 2574, track0 + 2578), std::vector<uint8_t>({0xA4, 0xFF, 0x6A, 0x95}));
  EXPECT_EQ(image.Sync[2575], 0xFF);
  // Track 37, sector 12: header, data, checksum and the field's end.
  const int32_t data = TImage::DataOffset(37, 12);
  // Trace for sector 12 of track 37: 37 × 8797 bytes of earlier tracks, the 2560-byte gap, 12
  // slots of 297 bytes, then 18 bytes of address field and data mark.
  EXPECT_EQ(data, 37 * 8797 + 2560 + 12 * 297 + 18);
  // Bytes 5 and 6 of the address field hold the track and sector numbers, 37 and 12 here.
  EXPECT_EQ(image.Data[data - 18 + 5], 37);
  EXPECT_EQ(image.Data[data - 18 + 6], 12);
  // File sectors lie in track-major order, 21 to a track, so this is file sector 37 × 21 + 12 =
  // 789.
  const uint8_t* sector = file.data() + (37 * 21 + 12) * 256;
  EXPECT_TRUE(std::equal(sector, sector + 256, image.Data.begin() + data));
  // The 256 data bytes are followed by the checksum and two closing bytes.
  EXPECT_EQ(image.Data[data + 256], TImage::Checksum(sector, 256));
  EXPECT_EQ(image.Data[data + 257], 0x5A);
  EXPECT_EQ(image.Data[data + 258], 0xA4);
  // FileBytes rebuilds the file from the stream, so an unchanged image gives back the same bytes.
  EXPECT_EQ(image.FileBytes(), file);
}

TEST(AgatFloppyImage, ChecksumAddsWithCarry) {
  const std::vector<uint8_t> carry = {0x80, 0x80, 0x01};  // 80h, then 00h carry 1, then 01h + 1
  EXPECT_EQ(TImage::Checksum(carry.data(), 3), 0x02);
  const std::vector<uint8_t> ones(256, 0xFF);
  // FFh + FFh gives FEh with carry 1, and each later FFh plus that carry gives FEh again. So 256
  // bytes of FFh end at FEh.
  EXPECT_EQ(TImage::Checksum(ones.data(), 256), 0xFE);
  const std::vector<uint8_t> last = {0xFF, 0x01};  // the last carry is dropped
  EXPECT_EQ(TImage::Checksum(last.data(), 2), 0x00);
}

TEST(AgatFloppyImage, RefusesShortFilesAndKeepsWhatSurroundsTheSectors) {
  TImage image;
  std::vector<uint8_t> file = Sectors();
  file.pop_back();
  // A file one byte short of the sector data is refused, and the image is left empty.
  EXPECT_FALSE(image.Build(file));
  EXPECT_TRUE(image.Empty());
  // A header that leaves too few bytes for the sectors is no header: the
  // file is read from its start.
  std::vector<uint8_t> headed(TImage::HeaderBytes, 0);
  const std::string signature = TImage::HeaderSignature;
  std::copy(signature.begin(), signature.end(), headed.begin());
  const std::vector<uint8_t> sectors = Sectors();
  headed.insert(headed.end(), sectors.begin(), sectors.end());
  // Three trailing bytes make the file longer than header plus sectors; FileBytes must return them
  // as well as the header.
  headed.insert(headed.end(), {1, 2, 3});
  ASSERT_TRUE(image.Build(headed));
  EXPECT_EQ(image.Data[TImage::DataOffset(0, 0)], sectors[0]) << "the header does not take track 0's place";
  EXPECT_EQ(image.FileBytes(), headed);
  // This is exactly SectorDataBytes long with the signature at the front. There is no room for a
  // header as well, so the signature's bytes become the first sector's data.
  const std::vector<uint8_t> cut(headed.begin(), headed.begin() + TImage::SectorDataBytes);
  ASSERT_TRUE(image.Build(cut));
  EXPECT_EQ(image.Data[TImage::DataOffset(0, 0)], 'A') << "too short for a header: plain sectors";
}

class AgatFloppy : public testing::Test {
 protected:
  // Every test gets a TAgat7 built through the machine registry, its floppy controller, and a
  // fresh temporary folder that TearDown removes.
  void SetUp() override {
    Owner = CreateMachine(*FindMachineClass("TAgat7"));
    Agat = static_cast<TAgat7*>(Owner.get());
    Fdc = Agat->Floppy();
    Folder = UniqueTempDir("agat_floppy");
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Copy(const std::string& name) {
    const std::string to = Folder + name;
    std::filesystem::copy_file(AgatDisk(name), to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return to;
  }
  static std::string AgatDisk(const std::string& name) { return TestDataFile("programs/agat/" + name); }

  std::unique_ptr<TMachine> Owner;
  TAgat7* Agat = nullptr;
  TAgatFloppy* Fdc = nullptr;
  std::string Folder;
};

TEST_F(AgatFloppy, SavingUnchangedImagesGivesBackTheirFiles) {
  for (const char* name : {"ikp7.DSK", "IKP_9.DSK"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> original = ReadWholeFile(AgatDisk(name));
    Fdc->InsertImage(0, AgatDisk(name));
    ASSERT_FALSE(Fdc->Image(0).Empty());
    // GetDiskImages lists one file name per drive; drive 1 is empty here.
    EXPECT_EQ(Agat->GetDiskImages().FileNames, std::vector<std::string>({AgatDisk(name), ""}));
    const std::string copy = Folder + "copy.dsk";
    // Besides writing the file, SaveImage makes the saved path the drive's file name.
    Fdc->SaveImage(0, copy);
    EXPECT_EQ(ReadWholeFile(copy), original);
    EXPECT_EQ(Fdc->Image(0).FileName, copy);
    EXPECT_FALSE(std::filesystem::exists(Folder + "copy.BAK")) << "nothing to keep";
    // Saving over the file keeps the old one as .BAK.
    Fdc->SaveImage(0, copy);
    EXPECT_EQ(ReadWholeFile(copy), original);
    EXPECT_EQ(ReadWholeFile(Folder + "copy.BAK"), original);
    // Removing both files means the next image's first save again finds no file to back up.
    std::filesystem::remove(Folder + "copy.BAK");
    std::filesystem::remove(copy);
  }
  // The header of ikp7.DSK is skipped: its first sector is the boot sector.
  Fdc->InsertImage(1, AgatDisk("ikp7.DSK"));
  // This checks the first two data bytes of track 0, sector 0, which must come from the file's
  // first sector after the header.
  EXPECT_EQ(Fdc->Image(1).Data[TImage::DataOffset(0, 0)], 0x01);
  EXPECT_EQ(Fdc->Image(1).Data[TImage::DataOffset(0, 0) + 1], 0x8D);
}

TEST_F(AgatFloppy, MissingShortAndEmptyDrives) {
  // A file that does not exist leaves drive 0 empty, with no file name.
  Fdc->InsertImage(0, Folder + "none.dsk");
  EXPECT_TRUE(Fdc->Image(0).Empty());
  EXPECT_EQ(Fdc->Image(0).FileName, "");
  const std::vector<uint8_t> shorter(TImage::SectorDataBytes - 1, 0);
  WriteWholeFile(Folder + "short.dsk", shorter.data(), shorter.size());
  // A good image is loaded first, which shows that a refused file does not leave the old image in
  // place.
  Fdc->InsertImage(0, AgatDisk("ikp7.DSK"));
  Fdc->InsertImage(0, Folder + "short.dsk");
  EXPECT_TRUE(Fdc->Image(0).Empty()) << "a refused file empties the drive";
  // Drive 5 is out of range: nothing is loaded, and drive 1 stays empty.
  Fdc->InsertImage(5, AgatDisk("ikp7.DSK"));  // no such drive
  EXPECT_TRUE(Fdc->Image(1).Empty());
  // Saving an empty drive throws EEmulatorError and writes no file.
  EXPECT_THROW(Fdc->SaveImage(0, Folder + "out.dsk"), EEmulatorError);
  EXPECT_FALSE(std::filesystem::exists(Folder + "out.dsk"));
  Fdc->InsertImage(1, AgatDisk("IKP_9.DSK"));
  Fdc->EjectImage(1);
  EXPECT_TRUE(Fdc->Image(1).Empty());
  EXPECT_EQ(Fdc->Image(1).FileName, "");
}

// The disk turns under drive 1's head: each byte that passes is latched in
// R with RD bit 7; a sync byte reads FFh and clears RD bit 6.
TEST_F(AgatFloppy, BytesPassTheHeadWithReadyAndSyncBits) {
  const std::vector<uint8_t> file = Sectors();
  WriteWholeFile(Folder + "test.dsk", file.data(), file.size());
  Fdc->InsertImage(0, Folder + "test.dsk");
  Fdc->WriteRegister(2, 0x80);  // motor on, side 0
  TExtended time = 0;  // the disk starts at angle 0
  Fdc->Advance(time);
  Fdc->ReadRegister(4);  // RD starts with bit 7 set: nothing has passed yet
  std::vector<uint8_t> bytes;
  std::vector<size_t> syncs;
  // Collects enough bytes for the 2560-byte gap, the 18 header bytes and the 256 data bytes of
  // sector 0, which is 2834 bytes.
  while (bytes.size() < 2600 + 256) {
    // Each step is ten units, the time of one byte. Position counts ten per byte, as the 8797 × 10
    // bound in the state test shows.
    time += 10;
    Fdc->Advance(time);
    // Register 6 reads RD. Without bit 7 no new byte has arrived yet.
    if (!(Fdc->ReadRegister(6) & 0x80)) continue;
    // A clear bit 6 marks a sync byte. Its index is recorded before the byte is taken.
    if (!(Fdc->RD & 0x40)) {
      syncs.push_back(bytes.size());
      Fdc->WriteRegister(10, 0);
      EXPECT_EQ(Fdc->RD & 0x40, 0x40) << "register 10 sets the sync bit again";
    }
    bytes.push_back(Fdc->ReadRegister(4));
    EXPECT_EQ(Fdc->RD & 0x80, 0) << "reading R takes the byte";
  }
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2560), std::vector<uint8_t>(2560, 0xAA));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2560, bytes.begin() + 2568),
            std::vector<uint8_t>({0xA4, 0xFF, 0x95, 0x6A, 0x00, 0x00, 0x00, 0x5A}));
  // The sync positions match the flags the image built at 2561 and 2575.
  EXPECT_EQ(syncs, std::vector<size_t>({2561, 2575}));
  // Sector 0's data starts 18 bytes after the address field at 2560.
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 256, bytes.begin() + 2578)) << "sector 0 of track 0";
  // Side 1 is the next track of the image.
  Fdc->WriteRegister(3, (4 << 1) | 1);  // RK bit 4
  // 80h comes from the motor-on write, plus 10h for bit 4.
  EXPECT_EQ(Fdc->RK, 0x90);
}

TEST_F(AgatFloppy, StatusRegister) {
  EXPECT_EQ(Fdc->ReadRegister(1), 0xF0) << "motor bit clear";
  const std::vector<uint8_t> file = Sectors();
  WriteWholeFile(Folder + "test.dsk", file.data(), file.size());
  Fdc->InsertImage(0, Folder + "test.dsk");
  Fdc->WriteRegister(2, 0x80);
  TFloppyDrive& drive = *Fdc->Drive(0);
  TExtended time = 0;
  Fdc->Advance(time);
  // Away from the index at a byte boundary, at track 0. The disk reports
  // itself write-protected: writes are not emulated.
  while (drive.Angle < 1000 || Fdc->Position % 10 != 0) Fdc->Advance(time += 1);
  // 10h means bits 7 and 6 are clear (settled head at track 0) and bit 4 is set, away from the
  // index.
  EXPECT_EQ(Fdc->ReadRegister(1), 0x10);
  while (Fdc->Position % 10 == 0) Fdc->Advance(time += 1);
  EXPECT_EQ(Fdc->ReadRegister(1), 0x90) << "between two bytes";
  while (Fdc->Position % 10 != 0) Fdc->Advance(time += 1);
  Fdc->WriteRegister(9, 0);  // step out at track 0: the head settles
  EXPECT_EQ(drive.Track, 0);
  // Bit 7 is set after a step while the head settles; bit 6 stays clear at track 0.
  EXPECT_EQ(Fdc->ReadRegister(1) & 0xC0, 0x80);
  Fdc->WriteRegister(3, (2 << 1) | 1);  // step direction in
  Fdc->WriteRegister(9, 0);
  EXPECT_EQ(drive.Track, 1);
  // Off track 0, bit 6 is set.
  EXPECT_EQ(Fdc->ReadRegister(1) & 0xC0, 0xC0);
  // 20000 units give the head time to settle before the status is read again.
  Fdc->Advance(time += 20000);
  while (Fdc->Position % 10 != 0 || drive.Angle < 1000) Fdc->Advance(time += 1);
  // 50h: settled (bit 7 clear), off track 0 (bit 6 set), away from the index (bit 4 set).
  EXPECT_EQ(Fdc->ReadRegister(1), 0x50);
  while (drive.Angle >= 835) Fdc->Advance(time += 10);
  EXPECT_EQ(Fdc->ReadRegister(1) & 0x10, 0x00) << "the index hole";
  // Clearing register 2 stops the motor, and the status returns to F0h.
  Fdc->WriteRegister(2, 0x00);
  EXPECT_FALSE(drive.Motor);
  EXPECT_EQ(Fdc->ReadRegister(1), 0xF0);
}

TEST_F(AgatFloppy, RegistersAndRomThroughTheBus) {
  // Register n appears at C0B0h + n: C0B6h is RD, C0B7h register 7, C0BAh register 10 and C0B5h
  // register 5, which holds W.
  Agat->BusWrite(0xC0B6, 0x3F);
  EXPECT_EQ(Agat->BusRead(0xC0B6), 0x00) << "RD shows bits 7 and 6 only";
  // Register 7 sets RD bits the way register 3 sets RK bits: bit 7 here, giving 80h.
  Agat->BusWrite(0xC0B7, (7 << 1) | 1);
  EXPECT_EQ(Agat->BusRead(0xC0B6), 0x80);
  // Register 10 sets bit 6 again, as in the stream test.
  Agat->BusWrite(0xC0BA, 0);
  EXPECT_EQ(Agat->BusRead(0xC0B6), 0xC0);
  Agat->BusWrite(0xC0B5, 0x12);
  EXPECT_EQ(Fdc->W, 0x12);
  EXPECT_EQ(Agat->BusRead(0xC0B2), 0xFF);
  EXPECT_EQ(Agat->BusRead(0xC0B0), 0xFF);
}

TEST_F(AgatFloppy, LoadedStateIsBounded) {
  Fdc->InsertImage(0, AgatDisk("ikp7.DSK"));
  // One value far above the stream length and one below zero. Both must end up in 0 ≤ Position <
  // 8797 × 10.
  for (const char* text : {"Position = 2147483647\r\n", "Position = -5\r\n"}) {
    TMemoryStream stream;
    // The Image1 group names the file for drive 0, which is loaded again from that path.
    stream.WriteString(std::string(text) + "group Image1\r\n  FileName = \"" + AgatDisk("ikp7.DSK") + "\"\r\nend\r\n");
    stream.Seek(0);
    TQrGroupTextReader reader(&stream);
    Fdc->LoadState(reader);
    EXPECT_GE(Fdc->Position, 0);
    EXPECT_LT(Fdc->Position, 8797 * 10);
    EXPECT_FALSE(Fdc->Image(0).Empty());
  }
  // A drive that a state gave no tracks, or a head far out, reads nothing
  // past the stream.
  Fdc->Drive(0)->SetTrackCount(0);
  Fdc->Drive(0)->SetTrackCount(100000);
  Fdc->Drive(0)->SetTrack(40000);
  Fdc->WriteRegister(2, 0x90);
  for (TExtended t = 0; t < 5000; t += 7) Fdc->Advance(t);
  TMemoryStream gone;
  // This file name does not exist in Folder.
  gone.WriteString("group Image1\r\n  FileName = \"" + Folder + "gone.dsk\"\r\nend\r\n");
  gone.Seek(0);
  TQrGroupTextReader reader(&gone);
  Fdc->LoadState(reader);
  EXPECT_TRUE(Fdc->Image(0).Empty()) << "a missing file leaves the drive empty";
}

}  // namespace
