#include "common/console.h"

#include <gtest/gtest.h>

#include <string>

namespace street {
namespace {

std::string FormOf(int byte) {
  char form[5];
  std::size_t length = VisibleForm(static_cast<unsigned char>(byte), form);
  EXPECT_EQ(form[length], '\0');
  return std::string(form, length);
}

// The forms of cat -v for the control characters; the tab, the printable
// characters and the bytes from 160 on are shown as they are.
TEST(VisibleForm, ControlCharactersAsCatShowsThem) {
  const struct {
    int byte;
    const char* form;
  } cases[] = {
      {0x00, "^@"},   {0x01, "^A"},   {0x07, "^G"},   {0x08, "^H"},   {0x09, ""},       {0x0A, "^J"},
      {0x0D, "^M"},   {0x1B, "^["},   {0x1F, "^_"},   {0x20, ""},     {'^', ""},        {0x7E, ""},
      {0x7F, "^?"},   {0x80, "M-^@"}, {0x89, "M-^I"}, {0x9B, "M-^["}, {0x9F, "M-^_"},   {0xA0, ""},
      {0xC3, ""},     {0xFF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormOf(c.byte), c.form) << c.byte;
  int shown = 0;
  for (int byte = 0; byte < 256; ++byte) shown += FormOf(byte).empty() ? 0 : 1;
  EXPECT_EQ(shown, 31 + 1 + 32);
}

}  // namespace
}  // namespace street
