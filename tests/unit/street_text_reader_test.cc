/*
 * Runs street texts held in memory through the line reader and checks the segment and name tables,
 * the address records and the reported result. Reading attaches a text and an address file to
 * their readers and calls ReadStreetLines, which stops at the first refused line. ObservedReading
 * sends a text through ReadStreetText instead, where an EventLog is told about the lines and the
 * reading goes on past refused ones. Both fill the same static tables, so these must be cleared
 * between two readings whose contents are compared. The last tests use LineReader alone and follow
 * its offsets.
 */
#include "common/street_text_codec.h"
#include "common/file_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/address_record.h"
#include "support/memory_file.h"

namespace mapgen {
namespace {

using street::kStreetLineBufferSize;
using street::ReadStreetLines;
using street::StreetSegment;
using street::StreetTextError;
using street::StreetTextResult;

// Takes the bytes as numbers so that zero bytes are kept; a plain string literal would end at the
// first one.
std::string BytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The 20 bytes of a record without address: a 4-byte number, a 3-byte suffix, again a number and a
// suffix, then 6 bytes of zip code, with "." in the three text fields.
const std::string kBlank = BytesOf({0, 0, 0, 0, '.', 0, 0, 0, 0, 0, 0, '.', 0, 0, '.', 0, 0, 0, 0, 0});

// Reads a street text held in memory, as the reading phase does.
struct Reading {
  // The whole reading happens in the constructor, so a test just inspects the members afterwards.
  // addressLimit is the number of bytes the address file accepts before writes fail; -1 sets no
  // limit.
  explicit Reading(std::string text, bool addressFailureIsFatal = false, int64_t addressLimit = -1)
      : source(std::move(text)) {
    addressMemory.writeLimit = addressLimit;
    // From here on the reader and the address file work on members of this object, so a Reading
    // must stay where it was built.
    reader.Attach(source);
    addresses.Attach(addressMemory);
    result = ReadStreetLines(reader, segments, names, addresses, current, addressFailureIsFatal, line);
  }
  // Stops at the first zero byte, so it says nothing about what lies behind the name in its
  // 30-byte entry.
  std::string Name(int i) const { return names.entries[i]; }

  street_test::MemoryFile source;
  street_test::MemoryFile addressMemory;
  uint8_t readerBuffer[street::kTransferBufferSize];
  street::LineReader reader{readerBuffer};
  street::AddressFile addresses;
  street::AddressRecord current{};
  char line[kStreetLineBufferSize];
  StreetTextResult result;
  // Tables as large as the program's, zero at the start.
  static inline street::SegmentTable segments;
  static inline street::NameTable names;
};

class StreetTextReader : public ::testing::Test {
 protected:
  // The framework calls this once before each test. Tests that read several texts call it again
  // themselves, because adding a segment keeps some old class bits and bytes behind a name could
  // remain. The reading itself sets the last indices to -1.
  void SetUp() override {
    Reading::segments = {};
    Reading::names = {};
  }
};

TEST_F(StreetTextReader, TheOverviewExample) {
  Reading r("  120   340   180   340    12b MAIN ST | 100 N 198 N 54021 \r\n");
  ASSERT_EQ(r.result.error, StreetTextError::none);
  EXPECT_EQ(r.segments.lastSegment, 0);
  EXPECT_EQ(r.names.lastName, 0);
  const StreetSegment& s = r.segments.records[0];
  EXPECT_EQ(s.coord1, 120);
  EXPECT_EQ(s.coord2, 340);
  EXPECT_EQ(s.coord3, 180);
  EXPECT_EQ(s.coord4, 340);
  EXPECT_EQ(s.nameIndex, 0);
  EXPECT_EQ(s.classBits, 0x020C);
  // All 30 bytes are compared, to see that the blank before the bar is dropped and the rest of the
  // entry is zero.
  EXPECT_EQ(std::string(r.names.entries[0], 30), "MAIN ST" + std::string(23, '\0'));
  // One record of 20 bytes, with the numbers stored low byte first.
  EXPECT_EQ(r.addressMemory.bytes(),
            BytesOf({100, 0, 0, 0, 'N', 0, 0, 198, 0, 0, 0, 'N', 0, 0, '5', '4', '0', '2', '1', 0}));
}

TEST_F(StreetTextReader, ClassWords) {
  struct Case {
    const char* word;
    uint16_t classBits;
  };
  // Each word follows a line of class 5a, whose number stays when a word has none.
  const Case cases[] = {
      {"12b", 0x020C}, {"12bb", 0x000C}, {"12Bb", 0x020C}, {"7z", 0x0007}, {"300c", 0x032C},
      {"127j", 0x0A7F}, {"127J", 0x0A7F}, {"200", 0x0048}, {"-1", 0x007F}, {"x", 0x0005},
      {"jJ", 0x0A05}, {"aab", 0x0205}, {"AAb", 0x0205}, {"aA", 0x0105},
  };
  for (const Case& c : cases) {
    SetUp();
    // The word x shows both halves of the carrying rule: the number 5 of the first line stays, its
    // letter a does not, and the result is 0x0005.
    Reading r(std::string("0 0 0 0 5a A\n0 0 0 0 ") + c.word + " B\n");
    ASSERT_EQ(r.result.error, StreetTextError::none) << c.word;
    EXPECT_EQ(r.segments.records[1].classBits, c.classBits) << c.word;
  }
}

TEST_F(StreetTextReader, AFirstClassWordWithoutNumberGivesClassZero) {
  Reading r("1 2 3 4 b NAME\n");
  ASSERT_EQ(r.result.error, StreetTextError::none);
  // With no earlier number to carry on, the class is 0 and only the letter b remains.
  EXPECT_EQ(r.segments.records[0].classBits, 0x0200);
}

TEST_F(StreetTextReader, NamesDittoMarksAndBars) {
  Reading r(
      "1 1 1 1 1 OAK  AVE  \n"        // inner and trailing blanks stay
      "2 2 2 2 1 \"\n"                 // ditto: same entry
      "3 3 3 3 1   x\"y | 5\n"         // a quote anywhere is a ditto mark
      "4 4 4 4 1 OAK  AVE  \n"        // an equal name gets its own entry
      "5 5 5 5 1 MAIN ST|1\n"          // no blank before the bar: last character lost
      "6 6 6 6 1 A|B|C 1 2\n"          // two bars: no address part, bars in the name
      "7 7 7 7 1\n");                  // five words: the empty name
  ASSERT_EQ(r.result.error, StreetTextError::none);
  EXPECT_EQ(r.segments.lastSegment, 6);
  EXPECT_EQ(r.names.lastName, 4);
  const int expectedIndex[] = {0, 0, 0, 1, 2, 3, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.segments.records[i].nameIndex, expectedIndex[i]) << i;
  EXPECT_EQ(r.Name(0), "OAK  AVE  ");
  EXPECT_EQ(r.Name(1), "OAK  AVE  ");
  EXPECT_EQ(r.Name(2), "MAIN S");
  EXPECT_EQ(r.Name(3), "A|B|C 1 2");
  EXPECT_EQ(r.Name(4), "");
  ASSERT_EQ(r.addressMemory.bytes().size(), 140u);
  EXPECT_EQ(r.addressMemory.bytes().substr(40, 20), BytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.addressMemory.bytes().substr(100, 20), kBlank);
}

TEST_F(StreetTextReader, LfAndCrLfGiveTheSameTables) {
  const std::string lf = "1 2 3 4 5a ONE | 1 N 2 S 12345\n6 7 8 9 10 TWO\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Reading a(lf);
  // Copies are taken before SetUp clears the shared tables and the second reading fills them.
  street::SegmentTable first = Reading::segments;
  street::NameTable firstNames = Reading::names;
  std::string firstAddresses = a.addressMemory.bytes();
  SetUp();
  Reading b(crlf);
  ASSERT_EQ(b.result.error, StreetTextError::none);
  // The complete tables are compared, unused entries included, so a CR left behind a name's zero
  // byte would be noticed.
  EXPECT_EQ(0, std::memcmp(&first, &Reading::segments, sizeof first));
  EXPECT_EQ(0, std::memcmp(&firstNames, &Reading::names, sizeof firstNames));
  EXPECT_EQ(firstAddresses, b.addressMemory.bytes());
}

TEST_F(StreetTextReader, CrLfSplitAcrossRefill) {
  // The CR is the last byte of the first 32766-byte chunk, the LF the first of the next.
  std::string text = "1 2 3 4 5 FIRST\r\n";
  while (text.size() + 150 < 32765) text += "1 2 3 4 5 \"\r\n";
  // The loop stops with about 140 to 150 bytes left before index 32765. Blanks between the class
  // and the name fill the gap, which keeps the line below the longest length allowed while its CR
  // falls exactly on that index.
  std::size_t padding = 32765 - text.size() - std::string("1 2 3 4 5 SPLIT").size();
  text += "1 2 3 4 5" + std::string(padding + 1, ' ') + "SPLIT\r\n9 9 9 9 9 AFTER\r\n";
  ASSERT_EQ(text[32765], '\r');
  ASSERT_EQ(text[32766], '\n');
  Reading r(text);
  ASSERT_EQ(r.result.error, StreetTextError::none);
  ASSERT_EQ(r.names.lastName, 2);
  EXPECT_EQ(r.Name(1), "SPLIT");
  EXPECT_EQ(r.Name(2), "AFTER");
  // Every LF must have given one segment; a line lost or read twice at the refill would change the
  // count.
  EXPECT_EQ(r.segments.lastSegment + 1, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(StreetTextReader, TheEndOfTheText) {
  struct Case {
    const char* text;
    int segments;
  };
  const Case cases[] = {
      {"", 0},
      {"1 2 3 4 5 A\n1 2 3 4 5 NO LINE END", 1},   // a last line without LF is lost
      {"1 2 3 4 5 A\n\x1a", 1},                     // an end-of-file mark is not a line
  };
  for (const Case& c : cases) {
    SetUp();
    Reading r(c.text);
    ASSERT_EQ(r.result.error, StreetTextError::none) << c.text;
    // The expected count less one is the last index, so an empty text gives -1. Each line taken
    // here brings its own name, and therefore both tables end at the same index.
    EXPECT_EQ(r.segments.lastSegment, c.segments - 1) << c.text;
    EXPECT_EQ(r.names.lastName, c.segments - 1) << c.text;
    EXPECT_EQ(r.addressMemory.bytes().size(), 20u * c.segments) << c.text;
  }
  SetUp();
  // Adding the zero as a char keeps it in the string; inside a literal it would cut off the text
  // behind it.
  Reading zero(std::string("1 2 3 4 5 A\n") + '\0' + "1 2 3 4 5 B\n");
  EXPECT_EQ(zero.result.error, StreetTextError::none);
  EXPECT_EQ(zero.segments.lastSegment, 0) << "a line starting with a zero byte ends the text";
}

TEST_F(StreetTextReader, RefusedLines) {
  const std::string good = "1 2 3 4 5 GOOD\n";
  struct Case {
    std::string line;
    StreetTextError error;
  };
  // The lengths sit just past each limit. Ten characters and 193 N's make 203, still a line, so
  // the name is at fault; one more N, or a CR, makes it too long. A class word may have 119
  // characters, a name 29 and an address word 99.
  const Case cases[] = {
      {"\r\n", StreetTextError::badLine},
      {"   \n", StreetTextError::badLine},
      {"+5 1 2 3 4 A\n", StreetTextError::badLine},
      {"1 2 3 MAIN ST\n", StreetTextError::badLine},
      {"1 2 3 4 5 " + std::string(193, 'N') + "\n", StreetTextError::nameTooLong},
      {"1 2 3 4 5 " + std::string(194, 'N') + "\n", StreetTextError::lineTooLong},
      {"1 2 3 4 5 " + std::string(193, 'N') + "\r\n", StreetTextError::lineTooLong},
      {"1 2 3 4 5" + std::string(119, '0') + " A\n", StreetTextError::classWordTooLong},
      {"1 2 3 4 " + std::string(120, 'a') + " A\n", StreetTextError::classWordTooLong},
      {"1 2 3 4 5 " + std::string(30, 'N') + "\n", StreetTextError::nameTooLong},
      {"1 2 3 4 5 A | 1 " + std::string(100, 'x') + "\n", StreetTextError::addressWordTooLong},
  };
  for (const Case& c : cases) {
    SetUp();
    // The two good lines in front make the refused line number 3, counted from 1.
    Reading r(good + good + c.line + good);
    EXPECT_EQ(r.result.error, c.error) << c.line;
    EXPECT_EQ(r.result.lineNumber, 3) << c.line;
  }
}

TEST_F(StreetTextReader, TheLimitsJustHold) {
  // A class word of 119 characters, a name of 29, a word of 99 behind the
  // bar, and a line of 203 characters before its LF, the CR included.
  const std::string longest = "1 2 3 4 5" + std::string(188, ' ') + "M | 1\r";
  ASSERT_EQ(longest.size(), 203u);
  // The class word, the name and the address word are each one character shorter than those
  // refused in RefusedLines.
  Reading r("1 2 3 4 " + std::string(119, '7') + " " + std::string(29, 'N') + "\n" +
            "1 2 3 4 5 N | 1 " + std::string(99, 'x') + "\n" + longest + "\n");
  ASSERT_EQ(r.result.error, StreetTextError::none);
  EXPECT_EQ(r.Name(0), std::string(29, 'N'));
  EXPECT_EQ(r.segments.lastSegment, 2);
}

TEST_F(StreetTextReader, ADittoMarkOnTheFirstLineIsRefused) {
  Reading r("1 2 3 4 5 \"\n1 2 3 4 5 A\n");
  EXPECT_EQ(r.result.error, StreetTextError::dittoWithoutName);
  EXPECT_EQ(r.result.lineNumber, 1);
  // The refused line stays in the caller's buffer with its LF, ready for a message.
  EXPECT_STREQ(r.line, "1 2 3 4 5 \"\n");
}

TEST_F(StreetTextReader, TheRefusedLineIsKeptWhole) {
  Reading r("1 2 3 4 5 " + std::string(40, 'N') + " | 1 N 2 S 3\n");
  EXPECT_EQ(r.result.error, StreetTextError::nameTooLong);
  // The line must come back with its bar and address words; a zero byte left in it by the parsing
  // would cut this string short.
  EXPECT_EQ(std::string(r.line), "1 2 3 4 5 " + std::string(40, 'N') + " | 1 N 2 S 3\n");
}

TEST_F(StreetTextReader, StopsAtFourThousandAndOneSegments) {
  std::string text;
  for (int i = 0; i < 4003; ++i) text += "1 2 3 4 5 \"\n";
  // Character 10 is the ditto mark of the first line. Making it a name gives the 4002 ditto lines
  // after it something to refer to, so the segment table fills while one name is used.
  text[10] = 'A';
  Reading r(text);
  ASSERT_EQ(r.result.error, StreetTextError::none);
  EXPECT_TRUE(r.result.limitReached);
  EXPECT_EQ(r.segments.lastSegment, 4000);
  EXPECT_EQ(r.names.lastName, 0);
  EXPECT_EQ(r.addressMemory.bytes().size(), 4001u * 20);

  SetUp();
  // Each line has 12 characters, so this is exactly 4001 lines. The limit is reported when the
  // last place is filled, even if no line follows.
  Reading exact(text.substr(0, 12 * 4001));
  EXPECT_TRUE(exact.result.limitReached);
  EXPECT_EQ(exact.segments.lastSegment, 4000);

  SetUp();
  Reading under(text.substr(0, 12 * 4000));
  EXPECT_FALSE(under.result.limitReached);
  EXPECT_EQ(under.segments.lastSegment, 3999);
}

TEST_F(StreetTextReader, StopsAfterTheLineThatFillsNameFifteenHundredAndOne) {
  std::string text;
  for (int i = 0; i < 1501; ++i) text += "1 2 3 4 5 N" + std::to_string(i) + "\n";
  text += "1 2 3 4 5 \"\n1 2 3 4 5 LATER\n";
  Reading r(text);
  ASSERT_EQ(r.result.error, StreetTextError::none);
  // limitReached speaks of the segment table alone; a full name table ends the reading without
  // setting it.
  EXPECT_FALSE(r.result.limitReached);
  EXPECT_EQ(r.names.lastName, 1500);
  EXPECT_EQ(r.segments.lastSegment, 1500) << "the ditto line after the last name is not taken";
  EXPECT_EQ(r.Name(1500), "N1500");
}

// Whether a line after the 1501st name is left out: any line that the
// reading would have taken or refused is; the end of the file, bytes
// after the last LF and a line that begins with a zero byte are not.
TEST_F(StreetTextReader, TellsWhetherALineAfterTheLastNameIsLeftOut) {
  std::string names;
  for (int i = 0; i < 1501; ++i) names += "1 2 3 4 5 N" + std::to_string(i) + "\n";
  // The 300 x's without a LF count as left out because they pass the longest line length before
  // the end of the text is met. The short piece without a LF does not. The last text is given with
  // its length, as it begins with a zero byte.
  const struct {
    std::string after;
    bool leftOut;
  } cases[] = {
      {"", false},
      {"1 2 3 4 5 \"\n", true},
      {"1 2 3 4 5 LATER\n", true},
      {"not a segment\n", true},
      {"\n", true},
      {std::string(300, 'x') + "\n", true},
      {std::string(300, 'x'), true},
      {"1 2 3 4 5 NO LINE FEED", false},
      {std::string("\0 2 3 4 5 A\n", 13), false},
  };
  for (const auto& c : cases) {
    SetUp();
    Reading r(names + c.after);
    EXPECT_EQ(r.result.error, StreetTextError::none) << c.after;
    EXPECT_EQ(r.result.namesLeftOut, c.leftOut) << c.after;
    EXPECT_FALSE(r.result.limitReached);
    EXPECT_EQ(r.names.lastName, 1500);
    EXPECT_EQ(r.segments.lastSegment, 1500);
  }

  // The line that fills both tables: only the segment limit counts.
  SetUp();
  std::string both;
  for (int i = 0; i < 2500; ++i) both += "1 2 3 4 5 \"\n";
  both = "1 2 3 4 5 FIRST\n" + both + names.substr(names.find('\n') + 1) + "1 2 3 4 5 LATER\n";
  Reading r(both);
  EXPECT_TRUE(r.result.limitReached);
  EXPECT_FALSE(r.result.namesLeftOut);
  EXPECT_EQ(r.segments.lastSegment, 4000);
  EXPECT_EQ(r.names.lastName, 1500);
}

TEST_F(StreetTextReader, AnAddressFileFailure) {
  const std::string text = "1 2 3 4 5 A\n1 2 3 4 5 B\n1 2 3 4 5 C\n";
  Reading fatal(text, true, 40);
  EXPECT_EQ(fatal.result.error, StreetTextError::addressWriteFailed);
  EXPECT_EQ(fatal.result.lineNumber, 3);

  SetUp();
  // When it is not fatal, the reading goes on: all three segments are in the table, although the
  // address file keeps two records.
  Reading quiet(text, false, 40);
  EXPECT_EQ(quiet.result.error, StreetTextError::none);
  EXPECT_EQ(quiet.segments.lastSegment, 2);
  EXPECT_EQ(quiet.addressMemory.bytes().size(), 40u);
}

TEST_F(StreetTextReader, AReadErrorIsNotTheEnd) {
  street_test::MemoryFile source(std::string(40000, 'x'));
  source.readLimit = 10;
  Reading r("");
  // The constructor has already read the empty text to its end; attaching the failing source
  // starts the reader afresh. The failure must not pass for the end of the text, which would
  // report no error.
  r.reader.Attach(source);
  StreetTextResult result =
      ReadStreetLines(r.reader, r.segments, r.names, r.addresses, r.current, false, r.line);
  EXPECT_EQ(result.error, StreetTextError::readError);
}

// What a reading that goes on past refused lines is told, one event a line.
class EventLog : public street::StreetLineObserver {
 public:
  // The index is the segment's place in the table, or -1 for a ditto line that has no name to
  // refer to and adds no segment. Returning true here and in Refused lets the reading go on.
  bool Taken(const street::StreetLine&, const char*, int lineNumber, int index, int) override {
    events.push_back("taken " + std::to_string(lineNumber) + " as " + std::to_string(index));
    return true;
  }
  bool Refused(StreetTextError error, const street::StreetLine&, const char*, int lineNumber) override {
    events.push_back("refused " + std::to_string(lineNumber) + " (" + std::to_string(static_cast<int>(error)) + ")");
    return true;
  }
  void Ended(bool zeroByte, int lineNumber) override {
    events.push_back(std::string(zeroByte ? "zero byte at " : "end at ") + std::to_string(lineNumber));
  }
  // Comes in place of Ended when a table limit ends the reading, so a log closes with one or the
  // other.
  void LimitReached(bool segments, int lineNumber) override {
    events.push_back(std::string(segments ? "segment limit at " : "name limit at ") + std::to_string(lineNumber));
  }
  std::vector<std::string> events;
};

// A text read through the one loop by an EventLog, in chunks of
// `chunkSize` bytes.
struct ObservedReading {
  // Fills Reading's static tables, so what SetUp clears counts here too. No address file takes
  // part; the lines are reported to the log instead.
  ObservedReading(std::string text, std::size_t chunkSize) : source(std::move(text)), chunk(chunkSize) {
    reader.Attach(source);
    result = street::ReadStreetText(reader, Reading::segments, Reading::names, log, line);
  }
  street_test::MemoryFile source;
  // Must stay declared before the reader, which is initialised from this vector.
  std::vector<uint8_t> chunk;
  street::LineReader reader{chunk};
  EventLog log;
  char line[kStreetLineBufferSize];
  StreetTextResult result;
};

TEST_F(StreetTextReader, AnObserverReadsOnPastRefusedLines) {
  const std::string text = "1 2 3 4 5 A\n"                          // 1: taken
                           "x\n"                                     // 2: no four integers
                           "1 2 3 4 5 " + std::string(30, 'N') + "\n"  // 3: name too long
                           "5 6 7 8 9 \"\n"                          // 4: a ditto of A
                           + std::string(300, '7') + "\n"            // 5: too long, passed over whole
                           "9 9 9 9 1 B\n"                           // 6: taken
                           + std::string(1, '\0') + "rest\n1 2 3 4 5 C\n";  // 7: ends the reading
  // With 64-byte chunks the line of 300 sevens spans several refills and must still count as one
  // line, or the numbers after it would be wrong.
  ObservedReading r(text, 64);  // lines across many refills
  EXPECT_EQ(r.result.error, StreetTextError::none);
  const int badLine = static_cast<int>(StreetTextError::badLine);
  const int nameTooLong = static_cast<int>(StreetTextError::nameTooLong);
  const int lineTooLong = static_cast<int>(StreetTextError::lineTooLong);
  EXPECT_EQ(r.log.events, (std::vector<std::string>{"taken 1 as 0", "refused 2 (" + std::to_string(badLine) + ")",
                                                  "refused 3 (" + std::to_string(nameTooLong) + ")", "taken 4 as 1",
                                                  "refused 5 (" + std::to_string(lineTooLong) + ")", "taken 6 as 2",
                                                  "zero byte at 7"}));
  EXPECT_EQ(Reading::segments.lastSegment, 2);
  EXPECT_EQ(Reading::names.lastName, 1);
  EXPECT_EQ(Reading::segments.records[1].nameIndex, 0);
  // The zero-byte line was read whole: the reader stands after its LF.
  EXPECT_EQ(r.reader.Offset() - r.reader.LineStart(), 6);
}

TEST_F(StreetTextReader, RefusedLinesCountTowardsTheLimits) {
  // 1500 names refused (too long), then one taken: the 1501st name slot.
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "1 2 3 4 5 " + std::string(30, 'N') + "\n";
  text += "1 2 3 4 5 LAST\n1 2 3 4 5 AFTER\n";
  ObservedReading r(text, street::kTransferBufferSize);
  ASSERT_EQ(r.log.events.size(), 1502u);
  // Refused names use up name slots but no table entries, so the 1501st name is stored as entry 0
  // and the limit is then met with one name in the table.
  EXPECT_EQ(r.log.events[1500], "taken 1501 as 0");
  EXPECT_EQ(r.log.events[1501], "name limit at 1502");
  EXPECT_EQ(Reading::names.lastName, 0);
}

TEST_F(StreetTextReader, ADittoAfterOnlyRefusedNamesIsLeftOut) {
  ObservedReading r("1 2 3 4 5 " + std::string(30, 'N') + "\n1 2 3 4 5 \"\n", 256);
  ASSERT_EQ(r.log.events.size(), 3u);
  // ReadStreetLines refuses a ditto mark without a name, but here the line is reported as taken
  // with index -1 and the segment table stays empty.
  EXPECT_EQ(r.log.events[1], "taken 2 as -1");
  EXPECT_EQ(r.log.events[2], "end at 3");
  EXPECT_EQ(Reading::segments.lastSegment, -1);
}

TEST(LineReaderPlace, OffsetsAndTheBytesAfterTheLastLineEnd) {
  street_test::MemoryFile source("ab\n" + std::string(50, 'x') + "\nlast");
  uint8_t buffer[8];
  street::LineReader reader(buffer);
  reader.Attach(source);
  char line[16];
  EXPECT_EQ(reader.ReadLine(line, sizeof line), street::LineStatus::line);
  EXPECT_EQ(reader.LineStart(), 0);
  EXPECT_EQ(reader.Offset(), 3);
  // The line buffer takes 15 characters and a zero byte. LongLine::stop leaves the reader inside
  // the line, at 3 + 15, and SkipLine then moves it past the LF.
  EXPECT_EQ(reader.ReadLine(line, sizeof line, street::LongLine::stop), street::LineStatus::tooLong);
  EXPECT_EQ(reader.Offset(), 3 + 15);
  reader.SkipLine();
  EXPECT_EQ(reader.Offset(), 3 + 51);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), street::LineStatus::end);
  EXPECT_EQ(reader.LineStart(), 54);  // "last" has no LF: no line, but it is there
  EXPECT_EQ(reader.Offset(), 58);
}

// A text in memory is read in place, with the same lines, statuses and
// offsets as through a chunk; attaching a source afterwards starts afresh.
TEST(LineReaderPlace, ATextInMemoryIsReadInPlace) {
  const std::string text = "ab\r\n" + std::string(50, 'x') + "\nlast";
  // No chunk is needed, because the lines come straight from the attached bytes; the text must
  // therefore outlive the reading.
  street::LineReader reader({});
  reader.AttachMemory(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  char line[16];
  EXPECT_EQ(reader.ReadLine(line, sizeof line), street::LineStatus::line);
  // The line is handed over with its CR and LF; dropping them is left to the parsing.
  EXPECT_STREQ(line, "ab\r\n");
  EXPECT_EQ(reader.Offset(), 4);
  EXPECT_EQ(reader.ReadLine(line, sizeof line, street::LongLine::stop), street::LineStatus::tooLong);
  EXPECT_EQ(std::string(line), std::string(15, 'x'));
  EXPECT_EQ(reader.Offset(), 4 + 15);
  reader.SkipLine();
  EXPECT_EQ(reader.Offset(), 4 + 51);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), street::LineStatus::end);
  // At the end the buffer holds an empty string, not the bytes "last", although Offset passes over
  // them.
  EXPECT_STREQ(line, "");
  EXPECT_EQ(reader.LineStart(), 55);
  EXPECT_EQ(reader.Offset(), 59);
  // Asking again after the end gives the end again.
  EXPECT_EQ(reader.ReadLine(line, sizeof line), street::LineStatus::end);

  street_test::MemoryFile source("cd\n");
  uint8_t buffer[8];
  street::LineReader chunked(buffer);
  chunked.AttachMemory(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  // The text in memory has not been read yet. The next line must be "cd", with nothing left over
  // from the memory text.
  chunked.Attach(source);
  EXPECT_EQ(chunked.ReadLine(line, sizeof line), street::LineStatus::line);
  EXPECT_STREQ(line, "cd\n");
  EXPECT_EQ(chunked.ReadLine(line, sizeof line), street::LineStatus::end);
}

}  // namespace
}  // namespace mapgen
