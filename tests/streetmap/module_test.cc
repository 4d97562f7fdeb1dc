// The loader of the run-time modules: the table of a module of the right
// version, and the refusals of a module that is missing, is not one, has
// no table or has a table of another version.
#include "streetmap/io/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "streetmap/sample_module.h"
#include "support/process_runner.h"

namespace street_test {
namespace {

using streetmap::ModuleSpec;
using streetmap::OpenModule;

constexpr ModuleSpec kSample = SampleModule::kModule;

// streetmap-sample.so copied into a fresh directory.
class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest() { std::filesystem::copy_file(STREET_SAMPLE_MODULE, dir_ / kSample.fileName); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  TempDir dir_;
};

TEST_F(ModuleTest, GivesTheTableOfTheRightVersion) {
  std::string error;
  const auto* table = static_cast<const SampleModule*>(OpenModule(PathOf(kSample.fileName), kSample, error));
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(table->version, 7);
  EXPECT_EQ(table->twice(21), 42);
  EXPECT_EQ(error, "");
}

TEST_F(ModuleTest, Refusals) {
  // Longer than the header of a shared object, so that the header is read.
  dir_.Write("streetmap-text.so", std::string(200, 'x'));
  std::filesystem::create_directory(dir_ / "streetmap-directory.so");
  ModuleSpec otherTable = kSample;
  otherTable.tableName = "StreetmapOtherModule";
  ModuleSpec newerVersion = kSample;
  newerVersion.version = 8;
  ModuleSpec olderVersion = kSample;
  olderVersion.version = 6;
  const std::string cannot = "the module cannot be loaded: ";
  const struct {
    std::string file;
    ModuleSpec module;
    std::string error;
  } cases[] = {
      {"streetmap-absent.so", kSample,
       cannot + PathOf("streetmap-absent.so") + ": cannot open shared object file: No such file or directory"},
      {"streetmap-text.so", kSample, cannot + PathOf("streetmap-text.so") + ": invalid ELF header"},
      {"streetmap-directory.so", kSample,
       cannot + PathOf("streetmap-directory.so") + ": cannot read file data: Is a directory"},
      {kSample.fileName, otherTable, PathOf(kSample.fileName) + ": no StreetmapOtherModule"},
      {kSample.fileName, newerVersion, "streetmap-sample.so: not the sample module of this streetmap"},
      {kSample.fileName, olderVersion, "streetmap-sample.so: not the sample module of this streetmap"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(OpenModule(PathOf(c.file), c.module, error), nullptr) << c.file;
    EXPECT_EQ(error, c.error);
  }
  // A refusal leaves the module as it was for the right table.
  std::string error;
  EXPECT_NE(OpenModule(PathOf(kSample.fileName), kSample, error), nullptr) << error;
}

// A table type whose module is nowhere.
struct AbsentModule {
  static constexpr ModuleSpec kModule{"streetmap-absent.so", "StreetmapAbsentModule", 1,
                                      streetmap::ModuleBinding::lazy, "absent"};
  int version;
};

TEST(ModuleLoad, LooksBesideTheProgramAndGivesTheSameAnswerAgain) {
  const std::string expected = "the module cannot be loaded: " +
                               std::filesystem::canonical("/proc/self/exe").parent_path().string() +
                               "/../libexec/streetmap/streetmap-absent.so: cannot open shared object "
                               "file: No such file or directory";
  for (int call = 0; call < 2; ++call) {
    std::string error;
    EXPECT_EQ(streetmap::LoadModule<AbsentModule>(error), nullptr);
    EXPECT_EQ(error, expected) << "call " << call;
  }
}

}  // namespace
}  // namespace street_test
