/*
 * Keeps each address record at a place worked out from its segment's index, in a vector or in a
 * file, so records may arrive in any order and skipped places read as blank. AddressFile borrows
 * the file given to Attach and lets go of it on Close or when a write fails. A short or failed
 * read leaves it attached.
 */
#include "common/address_file.h"

namespace street {

bool AddressRecordList::Put(int16_t index, const AddressRecord& record) {
  if (index < 0) return false;
  const std::size_t at = static_cast<std::size_t>(index);
  if (records.size() <= at) records.resize(at + 1, BlankAddressRecord());
  records[at] = record;
  return true;
}

bool AddressFile::Close() {
  // With no file attached this is a success, also after a failed write has closed it, so a caller
  // must heed the result of each write.
  if (file_ == nullptr) return true;
  bool ok = file_->Close();
  file_ = nullptr;
  return ok;
}

bool AddressFile::Fail() {
  Close();
  return false;
}

bool AddressFile::WriteAddressRecord(int16_t index, const AddressRecord& record) {
  if (file_ == nullptr || index < 0) return false;
  const int64_t offset = int64_t{index} * kAddressRecordSize;
  int64_t length = file_->SeekEnd();
  if (length < 0) return Fail();
  uint8_t blank[kAddressRecordSize];
  if (length < offset) EncodeAddressRecord(BlankAddressRecord(), blank);  // only a gap needs it
  // With 40 bytes present and index 4, the offset is 80: blanks go to 40 and 60. SeekEnd also puts
  // each blank at the end.
  while (length < offset) {
    if (!file_->Write(blank, kAddressRecordSize)) return Fail();
    length = file_->SeekEnd();
    if (length < 0) return Fail();
  }
  uint8_t bytes[kAddressRecordSize];
  EncodeAddressRecord(record, bytes);
  if (!file_->SeekTo(offset) || !file_->Write(bytes, kAddressRecordSize)) return Fail();
  return true;
}

bool AddressFile::ReadAddressRecord(int16_t index, AddressRecord& record) {
  uint8_t bytes[kAddressRecordSize];
  int64_t count = 0;
  if (file_ != nullptr && index >= 0 && file_->SeekTo(int64_t{index} * kAddressRecordSize)) {
    count = file_->Read(bytes, kAddressRecordSize);
  }
  // A failed read counts as no bytes, so the whole record becomes blank.
  if (count < 0) count = 0;
  if (count < kAddressRecordSize) {
    // The blank record, its first bytes replaced by those that were there.
    uint8_t blank[kAddressRecordSize];
    EncodeAddressRecord(BlankAddressRecord(), blank);
    for (int64_t i = count; i < kAddressRecordSize; ++i) bytes[i] = blank[i];
  }
  record = DecodeAddressRecord(bytes);
  return count == kAddressRecordSize;
}

}  // namespace street
