/*
 * Stores events in arrival order, shows them newest first, sorts them and writes them out as CSV.
 * records_ grows in steps and can be longer than the data: the first count_ entries hold events,
 * the rest are blank spares. Display row r is record count_ - 1 - r, so an appended event appears
 * at the top even after a sort, and RowTexts, the CSV and the sort's check all read through that
 * reversal.
 */
#include "gaqd/app/event_list.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

const char* EventTypeText(int type) {
  switch (type) {
    case kEventDataError: return "Data Error";
    case kEventSocketError: return "Socket Error";
    case kEventSystemMessage: return "System Message";
    case kEventSessionInfo: return "Session Info";
    case kEventInfo: return "Info";
    default: return "";
  }
}

EventStore::EventStore() { records_.resize(kEventStoreStep); }

void EventStore::Grow() { records_.resize(records_.size() + kEventStoreStep); }

bool EventStore::Add(int32_t traderId, int type, const std::string& description, const std::string& timeText) {
  // With 100 records full, room for 200 is asked for before anything changes, so a refusal leaves
  // the stored events as they were.
  if (count_ >= records_.size()) {
    if (growAllowed && !growAllowed(records_.size() + kEventStoreStep)) {
      if (showBox) showBox("Error", "DOZ Event Info : Memory Expansion Failure");
      return false;
    }
    Grow();
  }
  EventRecord& r = records_[count_];
  r.traderId = type == kEventSessionInfo ? kNoTraderId : traderId;
  r.time = timeText;
  r.type = EventTypeText(type);
  r.description = description;
  ++count_;
  return true;
}

// A row past the end wraps round: with 3 events, row 3 gives 3 - 1 - 3, a huge unsigned index,
// which RecordTexts answers with blanks.
std::vector<std::string> EventStore::RowTexts(size_t row) const { return RecordTexts(count_ - 1 - row); }

std::vector<std::string> EventStore::RecordTexts(size_t index) const {
  if (index >= count_) return {" ", " ", " ", " "};
  const EventRecord& r = records_[index];
  auto shown = [](const std::string& s) { return s.empty() ? std::string(" ") : s; };
  return {r.traderId == kNoTraderId ? std::string("NA") : std::to_string(r.traderId), shown(r.time), shown(r.type),
          shown(r.description)};
}

bool EventStore::SortByColumn(int column) {
  if (column < 0 || column > 3 || count_ == 0) return false;
  sortColumn_ = column;
  const std::string first = RowTexts(0)[size_t(column)];
  bool allSame = true;
  for (size_t row = 1; row < count_ && allSame; ++row) allSame = RowTexts(row)[size_t(column)] == first;
  if (allSame) return false;
  auto key = [column](const EventRecord& r) -> const std::string& {
    return column == 1 ? r.time : (column == 2 ? r.type : r.description);
  };
  auto less = [&](const EventRecord& a, const EventRecord& b) {
    // Ids compare as numbers, so 9 comes before 10, and events without a trader (-2) come before
    // ids from 0 up.
    if (column == 0) return a.traderId < b.traderId;
    // Texts compare byte by byte, unsigned.
    const std::string& x = key(a);
    const std::string& y = key(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
      return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
    });
  };
  auto begin = records_.begin();
  // The range stops at count_, because the blank spares would otherwise be sorted in among the
  // events.
  auto end = records_.begin() + static_cast<std::ptrdiff_t>(count_);
  // Ascending order in the records puts the greatest value in the top row, as the list reads them
  // backwards.
  if (ascending_) {
    std::stable_sort(begin, end, less);
  } else {
    // Swapping the arguments keeps equal records in their stored order, which reversing a sorted
    // list would not.
    std::stable_sort(begin, end, [&](const EventRecord& a, const EventRecord& b) { return less(b, a); });
  }
  ascending_ = !ascending_;
  return true;
}

void EventStore::Clear() {
  // Emptying first matters: resize alone would keep the old texts in the first 100 records. The
  // sort direction carries over.
  records_.clear();
  records_.resize(kEventStoreStep);
  count_ = 0;
}

std::string EventStore::CsvText(const std::string& dateText) const {
  std::string out = "Date:," + dateText + ",,\n";
  out += "Trader ID,Time,Error Type,Error Description\n";
  for (size_t row = 0; row < count_; ++row) {
    const std::vector<std::string> t = RowTexts(row);
    out += t[0] + "," + t[1] + "," + t[2] + "," + t[3] + "\n";
  }
  return out;
}

SaveResult SaveEventsAs(const EventStore& events, const std::string& dateText, const std::string& fileName) {
  SaveResult result;
  if (fileName.find(".csv") == std::string::npos) {
    result.caption = "Error!";
    result.text = "Save To Excel - File Open Failed";
    return result;
  }
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) {
    result.caption = "Error!";
    result.text = "Save To Excel - File Open Failed";
    return result;
  }
  const std::string text = events.CsvText(dateText);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // Tested after the close, because buffered text may reach the file only then and a failed write
  // would show up that late.
  if (!out) {
    result.caption = "Error!";
    result.text = "Save To Excel - File Open Failed";
    return result;
  }
  result.ok = true;
  result.caption = "MESSAGE";
  result.text = "Event(s) Information saved in file : " + fileName;
  return result;
}
