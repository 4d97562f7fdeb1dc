/*
 * Holds what the mapdump tests share: the console texts, a sample street file with the text files
 * it must turn into, and a fixture that builds the answers and picks out the later part of the
 * output. The sample input and the expected texts describe the same map, so a change to one needs
 * the others changed too.
 */
#pragma once

#include <string>

#include "support/program_test.h"
#include "support/street_file_builder.h"

namespace street_test {

inline const std::string kMapdumpBanner =
    "\n--- Street to Text Translator ---"
    "  \n    Version 2.01"
    "\n\n    Copyright (c) 2026, first released 2026"
    "\n    Orvane Engineering"
    "\n    For help, read the README that comes with this program"
    "\n    and the manual pages mapdump(1) and streetfile(5)."
    "\n    Questions and fault reports: see the README."
    "\n\nThis program will convert a street file compatible with "
    "\nOrvane Engineering mapping software into two text files."
    "\nOne text file will contain the street information including x,y"
    "\ncoordinates and the other will contain misc. variables used "
    "\nin map calculations."
    "\nRefer to your technical manual for details.";
inline const std::string kInputPrompt = "\n\nInput street filename: ";
inline const std::string kStreetTextPrompt = "\nOutput Street filename: ";
inline const std::string kMapInfoPrompt = "\nOutput information text filename: ";
inline const std::string kNamesMustDiffer = "\n* error - input and output files must be different *";
inline const std::string kReadingStreets = "\nReading streets...";

// Everything the dialogue prints when the answers are piped in.
inline std::string Dialogue(bool yes) {
  // Piped answers are not echoed, so no file names appear between the prompts; only the address
  // key gets a visible reply.
  return kMapdumpBanner + kInputPrompt + kStreetTextPrompt + kMapInfoPrompt + kAddressQuestion +
         (yes ? kAnswerYes : kAnswerNo);
}

// There is no leading line break: the message continues the line the program was on, such as the
// one that says "Reading streets...". Failed outputs are reported with it too.
inline std::string ReadError(const std::string& name) {
  return "*** Read/Write Error on file: " + name + " ***";
}

// A map of three segments, the second a ditto, with address records for
// the first two and a blank one for the third.
inline StreetFileParts SampleParts() {
  StreetFileParts parts;
  // The index of the last segment, so 2 stands for three segments; lastName works the same way.
  parts.lastSegment = 2;
  // Record takes both x values before both y values, but the text prints them in pairs: 120, 180,
  // 340, 340 becomes 120 340 180 340. In 0x020C the low byte is 12 and the high byte 2 gives the
  // letter b, hence 12b. The first two records both use name 0, which makes the second a ditto.
  parts.records = Record(120, 180, 340, 340, 0, 0x020C) + Record(180, 240, 340, 340, 0, 0x020C) +
                  Record(10, 30, 20, 40, 1, 7);
  parts.lastName = 1;
  parts.names = Entry("MAIN ST") + Entry("OAK AVE");
  parts.titleBlock = Block("Lakeside");
  parts.parameterBlock =
      Block("1.250000 -3000 3000 0.310000 27.500000 55.000000 30.000000 25.000000 ");
  parts.tail = AddressBytes(100, "N", 198, "N", "54021") + AddressBytes(200, "N", 298, "N", "54021") +
               kBlankAddress;
  return parts;
}

inline const std::string kSampleTextWithAddresses =
    "  120   340   180   340    12b MAIN ST | 100 N 198 N 54021 \r\n"
    "  180   340   240   340    12b \" | 200 N 298 N 54021 \r\n"
    "   10    20    30    40     7  OAK AVE\r\n";
inline const std::string kSampleText =
    "  120   340   180   340    12b MAIN ST\r\n"
    "  180   340   240   340    12b \"\r\n"
    "   10    20    30    40     7  OAK AVE\r\n";
inline const std::string kSampleMapInfo =
    "Lakeside\r\n"
    "1.25   (mileage scale) \r\n"
    "-3000 3000  (boundaries) \r\n"
    "0.31   (travel cost  $/mile) \r\n"
    "27.50   (mileage   mi/gal)\r\n"
    "55.00 30.00 25.00  (speed: Highway, surface street, other) \r\n";

// What a run of the sample map prints after "Reading streets...".
inline const std::string kSampleCounts = "\nStreet File Version 2.0\nStreet segments: 3\nUnique street names: 2";

class MapdumpTest : public ProgramTest {
 protected:
  MapdumpTest() : ProgramTest("MAPDUMP") {}
  // The usual answers: the three names and the address key.
  static std::string Answers(const std::string& input, const std::string& streetText,
                             const std::string& mapInfo, char key) {
    // The key has no line break behind it, as the program needs just the one character there.
    return input + "\n" + streetText + "\n" + mapInfo + "\n" + std::string(1, key);
  }
  // What the run printed after "Reading streets...".
  static std::string AfterReading(const CommandResult& result) { return After(result, kReadingStreets); }
};

}  // namespace street_test
