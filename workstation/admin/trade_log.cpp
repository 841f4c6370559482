/*
 * Keeps the rectification list and the load-error rows in one store for the whole process, which
 * the allocation, growth and clearing functions reach through TradeLog(). Each list is allocated
 * before use, and an allocation that runs out of memory shows a box and returns 0 instead of
 * throwing. The text helpers keep every fixed field NUL-terminated, including texts copied from a
 * host reply.
 */
#include "workstation/admin/trade_log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "protocol/trade_rectification.h"
#include "workstation/market/market_boxes.h"

namespace {

std::unique_ptr<TradeLogStore>& Instance() {
  static std::unique_ptr<TradeLogStore> store = std::make_unique<TradeLogStore>();
  return store;
}

void Box(std::string_view text, std::string_view caption) {
  TradeLogStore& s = TradeLog();
  // A hook set in the store takes the place of the real message box, so failures can be checked
  // without a window.
  if (s.box) {
    s.box(text, caption);
  } else {
    ShowPlatformMessageBox(0, std::string(text), std::string(caption), 0);
  }
}

}  // namespace

TradeLogEntry BlankTradeLogEntry() {
  TradeLogEntry e;
  std::memset(&e, 0, sizeof e);
  e.tradeIndex = -1;
  e.listPosition = -1;
  e.parseResult = -1;
  return e;
}

TradeLogStore& TradeLog() { return *Instance(); }
// Destroys the old store, so references taken earlier from TradeLog() are no longer valid, and a
// box hook set on it is gone.
void ResetTradeLog() { Instance() = std::make_unique<TradeLogStore>(); }

int AllocTradeLog() {
  TradeLogStore& s = TradeLog();
  try {
    s.entries.assign(size_t(kTradeLogEntries), BlankTradeLogEntry());
  } catch (const std::bad_alloc&) {
    s.entries.clear();
    Box("GlobalAlloc for DataInfo Failed", "error");
    return 0;
  }
  s.count = 0;
  s.inFlight = -1;
  // Returns 999, the last usable index; entry 1000 is the blank spare.
  s.lastIndex = InitTradeLogRecords(0);
  return 1;
}

void FreeTradeLog() {
  TradeLogStore& s = TradeLog();
  s.entries.clear();
  // clear() alone keeps the vector's capacity, so this asks for the memory back.
  s.entries.shrink_to_fit();
  s.count = 0;
  s.lastIndex = -1;
  s.inFlight = -1;
}

int ExpandTradeLog() {
  TradeLogStore& s = TradeLog();
  try {
    s.entries.resize(s.entries.size() + size_t(kTradeLogUsableEntries), BlankTradeLogEntry());
  } catch (const std::bad_alloc&) {
    Box("TradeLog Data : Memory Expansion Failure", "Error");
    return 0;
  }
  // Moves only after the resize succeeded: 1001 entries become 2001 and lastIndex goes from 999 to
  // 1999.
  s.lastIndex += kTradeLogUsableEntries;
  return 1;
}

int32_t InitTradeLogRecords(int32_t start) {
  TradeLogStore& s = TradeLog();
  const int32_t end = std::min<int32_t>(start + kTradeLogUsableEntries, int32_t(s.entries.size()));
  for (int32_t i = std::max(start, 0); i < end; ++i) s.entries[size_t(i)] = BlankTradeLogEntry();
  return start + kTradeLogUsableEntries - 1;
}

int AllocErrorInfo() {
  TradeLogStore& s = TradeLog();
  try {
    s.errors.assign(size_t(kErrorInfoRecords), ErrorInfoRecord{});
  } catch (const std::bad_alloc&) {
    s.errors.clear();
    Box("GlobalAlloc for ErrorInfo Failed", "error");
    return 0;
  }
  s.errorCount = 0;
  return 1;
}

void FreeErrorInfo() {
  TradeLogStore& s = TradeLog();
  s.errors.clear();
  s.errorCount = 0;
}

bool AddErrorInfo(uint32_t lineNumber, std::string_view text) {
  TradeLogStore& s = TradeLog();
  // Also refuses when the rows were never allocated, since the size is then 0.
  if (s.errorCount >= int32_t(s.errors.size())) return false;
  ErrorInfoRecord& r = s.errors[size_t(s.errorCount++)];
  r.lineNumber = lineNumber;
  SetEntryText(r.text, text);
  return true;
}

void SetEntryText(char* field, size_t size, std::string_view text) {
  // Leaves room for the NUL; size must be at least 1, or the subtraction would wrap.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

void KeepRectificationReply(TradeLogEntry& e, const protocol::TradeRectificationReply& reply) {
  e.replyHour = reply.hour;
  e.replyMinute = reply.minute;
  e.replySecond = reply.second;
  // One extra byte ends the text even when the reply fills its field without a NUL.
  char shortText[sizeof reply.shortText + 1] = {};
  std::memcpy(shortText, reply.shortText, sizeof reply.shortText);
  SetEntryText(e.shortText, shortText);
  char message[sizeof reply.hostMessage] = {};
  std::memcpy(message, reply.hostMessage, sizeof message - 1);
  SetEntryText(e.hostMessage, message);
}
