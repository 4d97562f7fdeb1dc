// The name limit of mapgen: a line left out after the 1501st name is told,
// like the segment limit, and the run goes on.
#include <gtest/gtest.h>

#include <string>

#include "process/mapgen_support.h"

namespace street_test {
namespace {

// Every line brings a new name, N0, N1 and so on, so names and segments grow together and the
// lower limit, that of the names, is met first.
std::string NamedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "1 2 3 4 5 N" + std::to_string(i) + "\n";
  return text;
}

// Both counts are 1501 because each name has one segment. The address lines make this text fit
// only runs answered with y.
const std::string kAfterLimit =
    "\nReading inf file...\nWriting streets..."
    "\nStreet Segments: 1501\nUnique Street Names: 1501"
    "\nWriting address information.\nWriting complete."
    "\nComplete.\nbye!";

// 4005 lines exceed the segment limit of 4001 as well, but reading ends at the 1502nd name, so
// only the name limit is reported.
TEST_F(MapgenTest, LinesLeftOutAfterTheLastNameAreTold) {
  dir_.Write("s.txt", NamedLines(4005));
  CommandResult result = Run("s.txt\n\nout.str\ny");  // no key left: the wait ends at once
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes +
                                       "\nReading streets..."
                                       "\n*** Maximum street names limited to 1501"
                                       "\nstrike any key to continue ..." +
                                       kAfterLimit);
  // Each segment takes 12 bytes of record and 20 of address, and each name entry 30, on top of the
  // 304 bytes of an empty street file.
  EXPECT_EQ(dir_.Read("out.str").size(), 304u + 32 * 1501 + 30 * 1501);
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
}

// The boundary from below: the limit is reached but no line is dropped, so there is neither a
// message nor a wait for a key.
TEST_F(MapgenTest, AFileThatEndsAtItsLastNameLosesNothingAndIsNotTold) {
  dir_.Write("s.txt", NamedLines(1501));
  CommandResult result = Run("s.txt\n\nout.str\ny");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerYes + "\nReading streets..." + kAfterLimit);
  EXPECT_EQ(dir_.Read("out.str").size(), 304u + 32 * 1501 + 30 * 1501);
}

// The text fills both tables exactly: 1 + 2500 + 1500 = 4001 segments and 1 + 1500 = 1501 names.
// The LATER line would then need a new entry in each.
TEST_F(MapgenTest, BothLimitsOnOneLineGiveTheSegmentLimitAlone) {
  std::string text = "1 2 3 4 5 FIRST\n";
  for (int i = 0; i < 2500; ++i) text += "1 2 3 4 5 \"\n";
  for (int i = 1; i < 1501; ++i) text += "1 2 3 4 5 N" + std::to_string(i) + "\n";
  text += "1 2 3 4 5 LATER\n";
  dir_.Write("s.txt", text);
  CommandResult result = Run("s.txt\n\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterQuestion(result), kAnswerNo +
                                       "\nReading streets..."
                                       "\n*** Maximum streets limited to 4001"
                                       "\nstrike any key to continue ..."
                                       "\nReading inf file...\nWriting streets..."
                                       "\nStreet Segments: 4001\nUnique Street Names: 1501"
                                       "\nWriting complete.\nComplete.\nbye!");
}

}  // namespace
}  // namespace street_test
