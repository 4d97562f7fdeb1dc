// Bytes from files and answers reach a console that is not a terminal
// exactly as they are: only a terminal gets them in a visible form.
#include <gtest/gtest.h>

#include <string>

#include "process/mapdump_support.h"
#include "process/mapgen_support.h"

namespace street_test {
namespace {

TEST(ConsoleBytes, GoOutAsTheyAreWhenTheOutputIsNotATerminal) {
  StreetFileParts parts;
  parts.header = "Street File Version 2.0 \x1b]0;owned\x07\x1b[2J\x9b\x7f\tend";
  parts.lastSegment = 0;
  parts.records = Record(1, 2, 3, 4, 0, 5);
  parts.lastName = 0;
  parts.names = Entry("A");
  const struct {
    const char* what;
    std::string program;
    std::string text;
    std::string answers;
    std::string expected;  // what the output ends with
  } cases[] = {
      {"a header", "MAPDUMP", "", "in.str\nout.txt\nout.inf\nn",
       kReadingStreets + "\n" + parts.header +
           "\nStreet segments: 1\nUnique street names: 1\nCreating a temporary file..."
           "\nWriting streets...\nComplete.\nbye!"},
      {"a refused line", "MAPGEN", "1 2 3 4 5 A\n1 2 \x1b[2J\rx\r\n", "s.txt\n\nout.str\nn",
       "\n*** Error caused be input line number: 2 ***\n 1 2 \x1b[2J\rx\r\n"},
      {"a file name", "MAPGEN", "", "s.tx\x1b[D\x1b[Ct\n\nout.str\nn",
       "\nReading streets...*** Read/Write Error on file: s.tx\x1b[D\x1b[Ct ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("in.str", parts.Bytes());
    dir.Write("s.txt", c.text);
    CommandResult result = RunProgram(ProgramPath(c.program.c_str()), dir.path(), c.answers);
    EXPECT_TRUE(result.out.ends_with(c.expected)) << result.out;
  }
}

}  // namespace
}  // namespace street_test
