#pragma once

#include <string>

#include "support/program_test.h"
#include "support/street_file_builder.h"

namespace street_test {

// A street file without address records as mapgen writes it, from its
// parts: the parameter text over the title block.
inline std::string StreetFile(int lastSegment, const std::string& records, int lastName,
                              const std::string& names, const std::string& title = "  ",
                              const std::string& parameters = kDefaultParameterText) {
  StreetFileParts parts;
  parts.lastSegment = lastSegment;
  parts.records = records;
  parts.lastName = lastName;
  parts.names = names;
  parts.titleBlock = Block(title);
  parts.parameterBlock = ParameterBlockOver(parts.titleBlock, parameters);
  return parts.Bytes();
}

class MapgenTest : public ProgramTest {
 protected:
  MapgenTest() : ProgramTest("MAPGEN") {}
};

}  // namespace street_test
