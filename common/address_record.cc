#include "common/address_record.h"

#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {
namespace {

void CopyText(std::string_view text, char* field, std::size_t size) {
  std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), length);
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
  std::memset(bytes, 0, sizeof bytes);
  PutInt32Le(bytes + 0, record.firstAddress);
  std::string_view first = FieldText(record.firstSuffix, kSuffixSize);
  std::memcpy(bytes + 4, first.data(), first.size());
  PutInt32Le(bytes + 7, record.secondAddress);
  std::string_view second = FieldText(record.secondSuffix, kSuffixSize);
  std::memcpy(bytes + 11, second.data(), second.size());
  std::string_view zip = FieldText(record.zipCode, kZipCodeSize);
  std::memcpy(bytes + 14, zip.data(), zip.size());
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
  for (int n = 1; n <= 5; ++n) {
    if (GetWord(text, n, false).size() > kAddressWordMaxLength) return AddressPartResult::wordTooLong;
  }
  record.firstAddress = WordNumber(GetWord(text, 1, false));
  CopyText(GetWord(text, 2, false), record.firstSuffix, kSuffixSize);
  record.secondAddress = WordNumber(GetWord(text, 3, false));
  CopyText(GetWord(text, 4, false), record.secondSuffix, kSuffixSize);
  CopyText(GetWord(text, 5, false), record.zipCode, kZipCodeSize);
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
