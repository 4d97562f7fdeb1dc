// The street text check: every refusal of mapgen's reader and every change
// it makes silently, each at its line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"

namespace {

using streetmap::DiagnosticList;
using streetmap::FormatDiagnostic;

// Formats what the list has kept, in the order it was kept and without sorting, so comparing the
// result checks order as well as content. It suits a list built without a sink: one built with a
// sink leaves Items() empty.
std::vector<std::string> Lines(const DiagnosticList& report) {
  std::vector<std::string> lines;
  for (const auto& item : report.Items()) lines.push_back(FormatDiagnostic(item));
  return lines;
}

// Runs the reader on a text it only borrows and returns the formatted diagnostics. Leaving out
// info stands for having no map information file, which differs from passing an empty string.
std::vector<std::string> Check(const std::string& text, const std::optional<std::string>& info = std::nullopt) {
  DiagnosticList report;
  // A view into info, not a copy. It stays valid because the caller's string outlives the call
  // below.
  std::optional<std::string_view> infoText;
  if (info) infoText = *info;
  streetmap::ReadStreetTextMap(text, "streets.txt", infoText, "mapinfo.txt", report);
  return Lines(report);
}

// A text handed over is read as one lent: its bytes are freed after its
// lines, before the whole-map faults, which come in line order all the same.
TEST(StreetTextCheck, AHandedOverTextReadsTheSame) {
  DiagnosticList report;
  const streetmap::StreetMap map =
      streetmap::ReadOwnedStreetTextMap("0 0 10 0 3a MAIN ST\n10 0 40000 0 3 \"\n", "streets.txt", std::nullopt, "", report);
  // The third coordinate wraps at 16 bits: 40000 - 65536 = -25536. The end point check sees the
  // wrapped value, so the second segment's far end is reported as (-25536, 0). The point (10, 0)
  // belongs to both segments and draws no warning.
  EXPECT_EQ(Lines(report), (std::vector<std::string>{
                               "streets.txt:1:1: warning: end point (0, 0) meets no other segment",
                               "streets.txt:2:6: warning: coordinate 40000 is outside -32768..32767 and becomes -25536",
                               "streets.txt:2:6: warning: end point (-25536, 0) meets no other segment",
                           }));
  EXPECT_EQ(map.SegmentCount(), 2);
  // One entry a segment, counted from 1 as in the messages, while the records below are indexed
  // from 0.
  EXPECT_EQ(map.lineNumbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(map.segments->records[1].coord3, -25536);
}

// One file with every fault, each found in the same run. The segments
// form one loop, so that only the spur at line 17 has an end that meets
// no other segment.
TEST(StreetTextCheck, EveryFaultInOneRun) {
  const std::string text =
      "0 0 10 0 3a MAIN ST | 100 N 198 N 54021\n"            // 1
      "10 0 20 0 3a \" | 200 N 298 N 54021\n"                // 2
      "20 0 40000 0 3a \"\n"                                 // 3
      "-25536 0 30 0 200 ELM ST\n"                           // 4
      "30 0 40 0 c ELM ST\n"                                 // 5
      "40 0 50 0 4bb OAK \"OLD\" AVE\n"                      // 6
      "50 0 60 0 5 PINE ST | 12A NORTH X S 1234567\n"        // 7
      "60 0 70 0 5 BIRCH ST | 1 N 2 N 54A21\n"               // 8
      "70 0 80 0 5 CEDAR ST| 5 N 6 N 54021\n"                // 9
      "80 0 90 0 5 THIS STREET NAME IS FAR TOO LONG\n"       // 10
      "90 0 x 0 5 BAD\n"                                     // 11
      "80 0 80 0 6 ZERO WAY\n"                               // 12
      "80 0 90 0 6 ASH ST\n"                                 // 13
      "90 0 80 0 6 ASH ST\n"                                 // 14
      "90 0 100 0 7 \"\n"                                    // 15
      "100 0 0 0 7 LOOP | A | B\n"                           // 16
      "100 0 100 50 8 MAIN ST\n"                             // 17
      "0 0 5 5 1 LOST";                                      // 18, no line end
  // Three of the six lines are at fault: the title, the travel cost and the speeds. The others
  // must pass without a diagnostic.
  const std::string info =
      "A title of eighty-five characters, which is five more than the street file keeps....\n"
      "1.25\n"
      "-3000 3000\n"
      "$0.50\n"
      "27.5\n"
      "25 35\n";
  const std::vector<std::string> expected = {
      "streets.txt:3:6: warning: coordinate 40000 is outside -32768..32767 and becomes -25536",
      "streets.txt:4:15: warning: class number 200 is over 127 and becomes 72",
      "streets.txt:5:11: warning: class word \"c\" has no number: it takes class number 72 from line 4",
      "streets.txt:5:13: warning: street name \"ELM ST\" repeats the line before without a ditto mark: it uses up a name entry",
      "streets.txt:6:11: warning: class letter 'b' occurs twice in \"4bb\" and does not count",
      "streets.txt:6:19: warning: street name \"OAK \"OLD\" AVE\" holds a double quote and is read as a ditto mark: the segment takes the name of the line before",
      "streets.txt:7:23: warning: address number \"12A\" is cut to 12",
      "streets.txt:7:27: warning: suffix \"NORTH\" is cut to \"NO\"",
      "streets.txt:7:33: warning: address number \"X\" is not a number and becomes 0",
      "streets.txt:7:37: warning: zip code \"1234567\" is cut to \"12345\"",
      "streets.txt:8:32: warning: zip code \"54A21\" is not a number",
      "streets.txt:9:20: warning: the character 'T' before the bar is dropped: a blank belongs between the name and the bar",
      "streets.txt:10:13: error: street name longer than 29 characters",
      "streets.txt:11:6: error: line does not begin with four integers",
      "streets.txt:12:1: warning: zero-length segment: both ends are (80, 0)",
      "streets.txt:14:1: warning: the same segment as line 13",
      "streets.txt:14:13: warning: street name \"ASH ST\" repeats the line before without a ditto mark: it uses up a name entry",
      "streets.txt:16:18: warning: the line holds 2 bars: it has no address part, and the bars belong to the street name",
      "streets.txt:17:7: warning: end point (100, 50) meets no other segment",
      "streets.txt:17:16: warning: street name \"MAIN ST\" stands on line 1 already: each time it is not on the line right after, it uses up a name entry",
      "streets.txt:18:1: warning: the last line has no line end and is not converted",
      "mapinfo.txt:1:81: warning: the title is longer than 80 characters: it is cut to its first 80",
      "mapinfo.txt:4:1: warning: the travel cost line does not begin with a number: \"$0.50\" gives 0.00",
      "mapinfo.txt:6:6: warning: the speeds line holds 2 of its 3 numbers: the last speed becomes 0",
  };
  EXPECT_EQ(Check(text, info), expected);
}

// Handed to a sink as they come, the diagnostics are the same, in line
// order (a line's own first, then the faults of the map found at it), and
// counted.
TEST(StreetTextCheck, ASinkGetsTheSameDiagnosticsInLineOrder) {
  const std::string text =
      "0 0 1 0 1 A\n"
      "1 0 1 1 200 B\n"
      "1 1 1 1 b C\n"
      "1 1 0 0 1 " + std::string(30, 'N') + "\n"
      "0 0 1 0 1 A\n";
  // Columns need not rise within a line: the class warning at 2:9 comes before the end point
  // warning at 2:5, because the latter is a fault of the map.
  const std::vector<std::string> expected = {
      "streets.txt:2:9: warning: class number 200 is over 127 and becomes 72",
      "streets.txt:2:5: warning: end point (1, 1) meets no other segment",
      "streets.txt:3:9: warning: class word \"b\" has no number: it takes class number 72 from line 2",
      "streets.txt:3:1: warning: zero-length segment: both ends are (1, 1)",
      "streets.txt:4:11: error: street name longer than 29 characters",
      "streets.txt:5:1: warning: the same segment as line 1",
      "streets.txt:5:11: warning: street name \"A\" stands on line 1 already: each time it is not on the line right "
      "after, it uses up a name entry",
  };
  // The same list is expected first without a sink, so the run below shows that the sink changes
  // neither the wording nor the order.
  EXPECT_EQ(Check(text), expected);
  std::vector<std::string> sunk;
  // The sink formats each item as it arrives and captures sunk by reference, so sunk has to
  // outlive the reading.
  DiagnosticList report([&](streetmap::Diagnostic&& item) { sunk.push_back(FormatDiagnostic(item)); });
  streetmap::ReadStreetTextMap(text, "streets.txt", std::nullopt, "", report);
  EXPECT_EQ(sunk, expected);
  EXPECT_TRUE(report.Items().empty());
  EXPECT_EQ(report.ErrorCount(), 1);
  EXPECT_EQ(report.WarningCount(), 6);
}

}  // namespace
