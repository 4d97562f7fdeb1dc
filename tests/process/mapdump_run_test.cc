/*
 * Runs mapdump with complete answers and checks what follows the dialogue: the counts shown, the
 * two text files written, and how a bad input or a failed write ends the run. A test builds a
 * street file from StreetFileParts, writes it into dir_ and compares the console text and the
 * files left. The program shows the header and each count as it reads them, then writes the street
 * text before the map information, and the expected texts rest on that order.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "process/mapdump_support.h"
#include "support/device_nodes.h"

namespace street_test {
namespace {

using MapdumpRun = MapdumpTest;

const std::string kEnd = "\nCreating a temporary file...\nWriting streets...\nComplete.\nbye!";

TEST_F(MapdumpRun, ConvertsTheSampleMap) {
  const std::string street = SampleParts().Bytes();
  // The order matters: the text with addresses is the longer one, so the second pass also shows
  // that nothing of the first out.txt remains behind the shorter text.
  for (bool yes : {true, false}) {
    dir_.Write("in.str", street);
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", yes ? 'y' : 'n'));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Dialogue(yes) + kReadingStreets + kSampleCounts + kEnd);
    EXPECT_EQ(dir_.Read("out.txt"), yes ? kSampleTextWithAddresses : kSampleText);
    EXPECT_EQ(dir_.Read("out.inf"), kSampleMapInfo);
    EXPECT_EQ(dir_.Read("in.str"), street);
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.str", "out.inf", "out.txt"}));
  }
}

TEST_F(MapdumpRun, ExistingOutputsAreReplaced) {
  dir_.Write("in.str", SampleParts().Bytes());
  // Longer than either new text, so an output that was not cut to its new length would show a tail
  // of x.
  dir_.Write("out.txt", std::string(5000, 'x'));
  dir_.Write("out.inf", std::string(5000, 'x'));
  CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.txt"), kSampleTextWithAddresses);
  EXPECT_EQ(dir_.Read("out.inf"), kSampleMapInfo);
}

TEST_F(MapdumpRun, HeaderRules) {
  struct Case {
    std::string header;
    std::string verdict;  // empty: accepted
  };
  // The first word must be Street with its capital, the words between are free, and the version
  // must be 1.0 or 2.0. A refused version is shown between bars: 2.01 gives |2.01|, and a header
  // with nothing after its third word gives ||.
  const Case cases[] = {
      {"Street File Version 1.0", ""},
      {"Street Map Release 2.0", ""},
      {"street File Version 2.0", "\nThe input file is not a valid street file.\nbye!"},
      {"Street File Version 2.01", "\nThe input file is not a version 1.0 or 2.0 file.\n|2.01|\nbye!"},
      {"Street File Version", "\nThe input file is not a version 1.0 or 2.0 file.\n||\nbye!"},
  };
  for (const Case& c : cases) {
    StreetFileParts parts = SampleParts();
    parts.header = c.header;
    dir_.Write("in.str", parts.Bytes());
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
    if (c.verdict.empty()) {
      EXPECT_EQ(result.status, 0) << c.header;
      EXPECT_EQ(AfterReading(result),
                "\n" + c.header + "\nStreet segments: 3\nUnique street names: 2" + kEnd);
      EXPECT_EQ(dir_.Read("out.txt"), kSampleTextWithAddresses);
      EXPECT_EQ(dir_.Read("out.inf"), kSampleMapInfo);
    } else {
      // The header is shown before it is judged.
      EXPECT_EQ(result.status, 1) << c.header;
      EXPECT_EQ(AfterReading(result), "\n" + c.header + c.verdict);
      EXPECT_EQ(dir_.List(), std::vector<std::string>{"in.str"});
    }
    // An accepted case leaves both outputs, which would spoil the listing of a later refused one.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(dir_ / "out.txt");
    std::filesystem::remove(dir_ / "out.inf");
  }
}

TEST_F(MapdumpRun, AFileThatCannotBeReadWholeEndsTheRun) {
  const std::string sample = SampleParts().Bytes();
  // The cuts below rest on this layout: 304 bytes for a 100-byte header, two 2-byte counts and two
  // 100-byte blocks, then 12 bytes a segment, 30 a name and 20 an address record. That makes 304 +
  // 36 + 60 + 60 = 460.
  ASSERT_EQ(sample.size(), 304u + 3 * 12 + 2 * 30 + 3 * 20);
  const std::string header = "\nStreet File Version 2.0";
  const std::string segments = "\nStreet segments: 3";
  const std::string names = "\nUnique street names: 2";
  auto with = [](auto change) {
    StreetFileParts parts = SampleParts();
    change(parts);
    return parts.Bytes();
  };
  struct Case {
    std::string bytes;
    std::string console;  // before the read error
  };
  // Records fill bytes 102 to 137 and names 140 to 199, so 102 + 35 bytes lack the last byte of
  // the records, and 139 bytes hold half the name count. A count is shown before its entries are
  // read. The file stores the last index, so 4001 shows as 4002 and -2 as -1; both are refused.
  // The last two cases fill a name or a title completely, leaving no zero byte to end the text.
  const Case cases[] = {
      {"", ""},
      {sample.substr(0, 99), ""},                          // inside the header block
      {sample.substr(0, 101), header},                     // inside the segment count word
      {sample.substr(0, 102 + 35), header + segments},     // inside the segment records
      {sample.substr(0, 139), header + segments},          // inside the name count word
      {sample.substr(0, 140 + 59), header + segments + names},  // inside the name entries
      {sample.substr(0, 200 + 99), header + segments + names},  // inside the title block
      {sample.substr(0, 300 + 99), header + segments + names},  // inside the parameter block
      {with([](StreetFileParts& p) { p.parameterBlock = Block("1 2 3 4 5 6 7 "); }), header + segments + names},
      {with([](StreetFileParts& p) { p.lastSegment = 4001; }), header + "\nStreet segments: 4002"},
      {with([](StreetFileParts& p) { p.lastSegment = -2; }), header + "\nStreet segments: -1"},
      {with([](StreetFileParts& p) { p.lastName = 1501; }), header + segments + "\nUnique street names: 1502"},
      {with([](StreetFileParts& p) { p.names = Entry("MAIN ST") + std::string(30, 'O'); }),
       header + segments + names},
      {with([](StreetFileParts& p) { p.titleBlock = std::string(100, 'T'); }), header + segments + names},
  };
  for (const Case& c : cases) {
    dir_.Write("in.str", c.bytes);
    dir_.Write("mapdump.tmp", "stale");
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
    EXPECT_EQ(result.status, 1) << c.bytes.size();
    EXPECT_EQ(AfterReading(result), c.console + ReadError("in.str")) << c.bytes.size();
    EXPECT_EQ(dir_.Read("in.str"), c.bytes);
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"in.str"}) << c.bytes.size();
  }
}

TEST_F(MapdumpRun, AnInputThatCannotBeOpenedOrRead) {
  std::filesystem::create_directory(dir_ / "folder");
  for (const std::string name : {"missing.str", "folder"}) {
    CommandResult result = Run(Answers(name, "out.txt", "out.inf", 'n'));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(AfterReading(result), ReadError(name));
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"folder"});
  }
}

TEST_F(MapdumpRun, AnEmptyMapWithoutAddressRecords) {
  StreetFileParts parts;  // no segments, no names, nothing behind the parameter block
  dir_.Write("in.str", parts.Bytes());
  // Unlike the blocks before them, address records may be missing: the yes answer still leads to a
  // normal run.
  CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterReading(result), "\nStreet File Version 2.0\nStreet segments: 0\nUnique street names: 0" + kEnd);
  EXPECT_EQ(dir_.Read("out.txt"), "");
  EXPECT_EQ(dir_.Read("out.inf"),
            "  \r\n1.00   (mileage scale) \r\n32000 32000  (boundaries) \r\n0.25   (travel cost  $/mile) \r\n"
            "30.00   (mileage   mi/gal)\r\n10.00 30.00 55.00  (speed: Highway, surface street, other) \r\n");
}

TEST_F(MapdumpRun, FewerAddressRecordsThanSegments) {
  StreetFileParts parts = SampleParts();
  // The 10 bytes hold the number 200, the text N and three of the four bytes of 298, which is
  // 0x12A, low byte first. Missing bytes count as zero, so the number is still 298 and the two
  // later texts come out as dots. Segment 2 has no record at all and gets no address part.
  parts.tail = parts.tail.substr(0, 20 + 10);  // record 0 whole, record 1 cut after its 10th byte
  dir_.Write("in.str", parts.Bytes());
  CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.txt"),
            "  120   340   180   340    12b MAIN ST | 100 N 198 N 54021 \r\n"
            "  180   340   240   340    12b \" | 200 N 298 . . \r\n"
            "   10    20    30    40     7  OAK AVE\r\n");
}

TEST_F(MapdumpRun, AnOutputThatCannotBeCreated) {
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string streetText, mapInfo;
    std::string afterWriting;
  };
  // The error comes only after the input has been read. The street text is written before the map
  // information file is created, so a bad second name leaves a complete out.txt.
  const Case cases[] = {
      {"folder", "out.inf", ReadError("folder")},
      {"out.txt", "folder", ReadError("folder")},
      {"no/such/dir.txt", "out.inf", ReadError("no/such/dir.txt")},
  };
  for (const Case& c : cases) {
    dir_.Write("in.str", SampleParts().Bytes());
    CommandResult result = Run(Answers("in.str", c.streetText, c.mapInfo, 'y'));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(AfterReading(result), kSampleCounts + "\nCreating a temporary file...\nWriting streets..." + c.afterWriting);
    EXPECT_FALSE(dir_.Exists("mapdump.tmp"));
    if (c.streetText == "out.txt") {
      EXPECT_EQ(dir_.Read("out.txt"), kSampleTextWithAddresses) << "the street text is complete";
      std::filesystem::remove(dir_ / "out.txt");
    }
  }
}

TEST_F(MapdumpRun, AFullDiskWhileWritingEitherTextFile) {
  const std::string writing = kSampleCounts + "\nCreating a temporary file...\nWriting streets...";
  dir_.Write("in.str", SampleParts().Bytes());
  MakeDevice(dir_.path(), "full", Device::full);
  CommandResult text = Run(Answers("in.str", "full", "out.inf", 'y'));
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(AfterReading(text), writing + ReadError("full"));
  // There is no out.inf: the run stops at the street text, before the map information file is
  // created.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"full", "in.str"}));

  CommandResult info = Run(Answers("in.str", "out.txt", "full", 'y'));
  EXPECT_EQ(info.status, 1);
  // A failed write of the map information has its own message and still says bye, while a failure
  // to create that file gives the usual read/write error.
  EXPECT_EQ(AfterReading(info), writing + "*** Problem writing inf file ***bye!");
  EXPECT_EQ(dir_.Read("out.txt"), kSampleTextWithAddresses);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"full", "in.str", "out.txt"}));
}

// A file size limit makes a write fail part way, as a disk that fills up.
TEST_F(MapdumpRun, ADiskThatFillsUpPartWay) {
  // 4001 segments: a street text of about 160 kB, written a block at a time.
  StreetFileParts big;
  big.lastSegment = 4000;
  // Three segments in a row share a name: segment 4000 uses name 4000 / 3 = 1333, the last entry.
  for (int i = 0; i < 4001; ++i) big.records += Record(i, i, i, i, i / 3, 5);
  big.lastName = 1333;
  for (int i = 0; i < 1334; ++i) big.names += Entry("NAME " + std::to_string(i));
  dir_.Write("big.str", big.Bytes());
  CommandOptions limit;
  // Less than the street text needs, so its writing fails part way. The limit goes to the
  // program's run alone; the input, itself 88336 bytes, is written by the test.
  limit.fileSizeLimit = 50000;
  CommandResult text = Run(Answers("big.str", "out.txt", "out.inf", 'n'), limit);
  EXPECT_EQ(text.status, 1);
  const std::string error = ReadError("out.txt");
  ASSERT_GE(text.out.size(), error.size());
  EXPECT_EQ(text.out.substr(text.out.size() - error.size()), error);
  EXPECT_LE(std::filesystem::file_size(dir_ / "out.txt"), 50000u);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"big.str", "out.txt"}));

  // An empty map with a title of 95 characters: the street text is empty,
  // the map information file passes the limit.
  StreetFileParts empty;
  empty.titleBlock = Block(std::string(95, 't'));
  dir_.Write("empty.str", empty.Bytes());
  // The title line takes 95 + 2 = 97 bytes and fits; the lines after it pass 100.
  limit.fileSizeLimit = 100;
  std::filesystem::remove(dir_ / "out.txt");
  CommandResult info = Run(Answers("empty.str", "out.txt", "out.inf", 'y'), limit);
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(AfterReading(info), "\nStreet File Version 2.0\nStreet segments: 0\nUnique street names: 0"
                                "\nCreating a temporary file...\nWriting streets..."
                                "*** Problem writing inf file ***bye!");
  EXPECT_EQ(dir_.Read("out.txt"), "");
  EXPECT_FALSE(dir_.Exists("mapdump.tmp"));
}

// The address records cannot be copied: the message, then the run goes on
// and every segment is written without address information.
TEST_F(MapdumpRun, AnAddressFileThatCannotBeMade) {
  const std::string refused = "\nCreating a temporary file...Can't create street temporary file or not enough disk space."
                              "\nWriting streets...\nComplete.\nbye!";
  // A copy cut short by a full disk: 1 segment, 5000 bytes of records.
  StreetFileParts parts;
  parts.lastSegment = 0;
  parts.records = Record(1, 2, 3, 4, 0, 1);
  parts.lastName = 0;
  parts.names = Entry("ELM");
  // 250 records of 20 bytes make 5000 bytes for a map of one segment. The copy takes what follows
  // the parameter block, not one record per segment; a copy of 20 bytes would stay within the
  // limit and nothing would fail.
  for (int i = 0; i < 250; ++i) parts.tail += street_test::AddressBytes(i + 1, "N", 0, "", "");
  dir_.Write("in.str", parts.Bytes());
  CommandOptions limit;
  // Too small for the copy but ample for both outputs, so the copy is the only write that fails.
  limit.fileSizeLimit = 2000;
  CommandResult shortCopy = Run(Answers("in.str", "out.txt", "out.inf", 'y'), limit);
  EXPECT_EQ(shortCopy.status, 0);
  EXPECT_EQ(AfterReading(shortCopy), "\nStreet File Version 2.0\nStreet segments: 1\nUnique street names: 1" + refused);
  // The record of segment 0 holds a number and an N and lies within the first 2000 bytes. Its
  // absence here shows that a partial copy is not used.
  EXPECT_EQ(dir_.Read("out.txt"), "    1     3     2     4     1  ELM\r\n");
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.str", "out.inf", "out.txt"}));

  // "mapdump.tmp" is a directory: it cannot be made at all.
  std::filesystem::create_directory(dir_ / "mapdump.tmp");
  // No size limit this time, so the directory is the only obstacle.
  CommandResult noFile = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
  EXPECT_EQ(noFile.status, 0);
  EXPECT_EQ(AfterReading(noFile), "\nStreet File Version 2.0\nStreet segments: 1\nUnique street names: 1" + refused);
  EXPECT_EQ(dir_.Read("out.txt"), "    1     3     2     4     1  ELM\r\n");
}

}  // namespace
}  // namespace street_test
