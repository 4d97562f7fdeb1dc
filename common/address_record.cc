/*
 * Converts an address record between its struct, its packed 20-byte image and the address part of
 * a street text line. Encoding and decoding share one set of byte offsets, so a change to one
 * needs the same change in the other. The blank record joins the two sides: a read that finds too
 * few bytes falls back on it, and the formatter prints it as an empty string. No state is kept
 * between calls.
 */
#include "common/address_record.h"

#include <cstring>
#include <string>

#include "common/byte_order.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {
namespace {

// The field's text up to its zero byte, the bytes after it zero.
void PutField(const char* field, std::size_t size, uint8_t* bytes) {
  // Bytes behind the first zero may be stale, so they are cleared: 'N', 0, 'x' is stored as 'N',
  // 0, 0. A full field has no zero byte.
  bool ended = false;
  for (std::size_t i = 0; i < size; ++i) {
    ended = ended || field[i] == '\0';
    bytes[i] = ended ? 0 : static_cast<uint8_t>(field[i]);
  }
}

// The field's text without whitespace, "." when nothing is left; gives its
// length. Fields are at most 6 bytes wide.
std::size_t PrintableText(const char* field, std::size_t size, char (&out)[8]) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < size && field[i] != '\0'; ++i) {
    if (!IsWhitespace(field[i])) out[length++] = field[i];
  }
  if (length == 0) out[length++] = '.';
  out[length] = '\0';
  return length;
}

// Whether the field's text, its whitespace left out, is empty or begins
// with ".".
bool FieldHoldsNothing(const char* field, std::size_t size) {
  for (std::size_t i = 0; i < size && field[i] != '\0'; ++i) {
    // The first character that isn't whitespace decides: " .5" holds nothing, "N." holds
    // something.
    if (!IsWhitespace(field[i])) return field[i] == '.';
  }
  return true;
}

}  // namespace

bool HoldsNoAddressInformation(const AddressRecord& record) {
  return record.firstAddress == 0 && record.secondAddress == 0 && FieldHoldsNothing(record.firstSuffix, kSuffixSize) &&
         FieldHoldsNothing(record.secondSuffix, kSuffixSize) && FieldHoldsNothing(record.zipCode, kZipCodeSize);
}

AddressRecord BlankAddressRecord() {
  AddressRecord record{};
  record.firstSuffix[0] = '.';
  record.secondSuffix[0] = '.';
  record.zipCode[0] = '.';
  return record;
}

void EncodeAddressRecord(const AddressRecord& record, uint8_t (&bytes)[kAddressRecordSize]) {
  // The fields lie without padding: 4 + 3 + 4 + 3 + 6 = 20 bytes.
  PutInt32Le(bytes + 0, record.firstAddress);
  PutField(record.firstSuffix, kSuffixSize, bytes + 4);
  PutInt32Le(bytes + 7, record.secondAddress);
  PutField(record.secondSuffix, kSuffixSize, bytes + 11);
  PutField(record.zipCode, kZipCodeSize, bytes + 14);
}

void EncodeAddressRecords(std::span<const AddressRecord> records, uint8_t* out) {
  // `out` must have room for 20 bytes per record.
  for (const AddressRecord& record : records) {
    uint8_t bytes[kAddressRecordSize];
    EncodeAddressRecord(record, bytes);
    std::memcpy(out, bytes, sizeof bytes);
    out += kAddressRecordSize;
  }
}

AddressRecord DecodeAddressRecord(const uint8_t (&bytes)[kAddressRecordSize]) {
  AddressRecord record{};
  record.firstAddress = GetInt32Le(bytes + 0);
  // Copied as stored, with no zero byte added, so readers of a field must stop at its size.
  std::memcpy(record.firstSuffix, bytes + 4, kSuffixSize);
  record.secondAddress = GetInt32Le(bytes + 7);
  std::memcpy(record.secondSuffix, bytes + 11, kSuffixSize);
  std::memcpy(record.zipCode, bytes + 14, kZipCodeSize);
  return record;
}

bool ReadAddressRecordAt(std::span<const uint8_t> tail, int index, AddressRecord& record) {
  uint8_t bytes[kAddressRecordSize];
  EncodeAddressRecord(BlankAddressRecord(), bytes);
  std::size_t count = 0;
  if (index >= 0) {
    const std::size_t at = static_cast<std::size_t>(index) * kAddressRecordSize;
    if (at < tail.size()) {
      // With a tail of 50 bytes, index 2 starts at 40 and finds 10: the first address, its suffix
      // and three bytes of the second address. The rest stays blank and the result is false.
      count = tail.size() - at < kAddressRecordSize ? tail.size() - at : kAddressRecordSize;
      std::memcpy(bytes, tail.data() + at, count);
    }
  }
  record = DecodeAddressRecord(bytes);
  return count == kAddressRecordSize;
}

AddressPartResult ParseAddressPart(const char* text, AddressRecord& record, AddressPartLayout* layout) {
  // The five words in one walk; all are checked before the record changes.
  // The numbers are read in the same walk, as ScanInt32 reads a word: a
  // minus sign or none, then the digits up to the first other character
  // (none: 0), their low 32 bits. The zero byte ends every walk.
  std::string_view words[5];
  int32_t numbers[2] = {0, 0};
  uint8_t toLookAt = 0;
  const char* at = text;
  // Text that runs out early leaves the remaining words empty and the numbers 0, and still gives
  // ok.
  for (int k = 0; k < 5; ++k) {
    while (IsWhitespace(*at)) ++at;
    const char* const start = at;
    if (k == 0 || k == 2) {
      const bool negative = *at == '-';
      if (negative) ++at;
      const char* const digits = at;
      uint32_t value = 0;
      for (uint32_t digit = detail::DigitValue(*at); digit <= 9; digit = detail::DigitValue(*++at)) {
        value = value * 10u + digit;
      }
      // Negating as unsigned avoids signed overflow, so "-2147483648" comes out exact;
      // "4294967297" wraps to 1.
      if (at > digits) numbers[k / 2] = static_cast<int32_t>(negative ? 0u - value : value);
      // Nine digits always fit in 32 bits. Anything else, such as "12a", no digits or ten digits,
      // sets bit 0 for the first number or bit 1 for the second.
      const bool plain = at > digits && at - digits <= 9 && IsWordEnd(*at);
      if (!plain) toLookAt |= static_cast<uint8_t>(1 << (k / 2));
    }
    while (!IsWordEnd(*at)) ++at;
    words[k] = std::string_view(start, static_cast<std::size_t>(at - start));
    // The record is still untouched here, but `layout` may already hold the earlier words.
    if (words[k].size() > kAddressWordMaxLength) return AddressPartResult::wordTooLong;
    if (layout != nullptr) {
      layout->start[k] = static_cast<uint16_t>(start - text);
      layout->end[k] = static_cast<uint16_t>(at - text);
    }
  }
  if (layout != nullptr) layout->numbersToLookAt = toLookAt;
  record.firstAddress = numbers[0];
  CopyToField(words[1], record.firstSuffix, kSuffixSize);
  record.secondAddress = numbers[1];
  CopyToField(words[3], record.secondSuffix, kSuffixSize);
  CopyToField(words[4], record.zipCode, kZipCodeSize);
  return AddressPartResult::ok;
}

AddressPartResult ParseAddressPart(std::string_view text, AddressRecord& record, AddressPartLayout* layout) {
  // A view need not end in a zero byte, which the walk relies on. Offsets in `layout` fit the
  // caller's text too, as the copy starts at the same place.
  const std::string terminated(text);
  return ParseAddressPart(terminated.c_str(), record, layout);
}

std::size_t FormatAddressPart(const AddressRecord& record, char (&out)[kAddressPartSize]) {
  out[0] = '\0';
  if (HoldsNoAddressInformation(record)) return 0;
  char first[8], second[8], zip[8];
  const std::size_t firstLength = PrintableText(record.firstSuffix, kSuffixSize, first);
  const std::size_t secondLength = PrintableText(record.secondSuffix, kSuffixSize, second);
  const std::size_t zipLength = PrintableText(record.zipCode, kZipCodeSize, zip);
  // " | %ld %s %ld %s %s ": at most 3 + 11 + 1 + 3 + 1 + 11 + 1 + 3 + 1 + 6 + 1
  // characters, well within the 64 bytes.
  char* end = out;
  // Adds no zero byte; `end` must pass through each step in order. For example, 12, "N", -5, "",
  // "12345" give " | 12 N -5 . 12345 ", length 19.
  auto put = [&end](const char* text, std::size_t length) {
    std::memcpy(end, text, length);
    end += length;
  };
  put(" | ", 3);
  end = FormatInteger(record.firstAddress, 0, end);
  *end++ = ' ';
  put(first, firstLength);
  *end++ = ' ';
  end = FormatInteger(record.secondAddress, 0, end);
  *end++ = ' ';
  put(second, secondLength);
  *end++ = ' ';
  put(zip, zipLength);
  *end++ = ' ';
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

}  // namespace street
