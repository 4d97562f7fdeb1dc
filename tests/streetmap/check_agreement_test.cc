// Random and mutated street texts: check's verdict is mapgen's reader's.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/check_agreement.h"

namespace {

// Pieces of lines, right and wrong, that the reader treats differently.
const char* const kNumbers[] = {"0", "10", "-5", "32767", "-32768", "40000", "+5", "x", "7a", "99999999999", "--1", ""};
const char* const kClassWords[] = {"3a", "12b", "12bb", "12Bb", "200", "-1", "c", "7z", "", "300c", "0",
                                   ("12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                                    "1234567890123456789012345678901234567890")};
const char* const kNames[] = {"MAIN ST", "\"", "A \"B\" C", "", "THIS STREET NAME IS FAR TOO LONG", "ELM ST ",
                              "A | 1 N 2 S 54021", "B| 1", "C | D | E", "N\rX", "OAK | 12A NORTH X S 1234567"};
const char* const kEnds[] = {"\n", "\r\n", "\n", "\n"};

std::string RandomLine(std::mt19937& random) {
  auto pick = [&](const auto& table) { return std::string(table[random() % std::size(table)]); };
  std::string line;
  const int numbers = static_cast<int>(random() % 10 == 0 ? random() % 4 : 4);
  for (int k = 0; k < numbers; ++k) line += pick(kNumbers) + (random() % 8 == 0 ? "\t" : " ");
  line += pick(kClassWords) + " " + pick(kNames);
  // Lines about the reader's 203 characters before the LF, a CR included.
  if (random() % 30 == 0) line = "0" + std::string(190 + random() % 20, ' ') + "0 1 1 1 A";
  if (random() % 50 == 0) line.insert(random() % (line.size() + 1), 1, '\0');
  return line + pick(kEnds);
}

std::string RandomText(std::mt19937& random) {
  std::string text;
  const int lines = static_cast<int>(random() % 12);
  for (int i = 0; i < lines; ++i) text += RandomLine(random);
  // Mutations: bytes changed, put in or taken out; the end cut off.
  const int mutations = static_cast<int>(random() % 4);
  for (int m = 0; m < mutations && !text.empty(); ++m) {
    const std::size_t at = random() % text.size();
    switch (random() % 3) {
      case 0: text[at] = static_cast<char>(random() % 256); break;
      case 1: text.insert(at, 1, "0123456789 \n\"|-a\r"[random() % 17]); break;
      case 2: text.erase(at, 1); break;
    }
  }
  if (random() % 6 == 0 && !text.empty()) text.resize(random() % text.size());
  return text;
}

TEST(CheckAgreement, RandomAndMutatedTexts) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    const std::string difference = street_test::CheckAgreesWithReader(text);
    ASSERT_EQ(difference, "") << "round " << round << ", text:\n" << text;
  }
}

// Files that reach either limit: the same tables, and the lines past the
// limit are neither read nor refused.
TEST(CheckAgreement, AtTheLimits) {
  std::string segments = "0 0 1 1 1 A\n";
  for (int i = 1; i < 4003; ++i) segments += "0 0 1 1 1 \"\n";
  segments += "not a segment line\n";
  EXPECT_EQ(street_test::CheckAgreesWithReader(segments), "");

  std::string names;
  for (int i = 0; i < 1502; ++i) names += "0 0 1 1 1 N" + std::to_string(i) + "\n";
  names += std::string(300, 'x') + "\n";
  EXPECT_EQ(street_test::CheckAgreesWithReader(names), "");
}

}  // namespace
