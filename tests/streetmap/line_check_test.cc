// One line, or a few, at a time: what the line check reports, at which
// column. The whole-map faults are left out here (they have their own
// tests), so each case shows only what its line brings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/check/street_map.h"
#include "streetmap/check/street_text_check.h"

namespace {

using streetmap::DiagnosticList;

// Turns each finding into its printed line, in the order of the report. Comparing the whole vector
// then checks position, severity, wording and order at once, and an extra or missing finding fails
// a case as surely as a wrong one.
std::vector<std::string> Formatted(const DiagnosticList& report) {
  std::vector<std::string> lines;
  for (const auto& item : report.Items()) lines.push_back(streetmap::FormatDiagnostic(item));
  return lines;
}

// Runs the street text check on a text in memory; "s.txt" is just the name put in front of the
// findings. The map, the columns and the report are new for each call, so a class number or street
// name that a line could inherit can't come from an earlier case. What the check stores in map and
// columns is dropped: these tests look at the findings alone.
std::vector<std::string> CheckLines(const std::string& text,
                                    streetmap::LimitCut cut = streetmap::LimitCut::refuse) {
  DiagnosticList report;
  streetmap::StreetMap map = streetmap::EmptyStreetMap();
  std::vector<streetmap::SegmentColumns> columns;
  streetmap::CheckStreetText(text, "s.txt", map, columns, report, cut);
  return Formatted(report);
}

// One row of a table, used for street texts and for map information files alike.
struct LineCase {
  const char* what;
  // A std::string and not a char pointer, since some rows hold zero bytes; those rows pass their
  // length, as a plain literal would be cut at the first zero.
  std::string text;
  // Empty when the text must pass without any finding.
  std::vector<std::string> expected;
};

std::string Long(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// Columns count from 1. A finding about something absent points just past the end of the line: "1
// 2 3" is five characters long, so its missing fourth integer is reported at column 6. A finding
// about a length limit points at the start of a word or name that is too long, but for a line at
// the first character over the limit, 204.
TEST(LineCheck, TableOfCases) {
  // Rows on a limit come in pairs, one at the last accepted length and one just past it. Numbers
  // that don't fit wrap, and the message gives the result: 40000 - 65536 = -25536 for a
  // coordinate, 300 - 256 = 44 for a class, and 99999999999 - 23 * 2^32 = 1215752191 for an
  // address number. Of the five dots after a bar only the first and third are reported, because
  // those two words are the address numbers.
  const LineCase cases[] = {
      {"a right line", "0 0 1 1 3a MAIN ST | 100 N 198 S 54021\n", {}},
      {"a plus sign is no number", "+5 0 1 1 1 A\n", {"s.txt:1:1: error: line does not begin with four integers"}},
      {"three numbers", "1 2 3\n", {"s.txt:1:6: error: line does not begin with four integers"}},
      {"an empty line", "0 0 1 1 1 A\n\r\n", {"s.txt:2:1: error: empty line: a line begins with four integers"}},
      {"a class word of 120", "0 0 1 1 " + Long('c', 120) + " A\n",
       {"s.txt:1:9: error: class word longer than 119 characters"}},
      {"a class word of 119", "0 0 1 1 " + Long('c', 119) + " A\n",
       // A long value is shown by its first 80 bytes and its length.
       {"s.txt:1:9: warning: class word \"" + Long('c', 80) +
            "... (119 bytes)\" has no number: it takes class number 0",
        "s.txt:1:9: warning: class letter 'c' occurs 119 times in \"" + Long('c', 80) +
            "... (119 bytes)\" and does not count"}},
      {"an address word of 100", "0 0 1 1 1 A | " + Long('7', 100) + "\n",
       {"s.txt:1:15: error: address word longer than 99 characters"}},
      {"a name of 30", "0 0 1 1 1 " + Long('N', 30) + "\n", {"s.txt:1:11: error: street name longer than 29 characters"}},
      {"a name of 29", "0 0 1 1 1 " + Long('N', 29) + "\n", {}},
      {"a ditto mark on the first line", "0 0 1 1 1 \"\n",
       {"s.txt:1:11: error: ditto mark without an earlier street name"}},
      {"203 characters and the LF", "0" + Long(' ', 193) + "0 1 1 1 A\n", {}},
      {"204 characters and the LF", "0" + Long(' ', 194) + "0 1 1 1 A\n",
       {"s.txt:1:204: error: line longer than 203 characters"}},
      {"a coordinate of 40000", "0 40000 1 1 1 A\n",
       {"s.txt:1:3: warning: coordinate 40000 is outside -32768..32767 and becomes -25536"}},
      {"a coordinate of -32769", "-32769 0 1 1 1 A\n",
       {"s.txt:1:1: warning: coordinate -32769 is outside -32768..32767 and becomes 32767"}},
      {"a class of -1", "0 0 1 1 -1 A\n", {"s.txt:1:9: warning: class number -1 is below 0 and becomes 127"}},
      {"a class of 300c", "0 0 1 1 300c A\n", {"s.txt:1:9: warning: class number 300 is over 127 and becomes 44"}},
      {"a second letter", "0 0 1 1 12bc A\n",
       {"s.txt:1:9: warning: in class word \"12bc\" only 'b' counts: \"c\" is ignored"}},
      {"each case once", "0 0 1 1 12Bb A\n",
       {"s.txt:1:9: warning: in class word \"12Bb\" only 'b' counts: \"B\" is ignored"}},
      {"no letter a to j", "0 0 1 1 7z A\n",
       {"s.txt:1:9: warning: class word \"7z\" holds no class letter a to j that counts: \"z\" is ignored"}},
      {"the class of the line before", "0 0 1 1 9 A\n0 0 1 1 b B\n",
       {"s.txt:2:9: warning: class word \"b\" has no number: it takes class number 9 from line 1"}},
      {"no class word", "0 0 1 1\n", {"s.txt:1:8: warning: the line has no class word: it takes class number 0"}},
      {"a ditto mark alone, with blanks after it", "0 0 1 1 1 A\n0 0 1 1 1 \"  \n", {}},
      {"a quote inside a name", "0 0 1 1 1 A\n0 0 1 1 1 B\"\n",
       {"s.txt:2:12: warning: street name \"B\"\" holds a double quote and is read as a ditto mark: the segment takes "
        "the name of the line before"}},
      {"text after the zip code", "0 0 1 1 1 A | 1 N 2 S 54021 MORE\n",
       {"s.txt:1:29: warning: text after the zip code is ignored: \"MORE\""}},
      {"an address number past 32 bits", "0 0 1 1 1 A | 99999999999 N\n",
       {"s.txt:1:15: warning: address number 99999999999 is outside the 32-bit range and becomes 1215752191"}},
      {"a dot as an address number", "0 0 1 1 1 A | . . . . .\n",
       {"s.txt:1:15: warning: address number \".\" is not a number and becomes 0",
        "s.txt:1:19: warning: address number \".\" is not a number and becomes 0"}},
      {"a bar without a blank before it", "0 0 1 1 1 AB| 1\n",
       {"s.txt:1:12: warning: the character 'B' before the bar is dropped: a blank belongs between the name and "
        "the bar"}},
      {"two bars", "0 0 1 1 1 A | B | C\n",
       {"s.txt:1:13: warning: the line holds 2 bars: it has no address part, and the bars belong to the street "
        "name"}},
      {"a zero byte inside a line", std::string("0 0 1 1 1 A\0B\n", 14),
       {"s.txt:1:12: warning: the line holds a zero byte: the rest of the line is ignored"}},
      {"a line that begins with a zero byte", std::string("0 0 1 1 1 A\n\0 x\n0 0 1 1 1 B\n", 28),
       {"s.txt:2:1: warning: a line that begins with a zero byte ends the reading: 2 lines are not converted from "
        "this one on"}},
      {"a carriage return inside a name", "0 0 1 1 1 N\rX\n",
       {"s.txt:1:12: warning: the street name ends at a carriage return: \"X\" is dropped"}},
      {"a coordinate that is not a word", "0 0 1 1x 1 A\n",
       {"s.txt:1:8: warning: coordinate 4 is followed by 'x': the class word and the name are counted by words "
        "from the line's start"}},
      {"a last line without its line end", "0 0 1 1 1 A\n0 0 1 1 1 B",
       {"s.txt:2:1: warning: the last line has no line end and is not converted"}},
      {"an end-of-file mark after the last line", "0 0 1 1 1 A\n\x1a", {}},
      {"errors on two lines, the check reads on", "x\n0 0 1 1 1 A\ny\n",
       {"s.txt:1:1: error: line does not begin with four integers",
        "s.txt:3:1: error: line does not begin with four integers"}},
  };
  // The row's description is printed on a mismatch, and EXPECT rather than ASSERT lets the
  // remaining rows run.
  for (const LineCase& c : cases) EXPECT_EQ(CheckLines(c.text), c.expected) << c.what;
}

// Lines past a limit refuse the text, unless the cut is taken on purpose
// (build --truncate): then they are left out with a warning, as mapgen
// leaves them out.
TEST(LineCheck, LinesPastTheSegmentLimit) {
  std::string text = "0 0 1 1 1 A\n";
  // Ditto marks keep the map at a single name, so the name limit of 1501 can't end the reading
  // before the 4001 segments are reached.
  for (int i = 1; i < 4001; ++i) text += "0 0 1 1 1 \"\n";
  // Three lines past the limit: a good one, a malformed one and one without a line end. All three
  // are counted as lost, and the malformed one brings no error of its own because the reading has
  // already stopped.
  text += "0 0 1 1 1 \"\nbad line\nlast line";
  EXPECT_EQ(CheckLines(text),
            std::vector<std::string>{"s.txt:4002:1: error: the reading ends at the 4001-segment limit: 3 lines would "
                                     "not be converted from this one on: split the map, or build it with --truncate "
                                     "to leave them out"});
  // The same place and the same count, but as a warning, since the caller has accepted the loss.
  EXPECT_EQ(CheckLines(text, streetmap::LimitCut::take),
            std::vector<std::string>{"s.txt:4002:1: warning: the reading ends at the 4001-segment limit: 3 lines are "
                                     "not converted from this one on"});
  // One line past it.
  text.resize(text.find("bad line"));
  // With one line left over the message must use the singular, "1 line would".
  EXPECT_EQ(CheckLines(text),
            std::vector<std::string>{"s.txt:4002:1: error: the reading ends at the 4001-segment limit: 1 line would "
                                     "not be converted from this one on: split the map, or build it with --truncate "
                                     "to leave them out"});
  // A file of 4001 segments loses nothing.
  text.resize(text.size() - std::string("0 0 1 1 1 \"\n").size());
  // Exactly 4001 lines remain, which shows that the limit is reported only when something follows
  // it.
  EXPECT_EQ(CheckLines(text), std::vector<std::string>{});
}

// The name limit ends the reading as soon as the 1501st name is stored, even if the lines after it
// need no new name.
TEST(LineCheck, LinesPastTheNameLimit) {
  std::string text;
  for (int i = 0; i < 1501; ++i) text += "0 0 1 1 1 N" + std::to_string(i) + "\n";
  for (int i = 0; i < 2504; ++i) text += "0 0 1 1 1 \"\n";
  EXPECT_EQ(CheckLines(text),
            std::vector<std::string>{"s.txt:1502:1: error: the reading ends at the 1501-name limit: 2504 lines would "
                                     "not be converted from this one on: split the map, or build it with --truncate "
                                     "to leave them out"});
  EXPECT_EQ(CheckLines(text, streetmap::LimitCut::take),
            std::vector<std::string>{"s.txt:1502:1: warning: the reading ends at the 1501-name limit: 2504 lines are "
                                     "not converted from this one on"});
  // A file that ends with its 1501st name loses nothing.
  text.resize(text.find("0 0 1 1 1 \""));
  // The cut falls at the first ditto line, leaving the 1501 named lines: a full name table alone
  // is no finding.
  EXPECT_EQ(CheckLines(text), std::vector<std::string>{});
}

// The counterpart of CheckLines for a map information file, which needs no map and no limit
// choice; findings carry the name "m.txt".
std::vector<std::string> CheckInfo(const std::string& text) {
  DiagnosticList report;
  streetmap::CheckMapInfo(text, "m.txt", report);
  return Formatted(report);
}

// The six lines are title, mileage scale, boundaries, travel cost, mileage and speeds. Text after
// the expected numbers passes silently, as in the lines with remarks in brackets, but a line that
// doesn't begin with a number gives 0.
TEST(MapInfoCheck, TableOfCases) {
  // A missing number is reported just past the last one found: "500" gives column 4, "25 35"
  // column 6. Reals are kept with six decimals, so 0.1234567 becomes 0.123457 and draws a warning,
  // while 27.5 loses nothing and stays silent. A boundary wraps at 16 bits like a street
  // coordinate. 1e400 is past the range of a double; that is the one error in the table, and it
  // names the file without a line or column because it concerns the parameter block as a whole.
  const LineCase cases[] = {
      {"six right lines", "T\n1.25\n-3000 3000\n0.31\n27.5\n25 35 45\n", {}},
      {"what mapdump writes",
       "  \r\n1.00   (mileage scale) \r\n32000 32000  (boundaries) \r\n0.25   (travel cost  $/mile) \r\n"
       "30.00   (mileage   mi/gal)\r\n10.00 30.00 55.00  (speed: Highway, surface street, other) \r\n",
       {}},
      {"an empty file", "", {"m.txt:1:1: warning: the file ends before line 1: the title is empty and the parameters are 0"}},
      {"a title alone", "T\n",
       {"m.txt:2:1: warning: the file ends before line 2: the mileage scale, the boundaries, the travel cost, the "
        "mileage, the speeds become 0"}},
      {"a sixth line without its line end", "T\n1\n1 2\n1\n1\n1 2 3",
       {"m.txt:6:1: warning: line 6 has no line end and is not read: the speeds become 0"}},
      {"a dollar sign", "T\n1\n1 2\n$0.50\n1\n1 2 3\n",
       {"m.txt:4:1: warning: the travel cost line does not begin with a number: \"$0.50\" gives 0.00"}},
      {"a word", "T\nabc\n1 2\n1\n1\n1 2 3\n",
       {"m.txt:2:1: warning: the mileage scale line does not begin with a number: \"abc\" gives 0.00"}},
      {"one boundary", "T\n1\n500\n1\n1\n1 2 3\n",
       {"m.txt:3:4: warning: the boundaries line holds 1 of its 2 numbers: the second boundary becomes 0"}},
      {"a boundary past 16 bits", "T\n1\n40000 2\n1\n1\n1 2 3\n",
       {"m.txt:3:1: warning: boundary 40000 is outside -32768..32767 and becomes -25536"}},
      {"two speeds", "T\n1\n1 2\n1\n1\n25 35\n",
       {"m.txt:6:6: warning: the speeds line holds 2 of its 3 numbers: the last speed becomes 0"}},
      {"a title of 81", Long('t', 81) + "\n1\n1 2\n1\n1\n1 2 3\n",
       {"m.txt:1:81: warning: the title is longer than 80 characters: it is cut to its first 80"}},
      {"a seventh line", "T\n1\n1 2\n1\n1\n1 2 3\nmore\n", {"m.txt:7:1: warning: the lines after the sixth are ignored"}},
      {"a real with seven decimals", "T\n1\n1 2\n0.1234567\n1\n1 2 3.0000001\n",
       {"m.txt:4:1: warning: the travel cost 0.1234567 is stored with six decimals: 0.123457",
        "m.txt:6:1: warning: the speed 3.0000001 is stored with six decimals: 3.000000"}},
      {"a value the parameter block cannot hold", "T\n1e400\n1 2\n1\n1\n1 2 3\n",
       {"m.txt: error: map parameters cannot be stored: a value is not a number or its text is too long"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(CheckInfo(c.text), c.expected) << c.what;
}

}  // namespace
