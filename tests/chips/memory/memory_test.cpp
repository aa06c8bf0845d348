// TMemory: sizing, clearing, word access and the saved state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"

namespace {

// Each test runs once with the text writer and reader and once with the binary ones.
enum class TFormat { Text, Binary };

// The writer lives only inside its branch, so it is gone before the stream's bytes are taken.
std::vector<uint8_t> Save(TMemory& block, TFormat format) {
  TMemoryStream stream;
  if (format == TFormat::Text) {
    TQrTextWriter writer(&stream);
    block.SaveState(writer);
  } else {
    TQrBinaryWriter writer(&stream);
    block.SaveState(writer);
  }
  return stream.Bytes();
}

void Load(TMemory& block, const std::vector<uint8_t>& document, TFormat format) {
  TMemoryStream stream(document);
  if (format == TFormat::Text) {
    TQrGroupTextReader reader(&stream);
    block.LoadState(reader);
  } else {
    TQrGroupBinaryReader reader(&stream);
    block.LoadState(reader);
  }
}

// Lets tests search a text-format document for its keys.
std::string Text(const std::vector<uint8_t>& document) { return std::string(document.begin(), document.end()); }

}  // namespace

// A new size fills with FillByte. A repeated size changes nothing, and with ClearOnReset off
// growing keeps the old bytes and fills only the new ones. With ClearOnReset on, every byte is
// refilled, as when shrinking to 8 here.
TEST(Memory, SizingKeepsContentsAndResets) {
  TMemory block(nullptr, "Memory");
  EXPECT_EQ(block.Size(), 0);
  EXPECT_TRUE(block.IsAllZero());
  block.FillByte = 0xE5;
  block.SetSize(16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block.GetByte(i), 0xE5);
  block.SetByte(3, 7);
  block.SetSize(16);  // same size: no reset
  EXPECT_EQ(block.GetByte(3), 7);
  block.ClearOnReset = false;
  block.SetSize(32);  // the first 16 bytes survive when nothing clears
  EXPECT_EQ(block.GetByte(3), 7);
  EXPECT_EQ(block.GetByte(15), 0xE5);
  block.ClearOnReset = true;
  block.SetSize(8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block.GetByte(i), 0xE5);
  // Both -1 and MaxSize + 1 throw, and the size stays 8 after each failure.
  EXPECT_THROW(block.SetSize(-1), EEmulatorError);
  EXPECT_THROW(block.SetSize(TMemory::MaxSize + 1), EEmulatorError);
  EXPECT_EQ(block.Size(), 8);
}

// Word i covers bytes 2i and 2i+1, low byte first. Word 3 is bytes 6 and 7, which gives 0x1234,
// and writing word 1 sets bytes 2 and 3.
TEST(Memory, WordsAreLittleEndianByWordIndex) {
  TMemory block(nullptr, "Memory");
  block.SetSize(8);
  block.SetByte(6, 0x34);
  block.SetByte(7, 0x12);
  EXPECT_EQ(block.GetWord(3), 0x1234);
  block.SetWord(1, 0xBEEF);
  EXPECT_EQ(block.GetByte(2), 0xEF);
  EXPECT_EQ(block.GetByte(3), 0xBE);
  EXPECT_FALSE(block.IsAllZero());
}

// An all-zero block, empty or not, writes its Size and a Zero key but no Data. Loading such a
// document into a 100-byte block filled with 0x77 keeps the 100 bytes and zeroes each of them.
TEST(Memory, ZeroBlocksSaveNoData) {
  for (int size : {0, 64}) {
    TMemory block(nullptr, "Memory");
    block.SetSize(size);
    std::string text = Text(Save(block, TFormat::Text));
    EXPECT_NE(text.find("Size = " + std::to_string(size)), std::string::npos) << text;
    EXPECT_NE(text.find("Zero = "), std::string::npos) << text;
    EXPECT_EQ(text.find("Data"), std::string::npos) << text;
  }
  TMemory zero(nullptr, "Memory");
  zero.SetSize(64);
  auto document = Save(zero, TFormat::Binary);
  for (TFormat format : {TFormat::Text, TFormat::Binary}) {
    TMemory target(nullptr, "Memory");
    target.FillByte = 0x77;
    target.SetSize(100);
    Load(target, format == TFormat::Text ? Save(zero, format) : document, format);
    EXPECT_EQ(target.Size(), 100);
    EXPECT_TRUE(target.IsAllZero());
  }
}

// The 64 KB block holds i * 7 truncated to a byte, so byte 100 is 700 - 512 = 188. A 16 KB block
// that keeps its size takes the first 16 KB of the text data but ignores a binary block of another
// length. With KeepSizeOnLoad off the block takes the saved 65536 bytes in both formats.
TEST(Memory, LoadingKeepsOrTakesTheSavedSize) {
  TMemory big(nullptr, "Memory");
  big.SetSize(65536);
  for (int i = 0; i < 65536; ++i) big.SetByte(i, static_cast<uint8_t>(i * 7));
  for (TFormat format : {TFormat::Text, TFormat::Binary}) {
    SCOPED_TRACE(format == TFormat::Text ? "text" : "binary");
    auto document = Save(big, format);

    TMemory kept(nullptr, "Memory");
    kept.FillByte = 0x11;
    kept.SetSize(16384);
    Load(kept, document, format);
    EXPECT_EQ(kept.Size(), 16384);
    if (format == TFormat::Text) {
      EXPECT_EQ(kept.GetByte(100), uint8_t(700));  // the first 16 KB of the data
      EXPECT_EQ(kept.GetByte(16383), uint8_t(16383 * 7));
    } else {
      EXPECT_EQ(kept.GetByte(100), 0x11);  // a binary block of another length is not taken
    }

    TMemory resized(nullptr, "Memory");
    resized.KeepSizeOnLoad = false;
    resized.SetSize(32768);
    Load(resized, document, format);
    EXPECT_EQ(resized.Size(), 65536);
    EXPECT_EQ(resized.GetByte(40000), uint8_t(40000 * 7));
  }
}

// Each size is negative or too large, so the block keeps its 4 bytes. The two data bytes still
// load into bytes 0 and 1, and byte 2 reads 0.
TEST(Memory, DamagedSavedSizeIsRefused) {
  for (const char* size : {"-5", "16777217", "2147483647"}) {
    std::string text = std::string("Size = ") + size + "\r\nData = 0102\r\n";
    TMemory block(nullptr, "Memory");
    block.KeepSizeOnLoad = false;
    block.SetSize(4);
    TMemoryStream stream(text.data(), text.size());
    TQrGroupTextReader reader(&stream);
    block.LoadState(reader);
    EXPECT_EQ(block.Size(), 4) << size;
    EXPECT_EQ(block.GetByte(0), 1) << size;
    EXPECT_EQ(block.GetByte(1), 2) << size;
    EXPECT_EQ(block.GetByte(2), 0) << size;
  }
}
