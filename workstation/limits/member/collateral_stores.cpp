/*
 * Keeps the downloaded collateral master and PD records in two growing stores and formats PD
 * records as a text report. The stores sit in one shared object: allocation gives each its first
 * block, an init call clears a block and sets where filling starts, and the page functions then
 * add the entries of each arriving page. The two stores count differently, which matters to code
 * that walks them. Failures to get memory come back as false with a text in the optional error
 * string.
 */
#include "workstation/limits/member/collateral_stores.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "protocol/collateral.h"

namespace {

// The source may fill its whole field without a terminator, so the length search stops at
// fromSize. Longer text is cut to N - 1 characters, and the result is terminated in each case.
template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t fromSize) {
  const size_t n = std::min(strnlen(from, fromSize), N - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// Starts the store afresh with one block of blank records, dropping what it held. The count and
// the last usable index are set only once the memory is there.
template <class Record>
bool Allocate(CollateralStore<Record>& store) {
  try {
    store.records.assign(size_t(kCollateralStoreStep), Record{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  store.count = 0;
  store.lastUsable = kCollateralStoreStep - 1;
  return true;
}

// Makes `index` usable, growing by 100 records at a time.
template <class Record>
bool Reach(CollateralStore<Record>& store, int32_t index, std::string* error, std::string_view message) {
  while (index > store.lastUsable) {
    try {
      store.records.resize(size_t(store.lastUsable + 1 + kCollateralStoreStep), Record{});
    } catch (const std::bad_alloc&) {
      if (error) *error = message;
      return false;
    }
    // Moved only after the resize has succeeded, so that the index never promises records that do
    // not exist.
    store.lastUsable += kCollateralStoreStep;
  }
  return true;
}

// Blanks one step of records from `start`, makes `start` the count and returns the last blanked
// index: with a step of 100, a start of 100 clears 100 to 199 and returns 199. Records before the
// start are kept, and a negative start is taken as 0.
template <class Record>
int32_t Init(CollateralStore<Record>& store, int32_t start) {
  if (start < 0) start = 0;
  Reach(store, start + kCollateralStoreStep - 1, nullptr, {});
  std::fill(store.records.begin() + start, store.records.begin() + start + kCollateralStoreStep, Record{});
  store.count = start;
  return start + kCollateralStoreStep - 1;
}

// Entries a page of `length` bytes really holds: the count, at most the page's
// room, at most what arrived.
int32_t EntriesIn(int16_t count, size_t length, size_t first, size_t entrySize, int room) {
  // The sign test must come before the cast to size_t, which would turn a negative count into a
  // huge one. The division drops an entry that arrived in part: with a count of 5 and bytes for
  // three and a half entries the result is 3.
  if (count <= 0 || length <= first) return 0;
  return int32_t(std::min({size_t(count), size_t(room), (length - first) / entrySize}));
}

}  // namespace

CollateralStores& Collateral() {
  static CollateralStores stores;
  return stores;
}

bool AllocCollateralPdData(std::string* error) {
  if (Allocate(Collateral().pd)) return true;
  if (error) *error = "Collateral PD Data : Memory Allocation Failure";
  return false;
}

bool AllocCollateralMasterData(std::string* error) {
  if (Allocate(Collateral().master)) return true;
  if (error) *error = "Collateral Master Data: Memory Allocation Failure";
  return false;
}

int32_t InitCollateralMasterRecords(int32_t start) { return Init(Collateral().master, start); }

int32_t InitCollateralPdRecords(int32_t start) {
  // Held to 0 or more in the same way as Init does, so that the downloaded count and the store's
  // count start out equal.
  Collateral().downloadedPd = std::max(start, 0);
  return Init(Collateral().pd, start);
}

bool StoreMemberMasterPage(const uint8_t* page, size_t length, std::string* error) {
  using protocol::MemberMasterPage;
  // A page too short to reach its entries is skipped and still reported as success; false is left
  // for memory failures.
  if (!page || length < offsetof(MemberMasterPage, entries)) return true;
  CollateralStores& c = Collateral();
  // The bytes are copied into a zeroed local page, so a short page leaves zeros behind it and the
  // source needs no alignment.
  MemberMasterPage p{};
  std::memcpy(&p, page, std::min(length, sizeof p));
  c.bankName.assign(p.bankName, strnlen(p.bankName, sizeof p.bankName));
  const int32_t n = EntriesIn(p.entryCount, length, offsetof(MemberMasterPage, entries), sizeof p.entries[0],
                              protocol::kMemberMasterEntriesPerPage);
  for (int32_t i = 0; i < n; ++i) {
    // Here the count is the index of the last record written: from a count of 0 the first entry
    // goes to index 1.
    const int32_t at = c.master.count + 1;
    if (!Reach(c.master, at, error, "Collateral Master Data : Memory Expansion Failure")) return false;
    // Taken after Reach, because growing the store can move the records.
    CollateralMasterRecord& r = c.master.records[size_t(at)];
    r.memberId = p.entries[i].memberId;
    CopyText(r.accountNumber, p.entries[i].accountNumber, sizeof p.entries[i].accountNumber);
    CopyText(r.memberName, p.entries[i].memberName, sizeof p.entries[i].memberName);
    ++c.master.count;
  }
  return true;
}

bool AppendCollateralPdRecord(const CollateralPdRecord& record, std::string* error) {
  CollateralStores& c = Collateral();
  if (!Reach(c.pd, c.pd.count, error, "Collateral PD Data : Memory Expansion Failure")) return false;
  // Unlike in the master store, the count is the next free index, so the first record after a
  // count of 0 goes to index 0.
  c.pd.records[size_t(c.pd.count++)] = record;
  return true;
}

bool StoreCollateralPdPage(const uint8_t* page, size_t length, std::string* error) {
  using protocol::CollateralDataPage;
  if (!page || length < offsetof(CollateralDataPage, entries)) return true;
  CollateralDataPage p{};
  std::memcpy(&p, page, std::min(length, sizeof p));
  const int32_t n = EntriesIn(p.entryCount, length, offsetof(CollateralDataPage, entries), sizeof p.entries[0],
                              protocol::kCollateralEntriesPerPage);
  for (int32_t i = 0; i < n; ++i) {
    const protocol::CollateralPdEntry& e = p.entries[i];
    CollateralPdRecord r;
    r.memberId = e.memberId;
    CopyText(r.memberName, e.memberName, sizeof e.memberName);
    CopyText(r.accountNumber, e.accountNumber, sizeof e.accountNumber);
    r.day = e.day, r.month = e.month, r.year = e.year;
    r.hour = e.hour, r.minute = e.minute, r.second = e.second;
    r.amount = e.amount;
    if (!AppendCollateralPdRecord(r, error)) return false;
    // Counts only records that came in pages; a direct AppendCollateralPdRecord call raises the
    // store's count alone.
    ++Collateral().downloadedPd;
  }
  return true;
}

std::string CollateralExportFileName(int day, int month, int year) {
  char name[32];
  // Two digits each for day, month and year: 5, 3, 2024 gives "COLL050324.cpd".
  std::snprintf(name, sizeof name, "COLL%02d%02d%02d.cpd", day % 100, month % 100, year % 100);
  return name;
}

std::string FormatCollateralReport(const std::vector<CollateralPdRecord>& records, int day, int month, int year) {
  const std::string dashes = std::string(116, '-') + "\n";
  char line[512];
  std::string out;
  std::snprintf(line, sizeof line, "\t\t\t\t\t%s\n", "The KUDRIN Stock Exchange Ltd.");
  out += line;
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", day % 100, month % 100, year % 10000);
  std::snprintf(line, sizeof line, "    \t\t\t\tCash Depo.(Addl. Liq. Assets) - Cash Seg. : Date %s\n", date);
  out += line;
  out += dashes;
  std::snprintf(line, sizeof line, "%s|  %s    |    %s   |  %s    |            %s                 |      %s     |\n",
                "Sr No.", "Account No", "Amount", "MemberId", "Member Name", "date:time");
  out += line;
  out += dashes;
  int serial = 1;
  for (const CollateralPdRecord& r : records) {
    // The amount is in hundredths and is printed without floating point. The remainder of a
    // negative amount is negative too, so labs keeps a second minus sign out: -12345 prints as
    // -123.45. The record's year counts from 1900, so 124 prints as 2024, whereas the report's own
    // date takes the full year.
    std::snprintf(line, sizeof line,
                  "%-3d%4c%-16s%1c%10" PRId64 ".%02ld%1c          %4" PRId64 "%1c%40s%1c%02d%1c%02d%1c%04d%1c%02d%1c%02d%1c%02d %1c\n",
                  serial++, '|', r.accountNumber, '|', r.amount / 100, std::labs(long(r.amount % 100)), '|',
                  int64_t(r.memberId), '|', r.memberName, '|', int(r.day), '-', int(r.month), '-',
                  int(r.year) + 1900, ':', int(r.hour), ':', int(r.minute), ':', int(r.second), '|');
    out += line;
  }
  out += dashes;
  return out;
}
