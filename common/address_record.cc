#include "common/address_record.h"

#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {
namespace {

// The fields are a few bytes wide: a loop costs less than a library call.
void CopyText(std::string_view text, char* field, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) field[i] = i + 1 < size && i < text.size() ? text[i] : '\0';
}

// The field's text up to its zero byte, the bytes after it zero.
void PutField(const char* field, std::size_t size, uint8_t* bytes) {
  bool ended = false;
  for (std::size_t i = 0; i < size; ++i) {
    ended = ended || field[i] == '\0';
    bytes[i] = ended ? 0 : static_cast<uint8_t>(field[i]);
  }
}

int32_t WordNumber(std::string_view word) {
  std::size_t pos = 0;
  int32_t value = 0;
  return ScanInt32(word, pos, value) ? value : 0;
}

// The field's text without whitespace, "." when nothing is left.
void PrintableText(const char* field, std::size_t size, char (&out)[8]) {
  std::string_view text = FieldText(field, size);
  std::size_t length = 0;
  for (char c : text) {
    if (!IsWhitespace(c)) out[length++] = c;
  }
  if (length == 0) out[length++] = '.';
  out[length] = '\0';
}

}  // namespace

AddressRecord BlankAddressRecord() {
  AddressRecord record{};
  record.firstSuffix[0] = '.';
  record.secondSuffix[0] = '.';
  record.zipCode[0] = '.';
  return record;
}

void EncodeAddressRecord(const AddressRecord& record, uint8_t (&bytes)[kAddressRecordSize]) {
  PutInt32Le(bytes + 0, record.firstAddress);
  PutField(record.firstSuffix, kSuffixSize, bytes + 4);
  PutInt32Le(bytes + 7, record.secondAddress);
  PutField(record.secondSuffix, kSuffixSize, bytes + 11);
  PutField(record.zipCode, kZipCodeSize, bytes + 14);
}

AddressRecord DecodeAddressRecord(const uint8_t (&bytes)[kAddressRecordSize]) {
  AddressRecord record{};
  record.firstAddress = GetInt32Le(bytes + 0);
  std::memcpy(record.firstSuffix, bytes + 4, kSuffixSize);
  record.secondAddress = GetInt32Le(bytes + 7);
  std::memcpy(record.secondSuffix, bytes + 11, kSuffixSize);
  std::memcpy(record.zipCode, bytes + 14, kZipCodeSize);
  return record;
}

AddressPartResult ParseAddressPart(std::string_view text, AddressRecord& record) {
  // The five words in one walk; all are checked before the record changes.
  std::string_view words[5];
  std::size_t pos = 0;
  for (std::string_view& word : words) {
    while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !IsWhitespace(text[pos])) ++pos;
    word = text.substr(start, pos - start);
    if (word.size() > kAddressWordMaxLength) return AddressPartResult::wordTooLong;
  }
  record.firstAddress = WordNumber(words[0]);
  CopyText(words[1], record.firstSuffix, kSuffixSize);
  record.secondAddress = WordNumber(words[2]);
  CopyText(words[3], record.secondSuffix, kSuffixSize);
  CopyText(words[4], record.zipCode, kZipCodeSize);
  return AddressPartResult::ok;
}

std::size_t FormatAddressPart(const AddressRecord& record, char (&out)[kAddressPartSize]) {
  char first[8], second[8], zip[8];
  PrintableText(record.firstSuffix, kSuffixSize, first);
  PrintableText(record.secondSuffix, kSuffixSize, second);
  PrintableText(record.zipCode, kZipCodeSize, zip);
  out[0] = '\0';
  if (record.firstAddress == 0 && record.secondAddress == 0 && first[0] == '.' &&
      second[0] == '.' && zip[0] == '.') {
    return 0;
  }
  int length = std::snprintf(out, sizeof out, " | %ld %s %ld %s %s ",
                             static_cast<long>(record.firstAddress), first,
                             static_cast<long>(record.secondAddress), second, zip);
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

}  // namespace street
