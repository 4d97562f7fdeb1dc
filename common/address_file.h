// The address file: address records kept in a file (or any positionable
// store) at the segment's index, and the sinks that take a map's records
// as a street text is read.
#pragma once

#include <cstdint>
#include <vector>

#include "common/address_record.h"
#include "common/file_system.h"

namespace street {

// Takes the address record of each segment as a street text is read.
class AddressRecordSink {
 public:
  virtual ~AddressRecordSink() = default;
  // Stores the record of segment `index`; false when it could not be stored.
  virtual bool Put(int16_t index, const AddressRecord& record) = 0;
};

// The records in memory, record i for segment i (gaps filled with blank
// records), ready for EncodeStreetFile.
class AddressRecordList : public AddressRecordSink {
 public:
  bool Put(int16_t index, const AddressRecord& record) override;
  std::vector<AddressRecord> records;
};

// The temporary file of address records, one of 20 bytes per segment at
// offset index x 20, with no header and no count.
class AddressFile : public AddressRecordSink {
 public:
  void Attach(RandomAccess& file) { file_ = &file; }
  // Closes the file; false when a write still pending failed.
  bool Close();

  // Writes the record at `index`, filling any gap before it with blank
  // records. On failure the file is closed, so every later call fails too.
  bool WriteAddressRecord(int16_t index, const AddressRecord& record);

  // Sets `record` to the blank record, then replaces its first bytes by
  // those present at `index`. True only when all 20 bytes were there.
  bool ReadAddressRecord(int16_t index, AddressRecord& record);

  bool Put(int16_t index, const AddressRecord& record) override { return WriteAddressRecord(index, record); }

 private:
  bool Fail();

  RandomAccess* file_ = nullptr;
};

}  // namespace street
