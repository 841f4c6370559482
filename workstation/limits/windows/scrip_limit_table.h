// The window table of the scrip-wise limits window (the limit engine's): the
// rows of the trader it shows, in the order they came or were added (a
// deleted row stays in place with code 0), 50 rows at first and 50 more as
// soon as it is full;
// and the download of a trader's rows into it (pages, then the end with its
// total), with the entries whose scrip the scrip master lacks counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/engine/limit_records.h"

inline constexpr int32_t kScripLimitTableStep = 50;

// The window's view of the engine's window table (the workstation's one
// unless a test names its own engine); making it allocates the table.
class ScripLimitTable {
 public:
  explicit ScripLimitTable(LimitEngine& engine = Limits()) : engine_(&engine) { engine_->AllocScripLimitData(); }
  // Resets the first 50 rows and the count (InitScripLimitRecords(0)).
  void Reset() { engine_->InitScripLimitRecords(0); }
  // Appends a row (ExpandScripLimitData when it is full). The row index, -1
  // when the table cannot grow.
  int32_t Append(const ScripWiseLimitRecord& row) { return engine_->AddWindowRow(row); }
  // First row among 0..count-1 with that code, or -1 (FindScripLimitRow).
  int32_t Find(int32_t scripCode) const { return engine_->FindScripLimitRow(scripCode); }
  ScripWiseLimitRecord* Row(int32_t row) { return engine_->WindowRow(row); }
  const ScripWiseLimitRecord* Row(int32_t row) const { return engine_->WindowRow(row); }
  int32_t Count() const { return engine_->WindowCount(); }
  void SetCount(int32_t count) { engine_->SetWindowCount(count); }
  size_t Capacity() const { return engine_->WindowCapacity(); }

 private:
  LimitEngine* engine_;
};

// A row for a scrip of the master: its code, the two limits, the available
// quantities equal to them, its id and index, kind 'N'.
ScripWiseLimitRecord MakeScripLimitRow(int32_t scripCode, int32_t buy, int32_t sell, int32_t masterIndex,
                                       const char* scripId);

// The scrip master as the download needs it: the index of a code (-1 none)
// and the id text of an index.
struct ScripLookup {
  NamedHook<int32_t(int32_t code)> findByCode{"ScripLookup::findByCode"};
  NamedHook<std::string(int32_t masterIndex)> scripId{"ScripLookup::scripId"};
};

// Message layouts of the download (little-endian).
inline constexpr size_t kScripDownloadReplyBytes = 50;  // status at 4, text at 10
inline constexpr size_t kScripDownloadPageBytes = 612;  // segment 4, count 8, 50 x 12 at 12
inline constexpr size_t kScripDownloadEndBytes = 12;    // total at 4, segment at 8
inline constexpr size_t kGroupDownloadReplyBytes = 554; // status 4, text 10, count 50, 25 x 20 at 54
inline constexpr int32_t kScripDownloadPageEntries = 50;
inline constexpr int32_t kGroupDownloadEntries = 25;

class ScripLimitDownload {
 public:
  // The query went out: the skipped count starts again.
  void QuerySent() { skipped_ = 0; }
  // One page; `absent` is told each code the master lacks, `stored` each
  // new row. The entry count is bounded by 50 and by the bytes received.
  void Page(ScripLimitTable& table, const uint8_t* page, size_t length, const ScripLookup& lookup,
            const std::function<void(int32_t code)>& absent, const std::function<void(int32_t row)>& stored);
  // The end: true when its total is the rows stored plus those skipped;
  // otherwise the table count goes to 0.
  bool End(ScripLimitTable& table, const uint8_t* end, size_t length);
  bool UnderWay() const { return underWay_; }
  int32_t Skipped() const { return skipped_; }
  // Called at the first page (or an end without pages): the list and the table start empty.
  NamedHook<void()> onStart{"ScripLimitDownload::onStart"};

 private:
  void Start(ScripLimitTable& table);
  bool underWay_ = false;
  int32_t skipped_ = 0;
};

// A status reply of the host: i16 status at 4, the text at `textAt` (NUL
// ended, bounded by the length).
struct LimitsStatusReply {
  bool readable = false;
  int16_t status = -1;
  std::string text;
};
LimitsStatusReply ReadLimitsStatusReply(const uint8_t* reply, size_t length, size_t textAt);
// The answer to a scrip-wise download request (22005, 50 bytes): the status
// at 4 (0 accepted), the text at 10.
using ScripLimitsDownloadReply = LimitsStatusReply;
ScripLimitsDownloadReply ReadScripLimitsDownloadReply(const uint8_t* reply);

// The group-wise download reply: its status, text and entries (at most 25,
// bounded by the bytes received).
struct GroupLimitEntry {
  std::string group;
  int64_t buyLakhs = -1;
  int64_t sellLakhs = -1;
};
struct GroupLimitsReply {
  LimitsStatusReply head;
  std::vector<GroupLimitEntry> entries;
};
GroupLimitsReply ReadGroupLimitsReply(const uint8_t* reply, size_t length);
