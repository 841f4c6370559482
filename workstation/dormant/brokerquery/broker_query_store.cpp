/*
 * Keeps the downloaded trades in blocks of rows and writes them to the day's export file.
 * AllocBrokerQueryStore must succeed first, since AddBrokerQueryPage stores nothing while `held`
 * is false. Pages then fill rows at rowCount, and a new block is added as soon as the last free
 * row is used. SaveBrokerQueryFile turns each counted row into a file record through
 * BrokerQueryRecordOf, asking the lookups for what the row does not hold. Once a growth has
 * failed, growthFailed stops further rows until the next AllocBrokerQueryStore.
 */
#include "workstation/dormant/brokerquery/broker_query_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace protocol;

namespace {

template <size_t N>
void Put(char (&to)[N], std::string_view text) {
  // Clearing first and copying at most N - 1 bytes keeps the text zero-terminated and leaves no
  // old bytes behind it.
  std::memset(to, 0, N);
  std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}
template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  std::memset(to, 0, N);
  // The source may fill its field without a terminator, so strnlen never looks past M. The
  // shortest of the three lengths wins.
  std::memcpy(to, from, std::min({N - 1, M, strnlen(from, M)}));
}

}  // namespace

bool AllocBrokerQueryStore(BrokerQueryStore& store) {
  store.rows.Clear();
  store.rowCount = 0;
  store.growthFailed = false;
  // The block added here gives the first 2000 rows; `held` records whether it could be had.
  store.held = store.rows.AddBlock(BrokerQueryRow{}, store.rowLimit);
  return store.held;
}

int32_t InitBrokerQueryRows(BrokerQueryStore& store, int32_t first) {
  const int32_t last = first + kBrokerQueryBlockRows - 1;
  for (int32_t i = first; i <= last; ++i) {
    if (BrokerQueryRow* r = store.rows.At(i)) *r = BrokerQueryRow{};
  }
  return last;
}

bool GrowBrokerQueryStore(BrokerQueryStore& store) {
  // The old capacity is the index of the first new row, so it has to be read before the block is
  // added.
  const int32_t first = store.rows.Capacity();
  if (!store.rows.AddBlock(BrokerQueryRow{}, store.rowLimit)) {
    store.growthFailed = true;
    return false;
  }
  InitBrokerQueryRows(store, first);
  return true;
}

void FreeBrokerQueryStore(BrokerQueryStore& store) {
  store.rows.Clear();
  store.held = false;
  store.rowCount = 0;
}

int32_t AddBrokerQueryPage(BrokerQueryStore& store, const uint8_t* page, size_t length, const BrokerQueryLookups& lookups,
                           const std::function<void(int32_t)>& listed, bool* growFailure) {
  if (!store.held) return 0;
  // The count in the page is not taken at its word: it is held to ten and to the whole entries
  // that fit in `length` after the 8 header bytes.
  const size_t n = ClampedEntryCount(page, std::min(length, sizeof(BrokerQueryPage)), 8, sizeof(BrokerQueryPageEntry), 10);
  int32_t stored = 0;
  for (size_t i = 0; i < n; ++i) {
    BrokerQueryRow* row = store.rows.At(store.rowCount);
    if (!row || store.growthFailed) break;
    BrokerQueryPageEntry e;
    // Copied out because an entry inside a byte buffer need not be aligned for its type.
    std::memcpy(&e, page + 8 + i * sizeof e, sizeof e);
    *row = BrokerQueryRow{};
    row->word0 = e.word0;
    row->traderId = e.traderId;
    const std::optional<std::string> id = lookups.scripIdOfCode ? lookups.scripIdOfCode(e.scripCode) : std::nullopt;
    // An unknown code still gets a row, with asterisks for its id, so the trade is not lost from
    // the list or the file.
    Put(row->scripId, id ? std::string_view(*id) : std::string_view("*******************************"));
    row->rate = e.rate;
    row->quantity = e.quantity;
    row->word12 = e.word12, row->word24 = e.word24, row->word28 = e.word28;
    char text[32];
    // The remainder by 100 keeps each part at two digits, so the text fits its 9 bytes: 9, 5, 7
    // gives "09:05:07".
    std::snprintf(text, sizeof text, "%02hd:%02hd:%02hd", short(uint8_t(e.hour) % 100), short(uint8_t(e.minute) % 100),
                  short(uint8_t(e.second) % 100));
    Put(row->time, text);
    // The year counts from 1900 and the month is used as it comes: 126, 3, 7 gives "2026/03/07".
    std::snprintf(text, sizeof text, "%04hd/%02d/%02hd", short(e.year + 1900), int(uint8_t(e.month) % 100),
                  short(uint8_t(e.day) % 100));
    Put(row->date, text);
    CopyField(row->text52, e.text52);
    CopyField(row->clientId, e.clientId);
    row->side = e.side ? e.side : ' ';
    row->clientType = e.clientType;
    row->orderNumber = e.orderNumber;
    row->orderSuffix = e.orderSuffix;
    // Called when the row is filled but before rowCount moves on, so the index passed is that of
    // this row.
    if (listed) listed(store.rowCount);
    ++store.rowCount;
    ++stored;
    // Growing right after the last free row is filled means the next entry finds its row ready. If
    // it fails, the row just stored still counts. Later pages stop at the check above before they
    // get here, so the caller hears of the failure only once.
    if (store.rowCount >= store.rows.Capacity() && !GrowBrokerQueryStore(store) && growFailure) *growFailure = true;
  }
  return stored;
}

BrokerQueryFileRecord BrokerQueryRecordOf(const BrokerQueryRow& row, const BrokerQueryLookups& lookups,
                                          uint16_t settlementNumber, int32_t financialYear) {
  BrokerQueryFileRecord r{};
  r.firstWord = uint32_t(row.word0);
  r.secondWord = uint32_t(row.traderId);
  const std::string_view id(row.scripId, strnlen(row.scripId, sizeof row.scripId));
  const std::optional<BrokerQueryLookups::Scrip> scrip = lookups.scripOfId ? lookups.scripOfId(id) : std::nullopt;
  r.scripCode = scrip ? scrip->code : 0;
  Put(r.scripId, id.substr(0, 11));
  r.rate = row.rate;
  r.quantity = row.quantity;
  // A word24 of -1 means there are no confirmation words, and both go out as 0.
  r.confirmationWord = row.word24 == -1 ? 0 : row.word24;
  r.secondConfirmationWord = row.word24 == -1 ? 0 : row.word28;
  // These copies take the width of the record's field, so the row's arrays must be at least that
  // wide.
  std::memcpy(r.time, row.time, sizeof r.time);
  std::memcpy(r.date, row.date, sizeof r.date);
  std::memcpy(r.orderTime, row.text52, sizeof r.orderTime);  // the entry's text at 52
  std::memcpy(r.clientId, row.clientId, sizeof r.clientId);
  r.orderNumber = row.orderNumber;
  r.kind = row.orderSuffix;
  r.side = row.side;
  r.tradeNumber = uint32_t(row.word12);
  Put(r.clientTypeName, lookups.clientTypeName ? lookups.clientTypeName(row.clientType) : std::string("CLIENT"));
  Put(r.isin, scrip ? std::string_view(scrip->isin) : std::string_view(" "));
  // The group takes the record's 20 bytes from 132 (the 4 of the group field and the 16 zero ones).
  char group[20] = {};
  const std::string g = scrip ? scrip->group : std::string(" ");
  // At most 19 bytes, which leaves the last of the 20 zero. The copy goes through the record's
  // address because a group longer than 4 characters runs on past its own field.
  std::memcpy(group, g.data(), std::min<size_t>(g.size(), 19));
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + offsetof(BrokerQueryFileRecord, group), group, sizeof group);
  r.settlementNumber = settlementNumber;
  r.financialYear = financialYear;
  return r;
}

int SaveBrokerQueryFile(const BrokerQueryStore& store, const std::string& path, const BrokerQueryLookups& lookups,
                        const BrokerQueryFileHeaderValues& h) {
  // An empty store returns before the file is opened, so a file already written is not truncated.
  if (store.rowCount <= 0) return 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 1;
  ExportFileHeader header{};
  header.fileType = 'V';
  header.fileKind = 'B';
  header.memberId = h.memberId;
  header.traderId = h.traderId;
  header.day = uint16_t(h.day), header.month = uint16_t(h.month), header.century = uint16_t(h.century);
  header.year = uint16_t(h.year), header.hour = uint16_t(h.hour), header.minute = uint16_t(h.minute);
  header.second = uint16_t(h.second);
  bool whole = std::fwrite(&header, sizeof header, 1, f) == 1;
  std::vector<BrokerQueryFileRecord> block;
  block.reserve(size_t(std::min(store.rowCount, kBrokerQueryBlockRows)));
  for (int32_t i = 0; i < store.rowCount && whole; ++i) {
    block.push_back(BrokerQueryRecordOf(*store.rows.At(i), lookups, h.settlementNumber, h.financialYear));
    // Written out when the buffer is full or at the last row, so a part-filled block is not left
    // behind.
    if (block.size() == block.capacity() || i + 1 == store.rowCount) {
      whole = std::fwrite(block.data(), sizeof(BrokerQueryFileRecord), block.size(), f) == block.size();
      block.clear();
    }
  }
  // fclose comes first in the condition so that it runs even after a failed write. Its result
  // counts too, because buffered bytes may only reach the disk there.
  whole = std::fclose(f) == 0 && whole;
  return whole ? 0 : 1;
}

std::string BrokerQueryRateText(int32_t rate) {
  char text[32];
  const int64_t r = rate;
  // Widened to 64 bits before the sign is turned, since the lowest 32-bit value has no positive
  // twin. The sign goes before the padding: 12550 gives "   125.50" and -12550 gives "-   125.50".
  const int64_t m = r < 0 ? -r : r;
  std::snprintf(text, sizeof text, "%s%6lld.%02d", r < 0 ? "-" : "", static_cast<long long>(m / 100), int(m % 100));
  return text;
}
