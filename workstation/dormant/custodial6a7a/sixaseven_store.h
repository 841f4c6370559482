// The record stores of the broker's 6A7A windows (`SixASevenAData` of the
// single-entry window, `SixASevenAAdminData` of the administrator's view):
// records appended at the record count in room of 3000 more at a time, each
// group of new room set to the empty record, and one index by 6A7A number, so
// an update finds its record without a scan. A record keeps its place; a
// store that cannot grow keeps its size and contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "workstation/auctions/custodial/custodial_records.h"

inline constexpr size_t kSixASevenStoreStep = 3000;

// The broker's record: the same fields as the custodian's (the counterparty
// is the custodian, the confirmation state the updatable flag, the
// transaction code the settlement type, the settlement type and extra code
// the two host codes).
using SixASevenARecord = CustodialConfirmRecord;

// The administrator's record: the broker's and a trader number no message carries.
struct SixASevenAAdminRecord : CustodialConfirmRecord {
  int32_t traderNumber = 0;
};

// The empty record of new room: confirmed 'N', settlement type 'N', a comment of one blank.
template <class Record>
Record EmptySixASevenRecord() {
  Record r{};
  r.confirmFlag = 'N';
  r.transactionCode = 'N';
  r.comment[0] = ' ';
  return r;
}

template <class Record>
class SixASevenStore {
 public:
  // Fresh room of 3000 empty records, count 0; false when it cannot be had.
  bool Reset() {
    records_.clear();
    byNumber_.clear();
    count_ = 0;
    return Grow();
  }
  // 3000 empty records more; false (nothing changed) when they cannot be had.
  bool Grow() {
    if (records_.size() + kSixASevenStoreStep > roomLimit) return false;
    try {
      records_.resize(records_.size() + kSixASevenStoreStep, EmptySixASevenRecord<Record>());
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  bool Allocated() const { return !records_.empty(); }
  size_t Count() const { return count_; }
  // The last initialised index (-1 before the first room).
  long LastInitialised() const { return long(records_.size()) - 1; }
  Record& At(size_t index) { return records_[index]; }
  const Record& At(size_t index) const { return records_[index]; }

  // Appends at the record count, growing first when the count has reached
  // the room: the index, or nullopt when the store could not grow.
  std::optional<size_t> Append(const Record& record) {
    if (count_ >= records_.size() && !Grow()) return std::nullopt;
    const size_t index = count_++;
    records_[index] = record;
    if (record.confirmationId != 0) byNumber_.emplace(record.confirmationId, index);
    return index;
  }
  // The record with the 6A7A number below the count (the first one stored).
  std::optional<size_t> Find(int32_t confirmationId) const {
    if (confirmationId == 0) return std::nullopt;
    const auto it = byNumber_.find(confirmationId);
    if (it == byNumber_.end()) return std::nullopt;
    return it->second;
  }
  // Empties every record below the count and the room down to its first 3000.
  void Clear() {
    records_.assign(records_.empty() ? 0 : kSixASevenStoreStep, EmptySixASevenRecord<Record>());
    byNumber_.clear();
    count_ = 0;
  }
  void Free() {
    records_.clear();
    records_.shrink_to_fit();
    byNumber_.clear();
    count_ = 0;
  }

  size_t roomLimit = size_t(1) << 22;  // growth past this fails, as memory that cannot be had

 private:
  std::vector<Record> records_;
  std::unordered_map<int32_t, size_t> byNumber_;
  size_t count_ = 0;
};

using SixASevenAData = SixASevenStore<SixASevenARecord>;
using SixASevenAAdminData = SixASevenStore<SixASevenAAdminRecord>;
