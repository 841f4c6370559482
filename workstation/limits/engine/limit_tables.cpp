/*
 * Fills and looks up the trader's limits: the totals per segment, a row per scrip of the master,
 * the rows of the limits window and the rows per scrip group. It all sits in the one engine that
 * Limits() returns. The methods take mutex_ before they touch it, and LimitEngineInternals does
 * the shared work for callers that already hold that lock. StoreSegmentLimits and
 * LoadSelfLimitRows come before ApplyDefaultScripLimits, which combines the two, and
 * AllocGroupLimitData comes before BuildGroupLimitTable.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "workstation/limits/engine/limit_internals.h"
#include "workstation/market/sort_comparators.h"

namespace {
constexpr int32_t kWindowRowsStep = 50;
constexpr int32_t kGroupRowsStep = 10;

// Bits 29 and 30 are masked out and bits 18, 20, 23 to 26 and 28 are forced on, so none of these
// count. Of the rest, bits 0 to 17, 19, 21, 22 and 27 must be set and bit 31 clear. The smallest
// word that passes is 0x086BFFFF, which becomes 0x1FFFFFFF once 0x17940000 is or'ed in.
bool UnrestrictedRights(uint32_t word) { return ((word & 0x9FFFFFFFu) | 0x17940000u) == 0x1FFFFFFFu; }
char Bit(uint32_t word, int bit) { return (word >> bit) & 1u ? 'Y' : 'N'; }

// The table at `rows` rows, new rows as `fill`; false when the memory is not
// there (the table is then as it was).
template <class Row>
bool Resized(std::vector<Row>& table, size_t rows, const Row& fill) {
  try {
    // A resize that runs out of memory leaves the vector untouched, so callers can go on with the
    // old table after a false. One that succeeds may move the rows, which ends pointers and
    // references into the table.
    table.resize(rows, fill);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Blanks at most fifty rows from `first`, fewer when the table ends sooner and none when `first`
// lies past the end.
void ZeroWindowRows(std::vector<ScripWiseLimitRecord>& window, size_t first) {
  const size_t end = std::min(window.size(), first + size_t(kWindowRowsStep));
  for (size_t i = first; i < end; ++i) {
    ScripWiseLimitRecord& row = window[i];
    row.scripCode = row.buyLimitQty = row.sellLimitQty = 0;
    row.availBuyQty = row.availSellQty = row.usedBuyQty = row.usedSellQty = 0;
    row.scripId[0] = 0;
    // 0 is the index of a real master record, so a blank row carries -1 instead.
    row.masterIndex = -1;
  }
}

// Returns the index of the last row it reset, or first - 1 when there was none. In a table of 15
// rows, a call for 10 rows from row 10 resets rows 10 to 14 and returns 14.
int32_t ResetGroupRows(std::vector<GroupLimitRecord>& groups, int32_t first, int32_t count) {
  int32_t last = first - 1;
  for (int32_t i = std::max(first, 0); i < first + count && size_t(i) < groups.size(); ++i) {
    groups[size_t(i)] = GroupLimitRecord{};  // trader 0, the four values -1.0
    last = i;
  }
  return last;
}
}  // namespace

LimitEngine& Limits() {
  // Built on the first call; the language guarantees a single construction even when several
  // threads arrive at once.
  static LimitEngine engine;
  return engine;
}
void ResetLimits() { Limits().Reset(); }

// The tables lose their rows as well as their counts, so the Alloc and Load methods have to run
// again before rows can be looked up. It happens under one lock, so no reader finds new limits
// beside old rows.
void LimitEngine::Reset() {
  std::lock_guard lock(mutex_);
  state_ = {};
  rights_ = {};
  self_.clear();
  window_.clear();
  windowCount_ = 0;
  groups_.clear();
  groupCount_ = 0;
  entries_ = {};
  batchPending_ = {};
  committedSpread_ = {};
}

TraderLimitState LimitEngine::State() const {
  std::lock_guard lock(mutex_);
  TraderLimitState state = state_;
  const LimitEngineInternals in{const_cast<LimitEngine&>(*this)};
  // The traded net values are worked out afresh on each call and go into the copy only, so state_
  // does not hold them. The const_cast above is needed because LimitEngineInternals takes a
  // non-const engine.
  state.equity.tradedNetValue = in.TradedNetValue('E');
  state.derivatives.tradedNetValue = in.TradedNetValue('F');
  state.currency.tradedNetValue = in.TradedNetValue('X');
  return state;
}
TraderRights LimitEngine::Rights() const {
  std::lock_guard lock(mutex_);
  return rights_;
}

void LimitEngine::StoreSegmentLimits(int32_t segment, int32_t grossBuyLakhs, int32_t grossSellLakhs,
                                     int32_t netValueLakhs, int32_t defaultBuyQty, int32_t defaultSellQty,
                                     int32_t singleOrderQty, int32_t singleOrderValueLakhs) {
  // Segments other than the three are not ours: the reply is ignored.
  if (segment < kSegmentEquityCode || segment > kSegmentCurrencyCode) return;
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  SegmentLimitState& s = in.Segment(segment == kSegmentEquityCode ? 'E' : segment == kSegmentCurrencyCode ? 'X' : 'F');
  s.grossBuyLimitLakhs = grossBuyLakhs;
  s.grossSellLimitLakhs = grossSellLakhs;
  // What remains starts again at the whole gross limit: 5 lakh gives 500000 rupees. Earlier
  // bookings are dropped from it, and RecalculateLimitUtilisation books them anew.
  s.remainingBuyValue = grossBuyLakhs * kRupeesPerLakh;
  s.remainingSellValue = grossSellLakhs * kRupeesPerLakh;
  s.netValueLimitLakhs = netValueLakhs;
  s.defaultBuyQtyLimit = defaultBuyQty;
  s.defaultSellQtyLimit = defaultSellQty;
  // The single order limits are kept once for the trader and not per segment, so the segment
  // stored last decides them. A value of -1 stays -1.0, as scaling it would give -100000.
  state_.singleOrderQtyLimit = singleOrderQty;
  state_.singleOrderValueLimit = singleOrderValueLakhs == -1 ? -1.0 : singleOrderValueLakhs * kRupeesPerLakh;
}

void LimitEngine::DecodeTraderRights(int32_t segment, uint32_t rightsWord) {
  std::lock_guard lock(mutex_);
  // One word is kept for all segments, so Rights() reports the segment that was decoded last.
  rights_.word = rightsWord;
  rights_.unrestrictedTrading = UnrestrictedRights(rightsWord) ? 'Y' : 'N';
  rights_.basketTrading = Bit(rightsWord, 6);
  rights_.avmTrading = Bit(rightsWord, 7);
  // Only the equity word decides the group exemption; a word for another segment leaves it as it
  // stands. UnrestrictedRights ignores this same bit.
  if (segment == kSegmentEquityCode) state_.groupLimitExempt = Bit(rightsWord, 30);
  // Each decoded word turns the scrip, buy and sell checks back on, whatever they were before.
  state_.noScripLimits = 'N';
  state_.buyLimitCheck = 'Y';
  state_.sellLimitCheck = 'Y';
}

// Row i belongs to master record i, which lets a master index serve directly as the row index. The
// rows start as kind 'Y', so ApplyDefaultScripLimits fills them unless SetScripLimit has claimed
// them first.
void LimitEngine::LoadSelfLimitRows() {
  std::lock_guard lock(mutex_);
  const auto scrips = sources.scrips();
  self_.assign(scrips.size(), ScripWiseLimitRecord{});
  for (size_t i = 0; i < scrips.size(); ++i) {
    ScripWiseLimitRecord& row = self_[i];
    row.scripCode = scrips[i].ScripCode;
    std::memcpy(row.scripId, scrips[i].ScripId, sizeof row.scripId);
    // An id that fills the whole field gives up its last character to the terminator, so reading
    // it as text stops inside the field.
    row.scripId[sizeof row.scripId - 1] = 0;
    row.masterIndex = int32_t(i);
    row.limitKind = 'Y';
  }
}

void LimitEngine::SetSelfLimitRow(int32_t masterIndex, const ScripMasterRecord& record) {
  if (masterIndex < 0) return;
  std::unique_lock lock(mutex_);
  // A master with more records than were counted for the stores: the table
  // takes the extra rows, or stays as it is when the memory is not there.
  if (size_t(masterIndex) >= self_.size() && !Resized(self_, size_t(masterIndex) + 1, ScripWiseLimitRecord{})) {
    // This is why the method uses a unique_lock: the error is told with the lock released, so
    // other callers are not held up meanwhile.
    lock.unlock();
    ui.error("Self ScripWise Limits Data", "Memory Allocation Failure");
    return;
  }
  ScripWiseLimitRecord& row = self_[size_t(masterIndex)];
  row = ScripWiseLimitRecord{};
  row.scripCode = record.ScripCode;
  std::memcpy(row.scripId, record.ScripId, sizeof row.scripId);
  row.scripId[sizeof row.scripId - 1] = 0;
  row.masterIndex = masterIndex;
}

void LimitEngine::SetScripLimit(int32_t scripCode, int32_t buyQty, int32_t sellQty, char segmentLetter) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  ScripWiseLimitRecord* row = in.SelfRow(in.FindCode(scripCode));
  if (!row) return;
  const ScripMasterRecord* s = in.Scrip(row->masterIndex);
  if (s && s->Segment == 'X') {
    // Currency limits come in units; the rows keep lots. A multiplier of 0 never divides.
    const int32_t lot = LimitEngineInternals::LotSize(*s);
    if (lot <= 0) {
      buyQty = sellQty = 0;
      segmentLetter = ' ';
    } else {
      // -1 is a marker and not a quantity, so it is not divided. With a lot of 1000, 5500 units
      // become 5 lots, the remainder being dropped, while -1 / 1000 would become 0 and lose the
      // marker.
      if (buyQty != -1) buyQty /= lot;
      if (sellQty != -1) sellQty /= lot;
    }
  }
  row->buyLimitQty = buyQty;
  row->sellLimitQty = sellQty;
  // Kind 'N' keeps the row out of ApplyDefaultScripLimits, so the trader's own limit survives a
  // new set of defaults. The two reset methods turn it back to 'Y'.
  row->limitKind = 'N';
  row->segmentLetter = segmentLetter;
  in.RecomputeAvailable(*row);
}

void LimitEngine::ApplyDefaultScripLimits() {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  // With scrip limits off, -1 is written over the stored defaults themselves, so later resets to
  // default hand out -1 too, until StoreSegmentLimits brings new figures.
  if (state_.noScripLimits == 'Y') {
    for (SegmentLimitState* s : {&state_.equity, &state_.derivatives, &state_.currency})
      s->defaultBuyQtyLimit = s->defaultSellQtyLimit = -1;
  }
  for (ScripWiseLimitRecord& row : self_)
    if (row.limitKind == 'Y') in.ApplyDefaults(row);
}

// Takes a row of either kind and leaves it as 'Y'; the callers choose which rows to pass. A row
// without a master record is not changed. A currency default is divided by the scrip's own lot, so
// 10000 units are 10 lots of 1000 but 4 lots of 2500.
void LimitEngineInternals::ApplyDefaults(ScripWiseLimitRecord& row) {
  const ScripMasterRecord* s = Scrip(row.masterIndex);
  if (!s) return;
  const SegmentLimitState& seg = Segment(s->Segment);
  int32_t buy = seg.defaultBuyQtyLimit, sell = seg.defaultSellQtyLimit;
  row.limitKind = 'Y';
  row.segmentLetter = s->Segment == 'E' ? 'E' : s->Segment == 'X' ? 'X' : 'D';
  if (s->Segment == 'X') {
    const int32_t lot = LotSize(*s);
    if (lot <= 0) {
      buy = sell = 0;
      row.segmentLetter = ' ';
    } else {
      if (buy != -1) buy /= lot;
      if (sell != -1) sell /= lot;
    }
  }
  row.buyLimitQty = buy;
  row.sellLimitQty = sell;
  RecomputeAvailable(row);
}

// Hands out a copy, which the caller can read without the lock. An index outside the table gives a
// default record.
ScripWiseLimitRecord LimitEngine::SelfRow(int32_t masterIndex) const {
  std::lock_guard lock(mutex_);
  if (masterIndex < 0 || size_t(masterIndex) >= self_.size()) return {};
  return self_[size_t(masterIndex)];
}


int CompareScripGroupName(const GroupLimitRecord& left, const GroupLimitRecord& right) {
  // strnlen stops at the end of the field, so a name that fills it without a terminator is still
  // compared correctly.
  return CompareLocaleText(std::string_view(left.groupName, strnlen(left.groupName, sizeof left.groupName)),
                           std::string_view(right.groupName, strnlen(right.groupName, sizeof right.groupName)));
}

int LimitEngine::AllocSelfLimitData(int32_t count) {
  bool made = false;
  {
    std::lock_guard lock(mutex_);
    self_.clear();
    made = Resized(self_, size_t(std::max(count, 0)), ScripWiseLimitRecord{});
  }
  if (!made) ui.error("Self ScripWise Limits Data", "Memory Allocation Failure");
  return made ? 1 : 0;
}

int LimitEngine::AllocScripLimitData() {
  bool made = false;
  {
    std::lock_guard lock(mutex_);
    window_.clear();
    // The size of window_ is the room and windowCount_ the part in use. Lookups stop at the count,
    // which must never pass the size.
    windowCount_ = 0;
    made = Resized(window_, size_t(kWindowRowsStep), ScripWiseLimitRecord{});
    if (made) ZeroWindowRows(window_, 0);
  }
  if (!made) ui.error("ScripWise Limits Data : Memory Allocation Failure", "Error");
  return made ? 1 : 0;
}

int LimitEngine::ExpandScripLimitData() {
  bool grown = false;
  {
    std::lock_guard lock(mutex_);
    const size_t old = window_.size();
    grown = Resized(window_, old + size_t(kWindowRowsStep), ScripWiseLimitRecord{});
    if (grown) ZeroWindowRows(window_, old);
  }
  if (!grown) ui.error("ScripWise Limits Data : Memory Expansion Failure", "Error");
  return grown ? 1 : 0;
}

void LimitEngine::InitScripLimitRecords(int32_t firstRow) {
  std::lock_guard lock(mutex_);
  if (firstRow < 0) return;
  ZeroWindowRows(window_, size_t(firstRow));
  // Blanking from the top empties the window; blanking from a later row leaves the count alone.
  if (firstRow == 0) windowCount_ = 0;
}

int32_t LimitEngine::FindScripLimitRow(int32_t scripCode) const {
  std::lock_guard lock(mutex_);
  for (int32_t i = 0; i < windowCount_; ++i)
    if (window_[size_t(i)].scripCode == scripCode) return i;
  return -1;
}

std::vector<ScripWiseLimitRecord> LimitEngine::WindowRows() const {
  std::lock_guard lock(mutex_);
  return {window_.begin(), window_.begin() + windowCount_};
}

size_t LimitEngine::WindowCapacity() const {
  std::lock_guard lock(mutex_);
  return window_.size();
}

int32_t LimitEngine::WindowCount() const {
  std::lock_guard lock(mutex_);
  return windowCount_;
}

void LimitEngine::SetWindowCount(int32_t count) {
  std::lock_guard lock(mutex_);
  // Keeps the count within the room: asking for 60 in a table of 50 rows gives 50, and a negative
  // count gives 0.
  windowCount_ = std::clamp(count, 0, int32_t(window_.size()));
}

ScripWiseLimitRecord* LimitEngine::WindowRow(int32_t row) {
  std::lock_guard lock(mutex_);
  // The pointer leads into window_ itself, so it is good only until the table next grows or is
  // allocated again.
  return row >= 0 && row < windowCount_ ? &window_[size_t(row)] : nullptr;
}

int32_t LimitEngine::AddWindowRow(const ScripWiseLimitRecord& row) {
  // The table grows as soon as it is full (outside the lock: a failure is
  // told); a table that could not grow takes no further rows.
  int32_t index = -1;
  // With 49 of 50 rows used, the first pass fills row 49, finds the table full and grows it to
  // 100. If the table is already full on entry, or has no rows yet, the first pass only grows it
  // and the second stores the row. A row that was stored keeps its index even when the growth
  // after it fails.
  for (int attempt = 0; attempt < 2 && index < 0; ++attempt) {
    bool full = false;
    {
      std::lock_guard lock(mutex_);
      if (size_t(windowCount_) < window_.size()) {
        window_[size_t(windowCount_)] = row;
        index = windowCount_++;
      }
      full = size_t(windowCount_) >= window_.size();
    }
    if (full && !ExpandScripLimitData()) break;
  }
  return index;
}

int LimitEngine::AllocGroupLimitData() {
  bool made = false;
  {
    std::lock_guard lock(mutex_);
    groups_.clear();
    groupCount_ = 0;
    made = Resized(groups_, size_t(kGroupRowsStep), GroupLimitRecord{});
    if (made) ResetGroupRows(groups_, 0, kGroupRowsStep);
  }
  if (!made) ui.error("GroupWise limits Data : Memory Allocation Failure", "Error");
  return made ? 1 : 0;
}

int LimitEngine::ExpandGroupLimitData() {
  bool grown = false;
  {
    std::lock_guard lock(mutex_);
    const size_t old = groups_.size();
    grown = Resized(groups_, old + size_t(kGroupRowsStep), GroupLimitRecord{});
    if (grown) ResetGroupRows(groups_, int32_t(old), kGroupRowsStep);
  }
  if (!grown) ui.error("GroupWiseLimits Data : Memory Expansion Failure", "Error");
  return grown ? 1 : 0;
}

int32_t LimitEngine::InitGroupLimitRows(int32_t firstRow, int32_t count) {
  std::lock_guard lock(mutex_);
  return ResetGroupRows(groups_, firstRow, count);
}

size_t LimitEngine::GroupCapacity() const {
  std::lock_guard lock(mutex_);
  return groups_.size();
}

int LimitEngine::BuildGroupLimitTable() {
  // Each group text of the master once, in index order; the table grows
  // (outside the lock: a failure is told) as soon as it is full, and a
  // failed growth adds no further groups.
  for (const ScripMasterRecord& s : sources.scrips()) {
    const std::string_view group(s.Group, strnlen(s.Group, sizeof s.Group));
    bool full = false;
    {
      std::lock_guard lock(mutex_);
      // A group that is already there is skipped with its limits intact, so running this again
      // adds only new groups.
      if (LimitEngineInternals{*this}.GroupRow(group) >= 0) continue;
      if (size_t(groupCount_) < groups_.size()) {
        GroupLimitRecord& row = groups_[size_t(groupCount_++)];
        row = GroupLimitRecord{};
        std::memcpy(row.groupName, group.data(), std::min(group.size(), sizeof row.groupName - 1));
      }
      full = size_t(groupCount_) >= groups_.size();
    }
    if (full && !ExpandGroupLimitData()) break;
  }
  std::lock_guard lock(mutex_);
  // The sort moves rows, so a row index taken before this call may name another group after it.
  // The spare rows behind groupCount_ take no part.
  std::sort(groups_.begin(), groups_.begin() + groupCount_,
            [](const GroupLimitRecord& a, const GroupLimitRecord& b) { return CompareScripGroupName(a, b) < 0; });
  return 1;
}

void LimitEngine::SetGroupLimit(std::string_view group, int32_t traderId, double buyLakhs, double sellLakhs) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  const int32_t row = in.GroupRow(group);
  if (row < 0) return;
  GroupLimitRecord& g = groups_[size_t(row)];
  // The limits are stored as given, -1 included, whereas ApplyGroupLimit reads -1 as "leave this
  // side alone".
  g.traderId = traderId;
  g.buyLimitLakhs = buyLakhs;
  g.sellLimitLakhs = sellLakhs;
}

std::vector<GroupLimitRecord> LimitEngine::GroupRows() const {
  std::lock_guard lock(mutex_);
  return {groups_.begin(), groups_.begin() + groupCount_};
}

int32_t LimitEngine::FindGroupRow(std::string_view group) const {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{const_cast<LimitEngine&>(*this)}.GroupRow(group);
}

bool LimitEngine::ResetScripLimitToDefault(int32_t scripCode) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  ScripWiseLimitRecord* row = in.SelfRow(in.FindCode(scripCode));
  if (!row) return false;
  in.ApplyDefaults(*row);
  return true;
}

void LimitEngine::ResetScripLimitsToDefaults() {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  for (ScripWiseLimitRecord& row : self_)
    if (row.limitKind == 'N') in.ApplyDefaults(row);
}

void LimitEngine::ResetGroupLimits() {
  std::lock_guard lock(mutex_);
  // Only the limits change here; the available values follow when RecalculateGroupLimitUtilisation
  // runs.
  for (int32_t i = 0; i < groupCount_; ++i) groups_[size_t(i)].buyLimitLakhs = groups_[size_t(i)].sellLimitLakhs = -1.0;
}

bool LimitEngine::ApplyGroupLimit(std::string_view group, int32_t traderId, double buyLakhs, double sellLakhs) {
  std::lock_guard lock(mutex_);
  const int32_t row = LimitEngineInternals{*this}.GroupRow(group);
  if (row < 0) return false;
  GroupLimitRecord& g = groups_[size_t(row)];
  g.traderId = traderId;
  // -1 keeps the present limit, so one side can be changed without knowing the other. Going back
  // to -1.0 takes ResetGroupLimits or SetGroupLimit.
  if (buyLakhs != -1) g.buyLimitLakhs = buyLakhs;
  if (sellLakhs != -1) g.sellLimitLakhs = sellLakhs;
  return true;
}

bool LimitEngine::CopyScripLimit(int32_t scripCode, int32_t buyQty, int32_t sellQty) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  ScripWiseLimitRecord* row = in.SelfRow(in.FindCode(scripCode));
  if (!row) return false;
  // The quantities are stored without the division by lot that SetScripLimit does, so for a
  // currency scrip they must already be in lots.
  row->buyLimitQty = buyQty;
  row->sellLimitQty = sellQty;
  row->limitKind = 'N';
  in.RecomputeAvailable(*row);
  return true;
}
