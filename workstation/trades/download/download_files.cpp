/*
 * Turns downloaded pages of trades, broker query entries and order log entries into file records
 * and writes them out. Each Save function asks DownloadPageEntryCount how many entries can be
 * read, copies them out one by one, converts each with its Downloaded...Record function and writes
 * the result. Scrip texts come from the lookup in the DownloadRecordContext, which also supplies
 * the settlement number and financial year. File names and headers are built separately from the
 * chosen date row.
 */
#include "workstation/trades/download/download_files.h"

#include <cstring>

#include "workstation/market/client_types.h"

namespace {

// Formats with only three conversions leave d unused, which printf permits.
std::string Format(const char* format, int a, int b, int c, int d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The first 11 characters of the master's id and its ISIN, or " " for both.
template <class Record>
void FillFromMaster(Record& r, int32_t scripCode, const DownloadRecordContext& c) {
  const ScripMasterRecord* scrip = c.scrip ? c.scrip(scripCode) : nullptr;
  if (!scrip) {
    // Reported for each entry, so a scrip code that occurs on several entries is reported several
    // times. The record is still written, with blank texts.
    if (c.missingScrip) c.missingScrip(scripCode);
    CopyFileText(r.scripId, " ");
    CopyFileText(r.isin, " ");
    return;
  }
  CopyFileText(r.scripId, std::string_view(scrip->ScripId, 11));
  CopyFileText(r.isin, scrip->Isin);
}

template <class Entry>
Entry EntryAt(const uint8_t* page, int32_t i) {
  Entry e;
  // Copied bytewise because an entry inside the page need not be aligned for its type. The index
  // must stay below the result of DownloadPageEntryCount, as nothing is checked here.
  std::memcpy(&e, page + sizeof(protocol::BrokerQueryFilePageHead) + size_t(i) * sizeof(Entry), sizeof e);
  return e;
}

// A null file counts as a failed write, so the Save functions return -1 for a file that was not
// opened, but only once there is an entry to write to it.
bool Write(std::FILE* f, const void* record, size_t size) { return f && std::fwrite(record, size, 1, f) == 1; }

}  // namespace

// Takes full years and years since 1900 alike: 2024 and 124 both give 24. Adding 100 keeps
// negative input in range, so -1 gives 99.
int TwoDigitYear(int number) { return ((number % 100) + 100) % 100; }

// Kind 'T' gives two names, the normal file first and the odd lot file second; an unknown kind
// gives an empty list. For 5 March 2024 and trader 7 the first name ends in Tr050324.B07.
std::vector<std::string> BuildDownloadFileNames(char kind, const DownloadDateRow& row, int32_t traderId) {
  const int yy = TwoDigitYear(row.year);
  switch (kind) {
    case 'T':
      return {Format("Trade\\Normal\\Tr%02d%02d%02d.B%02d", row.day, row.month, yy, traderId),
              Format("Trade\\Odd Lot\\To%02d%02d%02d.B%02d", row.day, row.month, yy, traderId)};
    case 'B': return {Format("Br%02d%02d%02d.BIN", row.day, row.month, yy)};
    case 'O': return {Format("Bo%02d%02d%02d.BIN", row.day, row.month, yy)};
    default: return {};
  }
}

protocol::ExportFileHeader DownloadFileHeader(const DownloadDateRow& row, uint8_t fileType, uint8_t fileKind,
                                              const TradeFileSession& now) {
  // Only the date is replaced by that of the downloaded day; the other session values stay as they
  // are in now.
  TradeFileSession s = now;
  s.day = row.day;
  s.month = row.month;
  s.century = row.century;
  s.year = uint8_t(TwoDigitYear(row.year));
  return MakeExportFileHeader(fileType, fileKind, s);
}

// Decides which of the two trade files a record goes to; kinds other than these three go to the
// normal file.
bool IsOddLotDownloadKind(char kind) { return kind == 'O' || kind == 'D' || kind == 'X'; }

protocol::TradeFile DownloadedTradeRecord(const protocol::TradeDownloadEntry& e, const DownloadRecordContext& c) {
  // Value-initialized because the whole struct is written to the file, and a member left
  // unassigned below must not carry stray bytes.
  protocol::TradeFile r{};
  r.scripCode = e.scripCode;
  FillFromMaster(r, e.scripCode, c);
  r.tradeNumber = e.tradeNumber;
  r.rate = e.rate;
  r.quantity = e.quantity;
  // A confirmation word of -1 means there is none. The file shows that as 0, and the second word
  // is then dropped too, whatever it holds.
  const bool none = e.confirmationWord == -1;
  r.confirmationWord = none ? 0 : e.confirmationWord;
  r.secondWord = none ? 0 : e.secondWord;
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", e.time[0], e.time[1], e.time[2]);
  CopyFileText(r.tradeTime, text);
  // The entry holds day, month and years since 1900 in that order, so 5, 3, 124 becomes
  // 2024/03/05. TradeRecord keeps its date the other way round, year first.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", e.date[2] + 1900, e.date[1], e.date[0]);
  CopyFileText(r.tradeDate, text);
  CopyFileText(r.orderTime, e.orderTime);
  CopyFileText(r.clientId, e.clientId);
  r.side = e.side;
  r.kind = e.kind;
  r.orderId = e.orderNumber;
  CopyFileText(r.clientTypeName, GetClientTypeName(int16_t(e.clientType)));
  CopyFileText(r.group, e.group);
  // Only the low 16 bits of the settlement number fit the file's field.
  r.settlementNumber = uint16_t(c.settlementNumber);
  r.financialYear = c.financialYear;
  return r;
}

protocol::BrokerQueryFileRecord DownloadedBrokerQueryRecord(const protocol::BrokerQueryDownloadEntry& e,
                                                            const DownloadRecordContext& c) {
  protocol::BrokerQueryFileRecord r{};
  r.firstWord = e.firstWord;
  r.secondWord = e.secondWord;
  r.scripCode = e.scripCode;
  FillFromMaster(r, e.scripCode, c);
  r.rate = e.rate;
  r.quantity = e.quantity;
  // Same rule as for trades: -1 in the first confirmation word clears both words in the file.
  const bool none = e.confirmationWord == -1;
  r.confirmationWord = none ? 0 : e.confirmationWord;
  r.secondConfirmationWord = none ? 0 : e.secondConfirmationWord;
  char text[24];
  std::snprintf(text, sizeof text, "%02hd:%02hd:%02hd", short(e.hour), short(e.minute), short(e.second));
  CopyFileText(r.time, text);
  // The year counts from 1900, so year 124, month 3, day 5 is written as 2024/03/05.
  std::snprintf(text, sizeof text, "%04hd/%02d/%02hd", short(e.year + 1900), e.month, short(e.day));
  CopyFileText(r.date, text);
  CopyFileText(r.orderTime, e.orderTime);
  CopyFileText(r.clientId, e.clientId);
  r.orderNumber = e.orderNumber;
  r.kind = e.kind;
  r.side = e.side;
  r.tradeNumber = e.tradeNumber;
  CopyFileText(r.clientTypeName, GetClientTypeName(int16_t(e.clientType)));
  CopyFileText(r.group, e.group);
  r.settlementNumber = uint16_t(c.settlementNumber);
  r.financialYear = c.financialYear;
  return r;
}

protocol::OrderLogFileRecord DownloadedOrderLogRecord(const protocol::OrderLogDownloadEntry& e,
                                                      const DownloadRecordContext& c) {
  protocol::OrderLogFileRecord r{};
  r.firstWord = e.firstWord;
  r.secondWord = e.secondWord;
  r.scripCode = e.scripCode;
  // FillFromMaster would also write an ISIN, which is not filled for this record, so the lookup is
  // done here for the scrip id alone.
  const ScripMasterRecord* scrip = c.scrip ? c.scrip(e.scripCode) : nullptr;
  if (scrip) {
    CopyFileText(r.scripId, std::string_view(scrip->ScripId, 11));
  } else {
    if (c.missingScrip) c.missingScrip(e.scripCode);
    CopyFileText(r.scripId, " ");
  }
  r.quantity = e.quantity;
  r.revealedQuantity = e.revealedQuantity;
  r.limitRate = e.limitRate;
  r.triggerRate = e.triggerRate;
  r.furtherRate = e.furtherRate;
  r.orderNumber = e.orderNumber;
  r.retention = e.retention;
  r.clientType = e.clientType;
  r.eventCode = e.eventCode;
  CopyFileText(r.clientId, e.clientId);
  r.kind = e.kind;
  r.side = e.side;
  char text[24];
  // Day first here, unlike the trade and broker query files: the same day is written as
  // 05/03/2024.
  std::snprintf(text, sizeof text, "%02hd/%02d/%04hd", short(e.day), e.month, short(e.year + 1900));
  CopyFileText(r.date, text);
  std::snprintf(text, sizeof text, "%02hd:%02hd:%02hd", short(e.hour), short(e.minute), short(e.second));
  CopyFileText(r.time, text);
  CopyFileText(r.hostMessage, e.hostMessage);
  return r;
}

// Gives the number of entries that may be read, limited by the count in the page, the room of a
// page and the bytes received. A page with no data, a short head or a count of zero or less gives
// 0.
int32_t DownloadPageEntryCount(const uint8_t* page, size_t length, size_t entrySize, int32_t pageRoom) {
  constexpr size_t kHead = sizeof(protocol::BrokerQueryFilePageHead);
  if (!page || length < kHead) return 0;
  int32_t count = 0;
  std::memcpy(&count, page + 4, sizeof count);
  if (count <= 0) return 0;
  // Whole entries only: with 250 bytes after the head and entries of 100 bytes, a stated count of
  // 5 is cut to 2.
  const int32_t fits = int32_t((length - kHead) / entrySize);
  if (count > pageRoom) count = pageRoom;
  return count < fits ? count : fits;
}

// Returns the number of entries written, or -1 at the first failed write. Records written before
// the failure stay in their files, so -1 does not mean that nothing was saved.
int32_t SaveTradeDownloadPage(const uint8_t* page, size_t length, std::FILE* normal, std::FILE* oddLot,
                              const DownloadRecordContext& c) {
  const int32_t n = DownloadPageEntryCount(page, length, sizeof(protocol::TradeDownloadEntry),
                                           protocol::kTradePageEntries);
  for (int32_t i = 0; i < n; ++i) {
    const protocol::TradeFile r = DownloadedTradeRecord(EntryAt<protocol::TradeDownloadEntry>(page, i), c);
    // The kind alone picks the file, so one page can feed both, and each keeps the page's order.
    if (!Write(IsOddLotDownloadKind(r.kind) ? oddLot : normal, &r, sizeof r)) return -1;
  }
  return n;
}

int32_t SaveBrokerQueryDownloadPage(const uint8_t* page, size_t length, std::FILE* file,
                                    const DownloadRecordContext& c) {
  const int32_t n = DownloadPageEntryCount(page, length, sizeof(protocol::BrokerQueryDownloadEntry),
                                           protocol::kBrokerQueryPageEntries);
  for (int32_t i = 0; i < n; ++i) {
    const protocol::BrokerQueryFileRecord r =
        DownloadedBrokerQueryRecord(EntryAt<protocol::BrokerQueryDownloadEntry>(page, i), c);
    // Stops at the first failure, leaving the later entries of the page unwritten.
    if (!Write(file, &r, sizeof r)) return -1;
  }
  return n;
}

// Has the same results as the other two Save functions: 0 for a page without usable entries, -1
// for a failed write.
int32_t SaveOrderLogDownloadPage(const uint8_t* page, size_t length, std::FILE* file, const DownloadRecordContext& c) {
  const int32_t n = DownloadPageEntryCount(page, length, sizeof(protocol::OrderLogDownloadEntry),
                                           protocol::kOrderLogPageEntries);
  for (int32_t i = 0; i < n; ++i) {
    const protocol::OrderLogFileRecord r =
        DownloadedOrderLogRecord(EntryAt<protocol::OrderLogDownloadEntry>(page, i), c);
    if (!Write(file, &r, sizeof r)) return -1;
  }
  return n;
}
