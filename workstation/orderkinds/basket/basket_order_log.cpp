/*
 * Carries the basket records of a day over to a later session and exports executed orders as text.
 * At saving, the records with a logged status leave the basket store as raw structures behind a
 * small header, a killed record followed by its order copy. Loading expects the host's download to
 * be in the store already: it finds each saved record's counterpart by key and fills in the saved
 * fields, adding no record of its own. The export is separate and reads live orders through the
 * order table.
 */
#include "workstation/orderkinds/basket/basket_order_log.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/text_file.h"
#include "platform/window/message_box.h"
#include "protocol/export_file_header.h"
#include "workstation/market/client_types.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orders/book/order_table.h"

namespace {

// ResetBasketLog replaces the object, so a reference obtained from BasketLog() must not be kept
// across a reset.
BasketLogState* g_log = new BasketLogState;

// The export header fills bytes 0 to 23, the record count stands at 24 and the basket serial at
// 28; LoadBasketOrderLog reads them at these places.
constexpr size_t kHeaderSize = 32;
// Records and order copies are stored as memory images, so a change to either structure also
// changes the file format.
constexpr size_t kLogRecordSize = sizeof(BasketOrderRecord);
constexpr size_t kCopySize = sizeof(OrderRecord);

int BasketLogBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const auto& box = BasketLog().hooks.showBox;
  return box ? box(owner, text, caption, type) : platform::MessageBox(owner, text, caption, type);
}

// Both passes of BasketOrderLogBytes use this test; if they differed, the count in the header
// would no longer match the records behind it.
bool Logged(uint16_t status) {
  return status == kBasketAccepted || status == kBasketDeleteRequested || status == kBasketPartDeleted ||
         IsKilledBasketStatus(status);
}

template <class T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The three values that tie a saved record to its downloaded counterpart. Store positions can't
// serve, since they may differ between sessions.
struct MergeKey {
  uint64_t basketOrderId;
  int64_t exchangeOrderId;
  int32_t scripCode;
  bool operator==(const MergeKey&) const = default;
};
struct MergeKeyHash {
  size_t operator()(const MergeKey& k) const noexcept {
    // The multipliers keep equal ids in two fields from cancelling each other under the exclusive
    // or.
    return std::hash<uint64_t>{}(k.basketOrderId) ^ (std::hash<int64_t>{}(k.exchangeOrderId) * 31) ^
           (std::hash<int32_t>{}(k.scripCode) * 1000003);
  }
};

std::filesystem::path LogPath(int32_t traderId) { return BasketFilePath(BasketOrderLogName(traderId)); }

}  // namespace

BasketLogState& BasketLog() { return *g_log; }
void ResetBasketLog() {
  delete g_log;
  g_log = new BasketLogState;
}

std::string BasketOrderLogName(int32_t traderId) {
  char name[48];
  std::snprintf(name, sizeof name, "\\LogFiles\\BktOrd.%03ld", long(traderId));
  return name;
}

std::string BasketOrderLogBytes(const BasketLogonInfo& logon, int32_t basketSerial) {
  const BasketStoreState& s = BasketStore();
  protocol::ExportFileHeader header{'N',          'B',         logon.memberId, logon.traderId, logon.day,   logon.month,
                                    logon.century, logon.year, logon.hour,     logon.minute,   logon.second};
  int32_t count = 0;
  // The count precedes the records in the file, hence a first pass just for counting.
  for (int32_t i = 0; i < s.count; ++i) count += Logged(s.records[size_t(i)].Status);
  std::string out;
  Append(out, header);
  Append(out, count);
  Append(out, basketSerial);
  for (int32_t i = 0; i < s.count; ++i) {
    // A copy, because OrderIndex may be set to -1 for the file while the store's record keeps its
    // value.
    BasketOrderRecord r = s.records[size_t(i)];
    if (!Logged(r.Status)) continue;
    // A killed record's OrderIndex points into the killed order table in memory and means nothing
    // to a later session, so the order itself is written after the record.
    const OrderRecord* copy = IsKilledBasketStatus(r.Status) ? KilledBasketOrderAt(r.OrderIndex) : nullptr;
    // A killed record whose copy is missing is written without one, so the reader stays in step.
    if (IsKilledBasketStatus(r.Status) && !copy) r.OrderIndex = -1;
    Append(out, r);
    if (copy) Append(out, *copy);
  }
  return out;
}

void SaveBasketOrderLog() {
  const BasketLogonInfo logon = BasketLog().hooks.logon();
  // Without a member or trader id, or for another user type, an existing log stays as it is.
  if (logon.memberId == 0 || logon.traderId == 0 || logon.userType != 0) return;
  const std::string bytes = BasketOrderLogBytes(logon, BasketStore().basketSerial);
  // Written aside and renamed: a failed write leaves yesterday's log whole.
  if (platform::ReplaceFileContents(LogPath(logon.traderId), bytes) != platform::ReplaceOutcome::kReplaced)
    BasketLogBox(0, "basket records not saved properly", "", platform::MB_OK);
}

void LoadBasketOrderLog() {
  BasketStoreState& s = BasketStore();
  const BasketLogonInfo logon = BasketLog().hooks.logon();
  const std::optional<std::string> file = platform::ReadWholeFile(LogPath(logon.traderId));
  if (!file) {
    // A missing log matters only when downloaded records are waiting for their details; with an
    // empty store it passes silently.
    if (s.count > 0)
      BasketLogBox(BasketLog().basketWindow, "BasketOrders file not found", "!Error!", platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  const std::string& bytes = *file;
  if (bytes.size() < kHeaderSize) return;
  protocol::ExportFileHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // A log of another day is left before anything in the store, the serial included, has changed.
  if (header.day != logon.day || header.month != logon.month) return;
  int32_t count, serial;
  std::memcpy(&count, bytes.data() + 24, 4);
  std::memcpy(&serial, bytes.data() + 28, 4);
  s.basketSerial = serial;

  std::unordered_map<MergeKey, int32_t, MergeKeyHash> downloaded;
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    // When two records share a key, emplace keeps the first, and only that one receives the saved
    // values.
    downloaded.emplace(MergeKey{r.BasketOrderId, r.ExchangeOrderId, r.ScripCode}, i);
  }
  // Whole records only, as many as the file holds; a torn end is dropped.
  size_t at = kHeaderSize;
  for (int32_t n = 0; n < count && at + kLogRecordSize <= bytes.size(); ++n) {
    BasketOrderRecord read;
    std::memcpy(&read, bytes.data() + at, kLogRecordSize);
    at += kLogRecordSize;
    // An index of -1 marks a killed record written without a copy, so the next bytes already
    // belong to the following record.
    if (IsKilledBasketStatus(read.Status) && read.OrderIndex != -1) {
      if (at + kCopySize > bytes.size()) break;
      OrderRecord copy;
      std::memcpy(&copy, bytes.data() + at, kCopySize);
      // The copy is consumed before the key lookup, so the position is right for the next record
      // even if this one matches nothing.
      at += kCopySize;
      while (size_t(s.killedCount) >= s.killed.size())
        if (!GrowKilledBasketOrders()) return;
      s.killed[size_t(s.killedCount)] = copy;
      // The saved index is replaced by the copy's place in the present killed table: with two
      // copies held, the next gets index 2.
      read.OrderIndex = s.killedCount++;
    }
    const auto it = downloaded.find({read.BasketOrderId, read.ExchangeOrderId, read.ScripCode});
    // The download decides which records exist; a saved one without a counterpart is passed over.
    if (it == downloaded.end()) continue;
    BasketOrderRecord& r = s.records[size_t(it->second)];
    r.BasketId = read.BasketId;
    r.BaseBasketId = read.BaseBasketId;
    r.MorvalValue = read.MorvalValue;
    r.BasketQty = read.BasketQty;
    r.Protection = read.Protection;
    r.Weightage = read.Weightage;
    std::memcpy(r.Tag, read.Tag, sizeof r.Tag);
    // The bytes come from a file and may fill the whole array, so the terminator is forced.
    r.Tag[sizeof r.Tag - 1] = '\0';
    // Only when both sides are killed does the saved index apply. For a live record OrderIndex
    // refers to the order table, and the killed index would point to an unrelated order.
    if (IsKilledBasketStatus(r.Status) && IsKilledBasketStatus(read.Status)) {
      r.OrderIndex = read.OrderIndex;
      r.Status = read.Status;
      std::memcpy(r.ClientId, read.ClientId, sizeof r.ClientId);
      r.ClientId[sizeof r.ClientId - 1] = '\0';
    }
    r.TotalWeightage = read.TotalWeightage;
  }
  RefreshBasketKeyIndex();
}

std::string BasketSaveLine(char side, int32_t executedQty, int32_t scripCode, std::string_view clientId,
                           std::string_view clientTypeName) {
  char line[160];
  // Side B, 100 executed, scrip 500, client C1 and type CLIENT give
  // "B|100|100|500|0|C1|EOTODY|CLIENT|G|". The views need no terminator because their lengths are
  // passed along.
  std::snprintf(line, sizeof line, "%c|%ld|%ld|%ld|%ld|%.*s|%s|%.*s|%c|\n", side, long(executedQty), long(executedQty),
                long(scripCode), 0L, int(clientId.size()), clientId.data(), "EOTODY", int(clientTypeName.size()),
                clientTypeName.data(), 'G');
  return line;
}

void SaveBasketOrderFile(uint64_t basketOrderId) {
  const std::string path = BasketLog().hooks.chooseSaveFile();
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    BasketLogBox(BasketLog().basketWindow, "Cannot open BasketOrder Save-file :  " + path, "Error!",
        platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  const BasketStoreState& s = BasketStore();
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    // Killed records are left out; their index belongs to the killed table, so OrderAt would
    // return some other order.
    if (r.BasketOrderId != basketOrderId || IsKilledBasketStatus(r.Status)) continue;
    const OrderRecord* o = OrderAt(r.OrderIndex);
    // The line carries the executed quantity, so an order with 30 of 100 executed is saved as 30
    // and one with nothing executed is omitted.
    if (!o || o->ExecutedQty <= 0) continue;
    const std::string line =
        BasketSaveLine(o->Side, o->ExecutedQty, o->ScripCode, BasketText(o->ClientId), GetClientTypeName(int16_t(o->ClientType)));
    std::fputs(line.c_str(), file);
  }
  std::fclose(file);
  BasketBuild().hooks.status("Basket saved in file:" + path, false);
}
