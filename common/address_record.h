// The address record: one segment's address numbers, suffixes and zip code
// in 20 packed bytes, read from and written to text and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace street {

inline constexpr int kAddressRecordSize = 20;
inline constexpr int kSuffixSize = 3;   // 2 characters and the zero byte
inline constexpr int kZipCodeSize = 6;  // 5 characters and the zero byte
inline constexpr int kAddressWordMaxLength = 99;

// The address part of one segment. Text fields are zero-terminated within
// their width; a field that fills its width without a zero byte is read
// no further.
struct AddressRecord {
  int32_t firstAddress;
  char firstSuffix[kSuffixSize];
  int32_t secondAddress;
  char secondSuffix[kSuffixSize];
  char zipCode[kZipCodeSize];
};

// Both numbers 0 and every text ".": a segment without address information.
AddressRecord BlankAddressRecord();

// The 20 packed bytes: numbers at 0 and 7, texts at 4, 11 and 14. The bytes
// after a text's zero byte are written as zero.
void EncodeAddressRecord(const AddressRecord& record, uint8_t (&bytes)[kAddressRecordSize]);
AddressRecord DecodeAddressRecord(const uint8_t (&bytes)[kAddressRecordSize]);

// The records one after the other, 20 bytes each, as an address records
// tail holds them, into `out`, which holds 20 bytes for each.
void EncodeAddressRecords(std::span<const AddressRecord> records, uint8_t* out);

// Record `index` of an address records tail held in memory (the bytes
// behind a street file's parameter block), by the rules of the address
// file: the blank record, its first bytes replaced by those the tail holds
// at index x 20. True only when all 20 bytes were there; a negative index,
// or one wholly past the tail, gives the blank record and false.
bool ReadAddressRecordAt(std::span<const uint8_t> tail, int index, AddressRecord& record);

// Whether the record stands for a segment without address information:
// both numbers 0 and each text, its whitespace left out, empty or
// beginning with the placeholder ".".
bool HoldsNoAddressInformation(const AddressRecord& record);

enum class AddressPartResult { ok, wordTooLong };

// Where the five words of an address part stand, as offsets into it; a
// missing word is empty where the text ends.
struct AddressPartLayout {
  uint16_t start[5];
  uint16_t end[5];
  // Bit 0 for the first address number, bit 1 for the second: set unless
  // the word is a minus sign or none and one to nine digits, a number that
  // the record holds as it stands.
  uint8_t numbersToLookAt;
};

// Fills a record from the text behind the bar, zero-terminated as a line
// is: number, suffix, number, suffix, zip code; a missing word gives 0 or
// the empty text. A word of more than 99 characters is refused. With
// `layout`, it gets where the words stand (of a text up to 65535 bytes).
AddressPartResult ParseAddressPart(const char* text, AddressRecord& record, AddressPartLayout* layout = nullptr);
// The same of a text that ends at its end or at its first zero byte.
AddressPartResult ParseAddressPart(std::string_view text, AddressRecord& record,
                                   AddressPartLayout* layout = nullptr);

// The address part as the street text writer puts it behind the name:
// " | %ld %s %ld %s %s " with whitespace removed from the texts and an
// empty text shown as ".". Gives the empty text for a record without
// information. `out` must hold kAddressPartSize bytes.
inline constexpr int kAddressPartSize = 64;
std::size_t FormatAddressPart(const AddressRecord& record, char (&out)[kAddressPartSize]);

}  // namespace street
