#pragma once
// A module for the loader's tests, built as streetmap-sample.so beside the
// test program: its table holds the version and one function.

#include "streetmap/io/module.h"

namespace street_test {

struct SampleModule {
  static constexpr streetmap::ModuleSpec kModule{"streetmap-sample.so", "StreetmapSampleModule", 7,
                                                 streetmap::ModuleBinding::now, "sample"};
  int version;
  int (*twice)(int value);
};

}  // namespace street_test
