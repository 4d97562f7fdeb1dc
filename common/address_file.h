#pragma once

#include <cstdint>

#include "common/address_record.h"
#include "common/file_system.h"

namespace street {

// The temporary file of address records, one of 20 bytes per segment at
// offset index x 20, with no header and no count.
class AddressFile {
 public:
  void Attach(RandomAccess& file) { file_ = &file; }
  bool IsOpen() const { return file_ != nullptr; }
  // Closes the file; false when a write still pending failed.
  bool Close();

  // Writes the record at `index`, filling any gap before it with blank
  // records. On failure the file is closed, so every later call fails too.
  bool WriteAddressRecord(int16_t index, const AddressRecord& record);

  // Sets `record` to the blank record, then replaces its first bytes by
  // those present at `index`. True only when all 20 bytes were there.
  bool ReadAddressRecord(int16_t index, AddressRecord& record);

 private:
  bool Fail();

  RandomAccess* file_ = nullptr;
};

}  // namespace street
