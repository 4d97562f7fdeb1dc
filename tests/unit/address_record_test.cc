/*
 * Holds address records against hand-written bytes and texts in the three forms they take: the
 * words behind the bar of a street text line, the in-memory AddressRecord, and the 20 bytes of a
 * street file's tail. The parsing tests go from words to a record and mostly on to its encoded
 * bytes; the formatting tests go from bytes or fields back to text. The AddressFile tests then
 * read and write numbered records over a memory file, where record i begins at byte 20 * i. The
 * blank record's bytes are the common yardstick, as they also stand for gaps and absent records.
 */
#include "common/address_record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/memory_file.h"
#include "common/address_file.h"
#include "common/text_utils.h"

namespace street {
namespace {

// Comparing the encoded bytes rather than the fields also checks what lies behind the zero byte of
// a text. The length is passed because the bytes hold zeros.
std::string Encoded(const AddressRecord& record) {
  uint8_t bytes[kAddressRecordSize];
  EncodeAddressRecord(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Takes ints so that characters, zeros and values such as 0xFF can stand in one list; a plain
// string literal would end at its first zero.
std::string BytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Numbers at bytes 0 and 7, suffixes at 4 and 11, the zip code at 14. Written out by hand, so the
// encoder is not checked against itself.
const std::string kBlankBytes =
    BytesOf({0, 0, 0, 0, '.', 0, 0, 0, 0, 0, 0, '.', 0, 0, '.', 0, 0, 0, 0, 0});

TEST(AddressRecord, BlankRecordBytes) { EXPECT_EQ(Encoded(BlankAddressRecord()), kBlankBytes); }

TEST(AddressRecord, ParsesTheOverviewExample) {
  AddressRecord record{};
  ASSERT_EQ(ParseAddressPart(" 100 N 198 N 54021 \n", record), AddressPartResult::ok);
  EXPECT_EQ(Encoded(record), BytesOf({100, 0, 0, 0, 'N', 0, 0, 198, 0, 0, 0, 'N', 0, 0, '5',
                                      '4', '0', '2', '1', 0}));
}

TEST(AddressRecord, WordRules) {
  AddressRecord record{};
  // A text keeps one byte of its field for the zero: two characters of a suffix, five of the zip
  // code. The words after the fifth change nothing.
  ASSERT_EQ(ParseAddressPart(" -120 NORTH x SOUTHWEST 123456789 extra words", record),
            AddressPartResult::ok);
  EXPECT_EQ(record.firstAddress, -120);
  EXPECT_STREQ(record.firstSuffix, "NO");
  EXPECT_EQ(record.secondAddress, 0);  // x is not a number
  EXPECT_STREQ(record.secondSuffix, "SO");
  EXPECT_STREQ(record.zipCode, "12345");

  // The record still holds the values parsed above, so this also shows that missing words clear
  // their fields. They leave empty texts, not the "." of the blank record.
  ASSERT_EQ(ParseAddressPart(" 7", record), AddressPartResult::ok);
  EXPECT_EQ(Encoded(record), BytesOf({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_EQ(ParseAddressPart(" 0 . 0 . .", record), AddressPartResult::ok);
  EXPECT_EQ(Encoded(record), kBlankBytes);
}

// The numbers read in the walk over the words, and which of them a check
// must look at again: all but a minus sign or none and one to nine digits.
TEST(AddressRecord, TheNumbersAndThoseToLookAt) {
  struct Case {
    const char* part;
    int32_t first, second;
    // 1 marks the first number, 2 the second, 3 both.
    int bits;
  };
  // 4294967297 is 2^32 + 1, so its low 32 bits read as 1. 1234567890 fits 32 bits and is read in
  // full, but is marked all the same, since the digit count decides and not the value.
  const Case kCases[] = {
      {" 100 N -198 S 54021", 100, -198, 0},
      {" 12A N 198 S", 12, 198, 1},                 // cut at the letter
      {" 123456789 N -123456789", 123456789, -123456789, 0},
      {" 1234567890 N 5", 1234567890, 5, 1},        // ten digits: looked at
      {" 4294967297 N --5", 1, 0, 3},               // the low 32 bits; no digit after the sign
      {" - N x", 0, 0, 3},
      {" 7", 7, 0, 2},                              // the missing word reads 0
  };
  for (const Case& c : kCases) {
    AddressRecord record{};
    AddressPartLayout layout{};
    ASSERT_EQ(ParseAddressPart(c.part, record, &layout), AddressPartResult::ok) << c.part;
    EXPECT_EQ(record.firstAddress, c.first) << c.part;
    EXPECT_EQ(record.secondAddress, c.second) << c.part;
    EXPECT_EQ(layout.numbersToLookAt, c.bits) << c.part;
  }
}

// The text given as a view ends at the view's end, or at a zero byte
// before it, as a line ends at its zero byte.
TEST(AddressRecord, AViewEndsAtItsEndOrAtAZeroByte) {
  const std::string line = " 100 N 198 S 54021";
  AddressRecord record{};
  // Eight characters are " 100 N 1", so the view cuts the second number after its first digit
  // although the string goes on behind it.
  ASSERT_EQ(ParseAddressPart(std::string_view(line).substr(0, 8), record), AddressPartResult::ok);
  EXPECT_EQ(record.firstAddress, 100);
  EXPECT_EQ(record.secondAddress, 1);  // " 1" of " 198": the view ends there
  EXPECT_STREQ(record.zipCode, "");

  // The explicit length keeps the bytes behind the inner zero, without which nothing would be left
  // there to ignore. It counts 18 written characters and the closing zero of the literal.
  const std::string withZero("\t-5 N\0 198 S 54021", 19);
  ASSERT_EQ(ParseAddressPart(std::string_view(withZero), record), AddressPartResult::ok);
  EXPECT_EQ(record.firstAddress, -5);
  EXPECT_STREQ(record.firstSuffix, "N");
  EXPECT_EQ(record.secondAddress, 0);
  EXPECT_STREQ(record.zipCode, "");
}

TEST(AddressRecord, RefusesAWordOverNinetyNineCharacters) {
  AddressRecord record{};
  // The limit is on the word as written, not on what is stored: 99 characters pass although the
  // suffix keeps two.
  EXPECT_EQ(ParseAddressPart(" 1 " + std::string(99, 'x'), record), AddressPartResult::ok);
  EXPECT_EQ(ParseAddressPart(" 1 " + std::string(100, 'x'), record), AddressPartResult::wordTooLong);
  EXPECT_EQ(ParseAddressPart(" 1 2 3 4 5 " + std::string(100, 'x'), record), AddressPartResult::ok)
      << "words after the fifth are ignored";
}

TEST(AddressRecord, HoldsNoAddressInformation) {
  struct Case {
    int32_t first, second;
    const char* firstSuffix;
    const char* secondSuffix;
    const char* zip;
    bool none;
  };
  const Case cases[] = {
      {0, 0, ".", ".", ".", true},     // the blank record
      {0, 0, "", "", "", true},        // empty texts mean "."
      {0, 0, " .", "\t", " ", true},   // whitespace is left out
      {0, 0, ".x", ".", ".", true},    // a text that begins with "."
      {1, 0, ".", ".", ".", false},    // a number
      {0, -1, ".", ".", ".", false},
      {0, 0, "N", ".", ".", false},    // a suffix
      {0, 0, ".", " S", ".", false},
      {0, 0, ".", ".", "54021", false},  // a zip code
  };
  for (const Case& c : cases) {
    AddressRecord record{};
    record.firstAddress = c.first;
    record.secondAddress = c.second;
    CopyToField(c.firstSuffix, record.firstSuffix, kSuffixSize);
    CopyToField(c.secondSuffix, record.secondSuffix, kSuffixSize);
    CopyToField(c.zip, record.zipCode, kZipCodeSize);
    EXPECT_EQ(HoldsNoAddressInformation(record), c.none) << c.first << " " << c.firstSuffix << "|" << c.zip;
    char part[kAddressPartSize];
    // The formatter must agree with the predicate: a length of 0, so no bar either, exactly when
    // there is no information.
    EXPECT_EQ(FormatAddressPart(record, part) == 0, c.none);
  }
}

TEST(AddressRecord, RecordsEncodedOneAfterTheOther) {
  AddressRecord records[2] = {BlankAddressRecord(), BlankAddressRecord()};
  // Four different bytes, so a wrong byte order shows, as does a second record that does not start
  // right at byte 20.
  records[1].firstAddress = 0x01020304;
  uint8_t bytes[2 * kAddressRecordSize];
  EncodeAddressRecords(records, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), kAddressRecordSize), kBlankBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + kAddressRecordSize, 4), "\x04\x03\x02\x01");
}

TEST(AddressRecord, FormatsTheTail) {
  struct Case {
    std::string bytes;
    const char* tail;
  };
  const Case cases[] = {
      {kBlankBytes, ""},
      {std::string(20, '\0'), ""},
      {BytesOf({0, 0, 0, 0, ' ', ' ', 0, 0, 0, 0, 0, ' ', 0, 0, ' ', '\t', 0, 0, 0, 0}), ""},
      {BytesOf({120, 0, 0, 0, 'N', 0, 0, 198, 0, 0, 0, 0, 0, 0, '5', '4', '0', '2', '1', 0}),
       " | 120 N 198 . 54021 "},
      {BytesOf({0, 0, 0, 0, '.', 0, 0, 5, 0, 0, 0, '.', 0, 0, '.', 0, 0, 0, 0, 0}),
       " | 0 . 5 . . "},
      {BytesOf({120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), " | 120 . 0 . . "},
      {BytesOf({0, 0, 0, 0, ' ', 'N', 0, 0, 0, 0, 0, ' ', ' ', 0, 0, 0, 0, 0, 0, 0}),
       " | 0 N 0 . . "},
      // Texts that fill their field without a zero byte are taken no further.
      {BytesOf({0xFF, 0xFF, 0xFF, 0xFF, 'A', 'B', 'C', 1, 0, 0, 0, 'D', 'E', 'F', 'G', 'H', 'I',
                'J', 'K', 'L'}),
       " | -1 ABC 1 DEF GHIJKL "},
  };
  for (const Case& c : cases) {
    uint8_t bytes[kAddressRecordSize];
    // The copy has no bound of its own: a case needs exactly 20 bytes, as more would overrun the
    // array and fewer would leave its end unset.
    std::copy(c.bytes.begin(), c.bytes.end(), bytes);
    char out[kAddressPartSize];
    std::size_t length = FormatAddressPart(DecodeAddressRecord(bytes), out);
    EXPECT_EQ(std::string(out, length), c.tail);
  }
}

TEST(AddressFile, FillsGapsWithBlankRecords) {
  street_test::MemoryFile memory;
  AddressFile file;
  file.Attach(memory);
  AddressRecord record{};
  ASSERT_EQ(ParseAddressPart("1 A 2 B 3", record), AddressPartResult::ok);
  // Writing record 3 to an empty file puts records 0 to 2 before it, 4 * 20 = 80 bytes in all.
  ASSERT_TRUE(file.WriteAddressRecord(3, record));
  ASSERT_EQ(memory.bytes().size(), 80u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memory.bytes().substr(20 * i, 20), kBlankBytes);
  EXPECT_EQ(memory.bytes().substr(60), Encoded(record));
}

TEST(AddressFile, ReplacesARecordInPlace) {
  street_test::MemoryFile memory(std::string(100, 'x'));
  AddressFile file;
  file.Attach(memory);
  ASSERT_TRUE(file.WriteAddressRecord(1, BlankAddressRecord()));
  EXPECT_EQ(memory.bytes(), std::string(20, 'x') + kBlankBytes + std::string(60, 'x'));
}

TEST(AddressFile, AFailedWriteClosesTheFile) {
  street_test::MemoryFile memory;
  // Room for two records. Record 0 fits; writing record 2 first fills the gap at bytes 20 to 39
  // and then fails at byte 40, so the gap's blank record stays in the file.
  memory.writeLimit = 40;
  AddressFile file;
  file.Attach(memory);
  EXPECT_TRUE(file.WriteAddressRecord(0, BlankAddressRecord()));
  EXPECT_FALSE(file.WriteAddressRecord(2, BlankAddressRecord()));
  EXPECT_TRUE(memory.closed());
  // Record 0 lies within the limit, so this write fails only because the file was closed.
  EXPECT_FALSE(file.WriteAddressRecord(0, BlankAddressRecord()));
  EXPECT_EQ(memory.bytes().size(), 40u);
}

TEST(AddressFile, ReadsAbsentAndShortRecordsAsBlank) {
  std::string stored = BytesOf({9, 0, 0, 0, 'Q', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                       BytesOf({5, 0, 0, 0, 'Z'});
  street_test::MemoryFile memory(stored);
  AddressFile file;
  file.Attach(memory);
  AddressRecord record{};
  EXPECT_TRUE(file.ReadAddressRecord(0, record));
  EXPECT_EQ(record.firstAddress, 9);
  // False does not mean the record is untouched: the five stored bytes are laid over a blank
  // record, so the number 5 and "Z" come from the file and the "." at bytes 11 and 14 from the
  // blank.
  EXPECT_FALSE(file.ReadAddressRecord(1, record));
  EXPECT_EQ(Encoded(record), BytesOf({5, 0, 0, 0, 'Z', 0, 0, 0, 0, 0, 0, '.', 0, 0, '.', 0, 0, 0, 0, 0}));
  EXPECT_FALSE(file.ReadAddressRecord(2, record));
  EXPECT_EQ(Encoded(record), kBlankBytes);
}

}  // namespace
}  // namespace street
