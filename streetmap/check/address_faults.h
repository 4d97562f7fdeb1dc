#pragma once
// The faults of a map's address records that leave an address unfindable:
// found by sorting the map once (or grouping it by street), never by
// comparing every pair. A blank record (no address information) has none;
// a record whose two numbers are 0 holds a zip code and no range.

#include <span>
#include <string_view>
#include <vector>

#include "common/address_record.h"
#include "common/street_tables.h"

namespace streetmap {

// A street is one name: the segments of name entries of the same text are
// one street. Along it, two segments are neighbours when they meet end to
// end at a point where no other segment of the street ends, so that the
// street's segments form chains (a fork ends them); a chain runs through
// the segments without a range as well.
enum class AddressFaultKind {
  againstChain,  // its range rises where most ranges of its chain fall, or the other way
                 // (`count` of the chain's `of` ranges with a direction run the other way)
  overlap,       // its range shares more than an end number with that of `other`, a
                 // segment of the same street and zip code (each of the two is named)
  zeroLength,    // a range on a segment whose ends are the same point
  zipCode,       // a zip code that is not five digits where `count` of the map's `of`
                 // zip codes are
};

struct AddressFault {
  AddressFaultKind kind;
  int segment;
  int other = -1;
  int count = 0;
  int of = 0;
};

// In segment order, then by kind; nothing when `addresses` does not hold
// one record per segment.
std::vector<AddressFault> FindAddressFaults(const street::SegmentTable& segments, const street::NameTable& names,
                                            std::span<const street::AddressRecord> addresses);

// The zip code's text without whitespace at its ends; empty for the "."
// placeholder.
std::string_view ZipCodeText(const street::AddressRecord& record);

}  // namespace streetmap
