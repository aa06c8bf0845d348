/*
 * Exercises the number-text helpers and the state streams that save and load data by name. The
 * text and binary writer/reader pairs must round-trip the same sample from WriteSample through
 * CheckSample, so the two encodings can be used in place of one another behind TQrWriter and
 * TQrReader. TQrGroupBinaryReader throws from its constructor, which is how malformed input, deep
 * nesting and the entry limit are tested. The group readers' Complete() tells whether a stream
 * ended early. The last tests cover the in-memory TQrGroupItem tree and TQrBinaryGroupFiler, which
 * loads a file into that tree and writes it back when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "framework/errors.h"
#include "framework/settings_tree.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "tests/support/test_paths.h"

TEST(FloatText, GeneralFormat) {
  struct Case {
    long double value;
    int digits;
    const char* text;
  } cases[] = {
      {0, 15, "0"},        {50, 15, "50"},          {0.5, 15, "0.5"},      {-1.25, 15, "-1.25"},
      {1E-6, 15, "1E-6"},  {1.5E20, 15, "1.5E20"},  {0.00001, 15, "0.00001"}, {123456789012345.0L, 15, "123456789012345"},
      {1234567890123456.0L, 15, "1.23456789012346E15"}, {0.1f, 7, "0.1"},  {0.1f, 15, "0.100000001490116"},
      {1.0L / 3, 18, "0.333333333333333333"}, {-2.5E-10, 7, "-2.5E-10"},
  };
  // The text keeps the given number of significant digits and drops trailing zeros. The exponent
  // form has no sign or leading zeros: 0.00001 stays fixed while 1E-6 does not. 1234567890123456
  // has 16 digits, one too many, so it rounds to 1.23456789012346E15. 0.1f at 15 digits shows the
  // float's stored value, not 0.1.
  for (auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.text;
}

TEST(IntegerText, Parsing) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},        {"  -17", true, -17},    {"$FF", true, 255},       {"0x10", true, 16},
      {"x1F", true, 31},     {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN}, {"12a", false, 0}, {"", false, 0}, {"$", false, 0},
  };
  // Leading spaces and the $, 0x and x hex prefixes are accepted. Hex fills all 32 bits, so
  // $FFFFFFFF reads as -1, while decimal 2147483648 is out of range and refused.
  for (auto& c : cases) {
    auto v = ParseInteger(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (v && c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  // Halves round away from zero: 5 * 1 / 2 = 2.5 gives 3, -2.5 gives -3, and 1/3 gives 0.
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  // 69888 * 44100 = 3082060800 does not fit in 32 bits. Divided by 3494400 it is exactly 882.
  EXPECT_EQ(MulDiv(69888, 44100, 3494400), 882);
  EXPECT_EQ(MulDiv(1, 1, 3), 0);
  // The product of two INT32_MAX values is only correct with a 64-bit intermediate and result.
  EXPECT_EQ(MulDiv(INT32_MAX, INT32_MAX, 1), int64_t(INT32_MAX) * INT32_MAX);
}

// Writes every kind once, in one group, so both encodings can be compared.
static void WriteSample(TQrWriter& w) {
  // The value holds CR, LF, '#', a quote and a trailing NUL. The explicit length 8 keeps the NUL,
  // where the plain literal would end.
  w.WriteString("Text", std::string("a\r\nb#\"c\0", 8));
  w.BeginGroup("Group");
  w.WriteByte("Byte", 200);
  w.WriteWord("Word", 65000);
  w.WriteInteger("Integer", -123456);
  w.WriteInt64("Int64", -1234567890123LL);
  w.WriteBoolean("True", true);
  w.WriteBoolean("False", false);
  w.WriteSingle("Single", 0.5f);
  w.WriteDouble("Double", -1.25);
  w.WriteExtended("Extended", 1.5E20L);
  const uint8_t block[4] = {0x00, 0xAB, 0x7F, 0xFF};
  w.WriteBinary("Block", block, 4);
  w.EndGroup("Group");
}

static void CheckSample(TQrReader& r) {
  // Keys and groups are named in a different letter case from the one used when writing, so
  // lookups must ignore case.
  EXPECT_EQ(r.ReadString("TEXT", ""), std::string("a\r\nb#\"c\0", 8));
  r.BeginGroup("group");
  EXPECT_EQ(r.ReadByte("Byte", 0), 200);
  EXPECT_EQ(r.ReadWord("Word", 0), 65000);
  EXPECT_EQ(r.ReadInteger("Integer", 0), -123456);
  EXPECT_EQ(r.ReadInt64("Int64", 0), -1234567890123LL);
  EXPECT_TRUE(r.ReadBoolean("True", false));
  EXPECT_FALSE(r.ReadBoolean("False", true));
  EXPECT_EQ(r.ReadSingle("Single", 0), 0.5f);
  EXPECT_EQ(r.ReadDouble("Double", 0), -1.25);
  EXPECT_EQ(r.ReadExtended("Extended", 0), 1.5E20L);
  uint8_t block[4] = {};
  r.ReadBinary("Block", block, 4);
  EXPECT_EQ(block[1], 0xAB);
  EXPECT_EQ(block[3], 0xFF);
  // A key that was never written returns the default.
  EXPECT_EQ(r.ReadInteger("Missing", 77), 77);
  r.EndGroup("Group");
  EXPECT_EQ(r.ReadInteger("Integer", 5), 5) << "a key of another group is not found";
}

TEST(StateStreams, TextRoundTrip) {
  TMemoryStream out;
  TQrTextWriter writer(&out);
  WriteSample(writer);
  // An indentation of 0 shows that every BeginGroup was matched by an EndGroup.
  EXPECT_EQ(writer.Indentation(), 0);
  std::string text = out.Text();
  // CR and LF become #13 and #10, the NUL becomes #00 and '#' is doubled. The quote is written as
  // is.
  EXPECT_NE(text.find("Text = \"a#13#10b##\"c#00\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("group Group\r\n  Byte = 200\r\n"), std::string::npos);
  // Binary data is written as uppercase hex, two digits per byte, and the group closes with a bare
  // end line.
  EXPECT_NE(text.find("  Block = 00AB7FFF\r\nend\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Extended = 1.5E20\r\n"), std::string::npos);
  TMemoryStream in(out.Bytes());
  TQrGroupTextReader reader(&in);
  CheckSample(reader);
}

TEST(StateStreams, BinaryRoundTripAndLayout) {
  TMemoryStream out;
  {
    TQrBinaryWriter writer(&out);
    WriteSample(writer);
  }
  const auto& bytes = out.Bytes();
  ASSERT_GE(bytes.size(), 15u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "Varnixmachina\r\n");
  EXPECT_EQ(bytes[15], TagString);  // records follow the 15-byte header
  // The byte after the tag is the length of the first name, "Text", which is 4.
  EXPECT_EQ(bytes[16], 4);
  TMemoryStream in(bytes);
  TQrGroupBinaryReader reader(&in);
  CheckSample(reader);
}

// A drive's fraction of a step, say, comes back with every bit, so a
// document read and saved again is the same file.
TEST(StateStreams, BinaryExtendedKeepsEveryBit) {
  // The values are compared for exact equality after the round trip, so any rounding of the long
  // double would fail here.
  const TExtended values[] = {1.0L / 3, 0.7236875231234567891L, -2.0L / 7 * 1e-30L};
  TMemoryStream out;
  {
    TQrBinaryWriter writer(&out);
    for (size_t i = 0; i < std::size(values); ++i) writer.WriteExtended("E" + std::to_string(i), values[i]);
  }
  TMemoryStream in(out.Bytes());
  TQrGroupBinaryReader reader(&in);
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(reader.ReadExtended("E" + std::to_string(i), 0), values[i]) << i;
}

TEST(StateStreams, TextReaderEdgeCases) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"\"ab#\"", "ab#"},      // a trailing "#" stays
      {"\"a#1x\"", "a1x"},     // "#" before one digit and a non-digit is dropped
      {"\"#65#66\"", "AB"},    // two-digit codes
      {"\"##\"", "#"},
      {"\"", ""},              // too short to hold the quotes
  };
  for (auto& c : cases) {
    // Each value sits alone under Key. Even the cut-off value must give its own result and not the
    // default.
    std::string doc = std::string("Key = ") + c.value + "\r\n";
    TMemoryStream in(doc.data(), doc.size());
    TQrGroupTextReader reader(&in);
    EXPECT_EQ(reader.ReadString("Key", "default"), c.expected) << c.value;
  }
}

TEST(StateStreams, TextReaderStructure) {
  // Covers a key with leading spaces, a repeated key, GROUP and END in capitals, a $ hex value, a
  // line without '=', more END lines than groups and a final line with no CR LF.
  std::string doc =
      "  A = 1\r\nA = 2\r\nGROUP G\r\n  B = $10\r\n  junk line\r\nend\r\nEND\r\nend\r\nC = 3";
  TMemoryStream in(doc.data(), doc.size());
  TQrGroupTextReader reader(&in);
  EXPECT_EQ(reader.ReadInteger("a", 0), 1) << "the first of two equal names wins";
  EXPECT_EQ(reader.ReadInteger("C", 0), 3) << "extra END at the root stays at the root; last line without CR LF";
  reader.BeginGroup("g");
  EXPECT_EQ(reader.ReadInteger("B", 0), 16);
  // A line without '=' does not become a key.
  EXPECT_EQ(reader.ReadInteger("junk line", 9), 9);
  reader.EndGroup();
  // Entering a group that is not there still works, and each read gives its default.
  reader.BeginGroup("Absent");
  EXPECT_EQ(reader.ReadInteger("B", 4), 4);
  reader.EndGroup();
}

TEST(StateStreams, EmptyNameBinaryIsCalledBinary) {
  TMemoryStream out;
  TQrTextWriter writer(&out);
  uint8_t b = 0x5A;
  writer.WriteBinary("", &b, 1);
  EXPECT_EQ(out.Text(), "Binary = 5A\r\n");
}

TEST(StateStreams, BinaryReaderRejectsMalformedInput) {
  // Constructing the reader parses the whole input, so each error is thrown from this line.
  auto parse = [](std::vector<uint8_t> bytes) {
    TMemoryStream in(std::move(bytes));
    TQrGroupBinaryReader reader(&in);
  };
  // After the first case, each input starts with a valid header, so only its records are wrong.
  std::vector<uint8_t> header(BinaryStateHeader.begin(), BinaryStateHeader.end());
  try {
    parse({'x', 'y'});
    FAIL();
  } catch (const EEmulatorError& e) {
    EXPECT_STREQ(e.what(), "TQrGroupBinaryReader: Unkown header");
  }
  auto with = [&](std::vector<uint8_t> tail) {
    auto v = header;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  try {
    // Records are a tag, a name length, the name and then the value. Tag 11 is not a known kind.
    parse(with({11, 1, 'S', 0}));
    FAIL();
  } catch (const EEmulatorError& e) {
    EXPECT_STREQ(e.what(), "TQrGroupBinaryReader: Unknown ID = 11");
  }
  EXPECT_THROW(parse(with({3, 1, 'I', 1, 2})), EReadError);                       // truncated integer
  EXPECT_THROW(parse(with({9, 1, 'S', 0xFF, 0xFF, 0xFF, 0xFF})), EReadError);     // negative length
  EXPECT_THROW(parse(with({9, 1, 'S', 0x10, 0, 0, 0, 'a'})), EReadError);         // length past the end
  EXPECT_THROW(parse(with({3, 5, 'I'})), EReadError);                              // name past the end
  // Two group ends with empty names at the root are ignored, and the integer after them still
  // parses.
  EXPECT_NO_THROW(parse(with({255, 0, 255, 0, 3, 1, 'I', 1, 0, 0, 0})));          // group end at the root
  std::vector<uint8_t> deep;
  // A thousand nested group starts, each {0, 1, 'g'}, must be refused with EEmulatorError rather
  // than read.
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), {0, 1, 'g'});
  EXPECT_THROW(parse(with(deep)), EEmulatorError);
}

TEST(StateStreams, ReadersTellAStreamThatEndsEarly) {
  struct Case {
    std::string text;
    bool complete;
  } text_cases[] = {
      {"A = 1\r\ngroup G\r\n  B = 2\r\nend\r\n", true},
      {"A = 1\r\ngroup G\r\n  B = 2\r\n", false},  // a group left open
      {"A = 1\r\nB = 2", false},                      // the last line cut off
      {"", true},
  };
  for (const Case& c : text_cases) {
    TMemoryStream in(c.text.data(), c.text.size());
    EXPECT_EQ(TQrGroupTextReader(&in).Complete(), c.complete) << c.text;
  }
  // G is opened and holds the value B = 7. Only the copy that adds the closing record {255, 1,
  // 'G'} is complete.
  std::vector<uint8_t> open(BinaryStateHeader.begin(), BinaryStateHeader.end());
  open.insert(open.end(), {0, 1, 'G', 1, 1, 'B', 7});
  std::vector<uint8_t> closed = open;
  closed.insert(closed.end(), {255, 1, 'G'});
  TMemoryStream open_in(open), closed_in(closed);
  TQrGroupBinaryReader open_reader(&open_in), closed_reader(&closed_in);
  EXPECT_FALSE(open_reader.Complete());
  EXPECT_TRUE(closed_reader.Complete());
  // HasGroup ignores case, like the other lookups.
  EXPECT_TRUE(closed_reader.HasGroup("g"));
  EXPECT_FALSE(closed_reader.HasGroup("B")) << "a value is not a group";
}

TEST(StateStreams, EntriesBeyondTheLimitAreRefused) {
  auto parse = [](uint32_t values) {
    std::vector<uint8_t> bytes(BinaryStateHeader.begin(), BinaryStateHeader.end());
    // Each record {TagByte, 0, 1} is a byte under the empty name, holding 1.
    for (uint32_t i = 0; i < values; ++i) bytes.insert(bytes.end(), {TagByte, 0, 1});
    TMemoryStream in(std::move(bytes));
    TQrGroupBinaryReader reader(&in);
    return reader.ReadByte("", 0);
  };
  // MaxItems - 1 records plus the root make MaxItems entries, the most that are accepted. One more
  // record throws.
  EXPECT_EQ(parse(TQrTextReader::MaxItems - 1), 1) << "the root is an entry too";
  EXPECT_THROW(parse(TQrTextReader::MaxItems), EEmulatorError);
}

TEST(StateStreams, BinaryBooleanAndLongNames) {
  TMemoryStream out;
  {
    TQrBinaryWriter writer(&out);
    writer.WriteBoolean("B", true);
    writer.WriteInteger(std::string(300, 'n'), 5);
    writer.WriteDouble("D", 0.1 + 0.2);  // needs 17 digits; comes back through 15-digit text
  }
  TMemoryStream in(out.Bytes());
  TQrGroupBinaryReader reader(&in);
  EXPECT_TRUE(reader.ReadBoolean("B", false));
  // A true boolean also reads as the string "-1".
  EXPECT_EQ(reader.ReadString("B", ""), "-1");
  // The 300-character name is stored cut to 255 characters, so only the 255-character name finds
  // the value 5.
  EXPECT_EQ(reader.ReadInteger(std::string(300, 'n'), 1), 1);
  EXPECT_EQ(reader.ReadInteger(std::string(255, 'n'), 1), 5);
  // 0.1 + 0.2 is 0.30000000000000004. Rounded to 15 digits it is 0.3, so the value read equals the
  // literal 0.3 and not the sum.
  EXPECT_EQ(reader.ReadDouble("D", 0), 0.3);
}

TEST(SettingsTree, KindsAndReplacement) {
  TQrGroupItem root;
  TQrGroupWriter writer(&root);
  TQrGroupReader reader(&root);
  writer.WriteInteger("Value", 1);
  writer.WriteInteger("Value", 2);
  EXPECT_EQ(root.Children.size(), 1u) << "writing a key twice keeps one entry";
  EXPECT_EQ(reader.ReadInteger("value", 0), 2);
  EXPECT_EQ(reader.ReadByte("Value", 9), 9) << "another kind returns the default";
  writer.WriteString("Value", "text");
  // Once the string has replaced the integer, an integer read falls back to its default.
  EXPECT_EQ(reader.ReadInteger("Value", 3), 3);
  EXPECT_EQ(reader.ReadString("Value", ""), "text");
  reader.BeginGroup("Created");
  reader.EndGroup();
  EXPECT_NE(root.FindChild("Created"), nullptr) << "reading creates missing groups";
  uint8_t block[3] = {1, 2, 3};
  writer.WriteBinary("Block", block, 2);
  uint8_t back[3] = {9, 9, 9};
  reader.ReadBinary("Block", back, 3);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[2], 9) << "copies min(count, stored length)";
}

TEST(SettingsTree, FilerRoundTripMergesDuplicatesAndSurvivesBadFiles) {
  std::string path = UniqueTempDir("settings_tree") + "settings.config";
  // A file left by an earlier run is removed, so the first filer starts from nothing.
  std::remove(path.c_str());
  {
    TQrBinaryGroupFiler filer(path);
    filer.Writer().BeginGroup("Common");
    filer.Writer().WriteString("Language", "English.txt");
    filer.Writer().WriteShortString("Short", "s");
    filer.Writer().WriteExtended("E", 2.5L);
    filer.Writer().EndGroup("Common");
  }
  {
    TQrBinaryGroupFiler filer(path, false);
    // Opening the group as COMMON shows that lookups in a loaded file ignore case too.
    filer.Reader().BeginGroup("COMMON");
    EXPECT_EQ(filer.Reader().ReadString("Language", ""), "English.txt");
    EXPECT_EQ(filer.Reader().ReadShortString("Short", ""), "s");
    EXPECT_EQ(filer.Reader().ReadExtended("E", 0), 2.5L);
  }
  // Duplicate records merge, the last value wins; a broken tail keeps what came before.
  {
    TMemoryStream doc;
    {
      TQrBinaryWriter w(&doc);
      w.WriteInteger("A", 1);
      w.WriteInteger("A", 2);
    }
    std::vector<uint8_t> bytes = doc.Bytes();
    bytes.push_back(42);  // unknown tag
    WriteWholeFile(path, bytes.data(), bytes.size());
    TQrBinaryGroupFiler filer(path, false);
    EXPECT_EQ(filer.Root().Children.size(), 1u);
    EXPECT_EQ(filer.Reader().ReadInteger("A", 0), 2);
  }
  {
    // A file without the binary header gives an empty tree, not an error. The filer still writes a
    // properly headed file when it goes out of scope.
    WriteWholeFile(path, "garbage", 7);
    {
      TQrBinaryGroupFiler filer(path);
      EXPECT_TRUE(filer.Root().Children.empty());
      filer.Writer().WriteBoolean("Fresh", true);
    }
    auto bytes = ReadWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "Varnixmachina\r\n") << "rewritten at the end";
  }
  std::remove(path.c_str());
}
