// The rectification list: one TradeLogEntry per trade to rectify, filled
// from a rectification file line (or from a selected trade) and sent as one
// code 1847 request; and ErrorInfo, the rows of the load-errors window.
// Both live in blocks of the size the windows show: 1000 usable entries and a
// blank spare; 1002 error rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/named_hook.h"

namespace protocol {
struct TradeRectificationReply;
}

#pragma pack(push, 1)
struct TradeLogEntry {
  int32_t traderId;
  int32_t scripCode;
  char side;                // 'B' / 'S'
  uint8_t zero9;
  int32_t rate;             // hundredths (ten-thousandths for a currency scrip)
  int32_t quantity;
  int32_t tradeNumber;
  int64_t orderNumber;
  char clientId[12];        // NUL-terminated
  char newClientId[12];     // NUL-terminated
  uint16_t clientType;
  uint16_t newClientType;
  int32_t tradeIndex;       // the matching trade of the trade book (an administrator's batch: of the admin trades), -1 none
  int32_t listPosition;     // administrator panel: the row of its trade list
  uint16_t listed;          // 1 while the entry is a row of the batch list
  int32_t parseResult;      // -1 before parsing
  uint8_t flag;
  char hostMessage[40];     // NUL-terminated
  uint8_t replyHour, replyMinute, replySecond;
  char shortText[5];        // NUL-terminated
  uint8_t spare[39];
};
struct ErrorInfoRecord {
  uint32_t lineNumber;
  char text[100];           // NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(TradeLogEntry) == 160);
static_assert(offsetof(TradeLogEntry, rate) == 10);
static_assert(offsetof(TradeLogEntry, orderNumber) == 22);
static_assert(offsetof(TradeLogEntry, clientId) == 30);
static_assert(offsetof(TradeLogEntry, clientType) == 54);
static_assert(offsetof(TradeLogEntry, tradeIndex) == 58);
static_assert(offsetof(TradeLogEntry, hostMessage) == 73);
static_assert(offsetof(TradeLogEntry, replyHour) == 113);
static_assert(offsetof(TradeLogEntry, shortText) == 116);
static_assert(sizeof(ErrorInfoRecord) == 104);

inline constexpr int32_t kTradeLogUsableEntries = 1000;
inline constexpr int32_t kTradeLogEntries = kTradeLogUsableEntries + 1;  // and a blank spare
inline constexpr int32_t kErrorInfoRecords = 1002;

// A cleared entry: numbers 0, texts empty, trade index -1, parse result -1.
TradeLogEntry BlankTradeLogEntry();

struct TradeLogStore {
  std::vector<TradeLogEntry> entries;  // empty while not allocated
  int32_t count = 0;                   // entries in use (the rows of the batch list)
  int32_t lastIndex = -1;
  int32_t inFlight = -1;               // the entry whose request awaits its reply
  std::vector<ErrorInfoRecord> errors; // empty while the load-errors window has none
  int32_t errorCount = 0;
  // The failure boxes (text, caption); the program's message box unless a test sets it.
  NamedHook<void(std::string_view text, std::string_view caption)> box{"TradeLogStore::box"};
};
TradeLogStore& TradeLog();
void ResetTradeLog();

// 1 after the list is allocated afresh with every entry cleared; 0 after
// "GlobalAlloc for DataInfo Failed" (caption "error").
int AllocTradeLog();
void FreeTradeLog();
// Grows the list by 1000 cleared entries; 0 after "TradeLog Data : Memory
// Expansion Failure" (the list stays as it was).
int ExpandTradeLog();
// Clears 1000 entries from `start` (those that exist); returns start + 999.
int32_t InitTradeLogRecords(int32_t start);
// 1 after the error rows are allocated empty; 0 after "GlobalAlloc for ErrorInfo Failed".
int AllocErrorInfo();
void FreeErrorInfo();
// Adds one error row (the text cut to 99 characters); false when all rows are taken.
bool AddErrorInfo(uint32_t lineNumber, std::string_view text);

// A fixed text field of an entry, up to its NUL; and its setter (cut to fit, the rest zero).
template <size_t N>
std::string_view EntryText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return {field, n};
}
void SetEntryText(char* field, size_t size, std::string_view text);
template <size_t N>
void SetEntryText(char (&field)[N], std::string_view text) {
  SetEntryText(field, N, text);
}

// The host's answer kept with its entry: the reply's time (hour, minute,
// second and its fourth part) and message.
void KeepRectificationReply(TradeLogEntry& entry, const protocol::TradeRectificationReply& reply);
