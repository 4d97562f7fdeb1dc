#pragma once
// A code page by name for the tests, failing the test that cannot open it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "streetmap/io/code_page.h"

namespace streetmap {

inline std::unique_ptr<CodePage> OpenCodePageForTest(const std::string& name) {
  std::string error;
  std::unique_ptr<CodePage> codePage = CodePage::Open(name, error);
  EXPECT_NE(codePage, nullptr) << error;
  return codePage;
}

}  // namespace streetmap
