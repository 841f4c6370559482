// The dashboard's event list: every part of the gateway reports through
// AddEvent; the list shows the newest event at the top, sorts by a column on
// a header click and saves itself as CSV.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/named_hook.h"

inline constexpr int kEventDataError = 0;
inline constexpr int kEventSocketError = 1;
inline constexpr int kEventSystemMessage = 2;
inline constexpr int kEventSessionInfo = 3;  // shown without a trader id
inline constexpr int kEventInfo = 4;

inline constexpr int32_t kNoTraderId = -2;
inline constexpr size_t kEventStoreStep = 100;  // records added each time the store grows

struct EventRecord {
  int32_t traderId = kNoTraderId;
  std::string time;
  std::string type;
  std::string description;
};

const char* EventTypeText(int type);

class EventStore {
 public:
  EventStore();

  // Appends an event with `timeText` (the host-adjusted clock text). False when
  // the store could not grow: the event is dropped and `growFailed` has shown
  // its box.
  bool Add(int32_t traderId, int type, const std::string& description, const std::string& timeText);

  size_t Count() const { return count_; }
  size_t Capacity() const { return records_.size(); }
  const EventRecord& Record(size_t index) const { return records_[index]; }
  // What list row `row` (0 = top) shows: the record whose index is its item data.
  const EventRecord& Row(size_t row) const { return records_[count_ - 1 - row]; }
  // The texts of a row as displayed: trader id ("NA" for none), time, type, description.
  std::vector<std::string> RowTexts(size_t row) const;
  // The same texts for the record at `index` (a list item's data).
  std::vector<std::string> RecordTexts(size_t index) const;

  // A click on column 0..3: sorts the records when the column does not show
  // one text in every row, then flips the direction (ascending first). False
  // when nothing changed.
  bool SortByColumn(int column);
  bool Ascending() const { return ascending_; }

  // The day roll: every event goes, the store starts again with 100 records.
  void Clear();

  // The CSV export: "Date:,<date>,,", the heading, one line per row from the top.
  std::string CsvText(const std::string& dateText) const;

  // Called when growing fails (tests make it fail); default: never fails.
  DefaultingHook<bool(size_t newCapacity)> growAllowed;
  DefaultingHook<void(const std::string& caption, const std::string& text)> showBox;  // empty: no box (the program's store never refuses to grow)

 private:
  void Grow();
  std::vector<EventRecord> records_;
  size_t count_ = 0;
  int sortColumn_ = -1;
  bool ascending_ = true;
};

// Save As (button 1027): false with the box text when the name lacks ".csv"
// or the file cannot be written.
struct SaveResult {
  bool ok = false;
  std::string caption;
  std::string text;
};
SaveResult SaveEventsAs(const EventStore& events, const std::string& dateText, const std::string& fileName);
