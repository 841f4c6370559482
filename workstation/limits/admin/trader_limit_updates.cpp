/*
 * Moves limits between the host's download pages, the pending edit and the shared limit tables.
 * StoreLimitsDownloadRecord appends decoded entries at nextRow and grows the tables when they are
 * full. ApplyLimitsToRow writes the edit into one existing row and carries it on to the main row
 * and the detail record. StageTraderLimitLogEntry builds a separate record from the same edit or
 * from a loaded file row. The edit, the hooks and the staged record are single static objects, so
 * the edit must be filled in before either of the last two runs.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace {

constexpr size_t kPageHeader = 12;
constexpr size_t kDownloadEntrySize = 52;
constexpr int32_t kMaxPageEntries = 18;

// Copies a text into a fixed field, trimmed of surrounding white space and
// always NUL-terminated.
template <size_t N>
void CopyTrimmed(char (&field)[N], const char* text, size_t length) {
  // Reading stops at length or at the first NUL, so a completely filled wire field needs no
  // terminator. The four bytes " AB " give first 1 and last 3, and two bytes are copied.
  size_t first = 0;
  while (first < length && text[first] != 0 && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  size_t last = first;
  while (last < length && text[last] != 0) ++last;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  // The zero fill supplies the terminator, since at most N - 1 bytes are copied over it.
  std::memset(field, 0, N);
  std::memcpy(field, text + first, std::min(last - first, N - 1));
}

// The seven limits, in the wire's order: gross buy, gross sell, net value,
// net buy and sell quantity, single order quantity and value.
template <class Row>
void SetLimits(Row& r, const int32_t (&v)[7]) {
  r.grossBuy = v[0];
  r.grossSell = v[1];
  r.netValue = v[2];
  r.netBuyQty = v[3];
  r.netSellQty = v[4];
  r.singleOrderQty = v[5];
  r.singleOrderValue = v[6];
}

template <class Row>
void LimitsOf(const Row& r, int32_t (&v)[7]) {
  // Must keep the order of SetLimits: values pass from one row type to another by position alone.
  const int32_t limits[7] = {r.grossBuy, r.grossSell, r.netValue, r.netBuyQty, r.netSellQty, r.singleOrderQty,
                             r.singleOrderValue};
  std::copy(limits, limits + 7, v);
}

}  // namespace

TraderLimitEdit& TraderLimitEditState() {
  static TraderLimitEdit edit;
  return edit;
}

TraderLimitUpdateHooks& TraderLimitUpdateHookState() {
  static TraderLimitUpdateHooks hooks;
  return hooks;
}

TraderLimitRecord& StagedTraderLimitRecord() {
  static TraderLimitRecord staged;
  return staged;
}

// Returns 1 only if every announced entry was stored. The count lies at byte 4 and the entries of
// 52 bytes start at byte 12. A page of 168 bytes that announces 5 has room for 3, so 3 are stored
// and the result is 0.
int StoreLimitsDownloadRecord(std::span<const uint8_t> page) {
  // The caller hands the page to the message screen first (window message 1660).
  if (page.size() < kPageHeader) return 0;
  TraderLimitTables& t = TraderLimitTablesState();
  if (!t.allocated) return 0;
  const int32_t announced = static_cast<int32_t>(protocol::LoadLe32(page.data() + 4));
  // The count is the host's word: never trust it past 18 or the bytes sent.
  const int32_t fit = static_cast<int32_t>((page.size() - kPageHeader) / kDownloadEntrySize);
  // A negative count becomes 0, which then differs from the announced one and gives the result 0.
  const int32_t count = std::clamp(announced, 0, std::min(kMaxPageEntries, fit));
  t.rowCount += count;
  for (int32_t e = 0; e < count; ++e) {
    // Room is made before d and m are bound, because growing a vector can move its elements.
    if (t.nextRow > t.lastIndex && !GrowTraderLimitTables()) return 0;
    const uint8_t* p = page.data() + kPageHeader + static_cast<size_t>(e) * kDownloadEntrySize;
    TraderLimitDetailRecord& d = t.details[t.nextRow];
    TraderLimitRecord& m = t.main[t.nextRow];
    d.traderId = static_cast<int32_t>(protocol::LoadLe32(p));
    CopyTrimmed(d.alias, reinterpret_cast<const char*>(p + 4), 12);
    d.NXActionId = protocol::LoadLe32(p + 16);
    d.BXActionId = protocol::LoadLe32(p + 20);
    int32_t limits[7];
    // Seven words of 4 bytes from byte 24 end at byte 52, exactly the entry size.
    for (int i = 0; i < 7; ++i) limits[i] = static_cast<int32_t>(protocol::LoadLe32(p + 24 + 4 * i));
    SetLimits(d, limits);
    m.traderId = d.traderId;
    std::memcpy(m.alias, d.alias, sizeof m.alias);
    SetFlagsFromRights(m, d.NXActionId, false);
    SetLimits(m, limits);
    ++t.nextRow;
    // nextRow has already moved on, so the row just stored is nextRow - 1.
    if (!t.firstDownloadEnded && d.traderId != 0)
      LogAdminAction(t.nextRow - 1, kAdminTraderLimitsDownloaded, "Download successful");
  }
  return count == announced ? 1 : 0;
}

// A row outside the used part of the chosen table is ignored, and no hook is called for it.
void ApplyLimitsToRow(int row, int inSearchCopy) {
  TraderLimitTables& t = TraderLimitTablesState();
  std::vector<TraderLimitRecord>& rows = inSearchCopy ? t.search : t.main;
  const int used = inSearchCopy ? t.searchCount : t.nextRow;
  if (row < 0 || row >= used || row >= static_cast<int>(rows.size())) return;
  const TraderLimitEdit& e = TraderLimitEditState();
  const TraderLimitUpdateHooks& hooks = TraderLimitUpdateHookState();
  TraderLimitRecord& r = rows[row];
  SetFlagsFromRights(r, e.rights, true);
  // Compared before the row is overwritten, while the old values are still there. These four
  // fields alone decide, so a change of quantities only is reported as false.
  if (hooks.riskLimitsChanged) {
    const bool same = r.grossBuy == e.grossBuy && r.grossSell == e.grossSell && r.netValue == e.netValue &&
                      r.tolerableLoss == e.tolerableLoss;
    hooks.riskLimitsChanged(r.traderId, !same);
  }
  int32_t edited[7];
  LimitsOf(e, edited);
  SetLimits(r, edited);
  r.tolerableLoss = e.tolerableLoss;
  if (e.branchGroupChanged) {
    CopyTrimmed(r.branch, e.branch.c_str(), e.branch.size());
    CopyTrimmed(r.traderGroup, e.group.c_str(), e.group.size());
  }
  // Without a branch or group edit the texts are empty and the last argument is true, so the
  // receiver can tell "not edited" from "set to empty".
  if (hooks.traderInfoChanged) {
    if (e.branchGroupChanged)
      hooks.traderInfoChanged(r.traderId, e.branch, e.group, e.tolerableLoss, false);
    else
      hooks.traderInfoChanged(r.traderId, "", "", e.tolerableLoss, true);
  }
  // The host's view is kept by main-table index: a search-copy row names its
  // main row, and the main row is updated too so both views agree.
  int mainRow = row;
  if (inSearchCopy) {
    mainRow = row < static_cast<int>(t.searchMainIndex.size()) ? t.searchMainIndex[row] : -1;
    if (mainRow >= 0 && mainRow < t.nextRow) {
      // The copy would also replace the main row's active status, so that is saved and put back.
      const char active = t.main[mainRow].active;
      t.main[mainRow] = r;
      t.main[mainRow].active = active;
    }
  }
  // A search row without a main row (-1) ends here, with its own copy changed and no detail record
  // touched.
  if (mainRow < 0 || mainRow >= static_cast<int>(t.details.size())) return;
  TraderLimitDetailRecord& d = t.details[mainRow];
  d.NXActionId = e.rights;
  d.BXActionId = e.reserved;
  SetLimits(d, edited);
}

// A valid fileRow supplies trader, alias and limits from the loaded row; any other value, such as
// -1, takes them from the edit. The rights flags come from the edit in both cases.
void StageTraderLimitLogEntry(int fileRow) {
  const TraderLimitTables& t = TraderLimitTablesState();
  const TraderLimitEdit& e = TraderLimitEditState();
  TraderLimitRecord& s = StagedTraderLimitRecord();
  s = TraderLimitRecord{};
  SetFlagsFromRights(s, e.rights, false);
  if (fileRow >= 0 && fileRow < t.fileCount && fileRow < static_cast<int>(t.fileRows.size())) {
    const TraderLimitRecord& f = t.fileRows[fileRow];
    s.traderId = f.traderId;
    std::memcpy(s.alias, f.alias, sizeof s.alias);
    int32_t limits[7];
    LimitsOf(f, limits);
    SetLimits(s, limits);
    return;
  }
  s.traderId = e.traderId;
  std::memcpy(s.alias, e.alias, sizeof s.alias);
  // The fixed-size copy may bring over an alias without a NUL, so the last byte is forced to 0.
  s.alias[sizeof s.alias - 1] = 0;
  int32_t limits[7];
  LimitsOf(e, limits);
  SetLimits(s, limits);
}

void ClearUncheckedRight(int column, bool ticked) {
  namespace r = trader_rights;
  // Indexed by column, so the order is part of the rule. Columns 7 and 8 hold 0: its complement
  // has all bits set, and the rights stay as they are.
  static const uint32_t kColumnBits[13] = {r::kMemberQuery, r::kBasket,  r::kAvmScrips, r::kClientRegistration,
                                           r::kAuction,     r::kOddLot,  r::k6A7A,      0,
                                           0,               r::kStopLoss, r::kClientRectify, r::kExercise,
                                           r::kBlockDeal};
  // A tick adds no right here; this function can only take one away.
  if (ticked || column < 0 || column > 12) return;
  TraderLimitEditState().rights &= ~kColumnBits[column];
}
