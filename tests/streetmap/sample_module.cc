// The module's side of SampleModule: its table, the only symbol it exports.
#include "streetmap/sample_module.h"

namespace {

int Twice(int value) { return 2 * value; }

}  // namespace

extern "C" __attribute__((visibility("default"))) const street_test::SampleModule StreetmapSampleModule{
    street_test::SampleModule::kModule.version, &Twice};
