// The limit engine: the logged-in trader's limit state and tables, the
// utilisation rebuilds, the scrip-wise, group-wise and net value checks and
// updates, the booking slots, and CheckOrderLimits, the pre-trade check every
// order path calls before it sends.
//
// One lock guards the state, the tables, the booking entries and the traded
// net values. Every public operation takes it and none holds it while it asks
// a question, writes a status line or calls out of the engine except to read
// its sources. Lock order: MutexToTradePrcs, then MutexToNetPosData, then this
// lock; nothing else is taken while it is held. The trade thread calls
// UpdateAvailableScripLimit and UpdateGroupLimitUsage. The traded net values
// are the trade book's (written under MutexToCalNV); the engine reads them
// through its sources, so there is one store of them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "workstation/limits/engine/limit_records.h"
#include "workstation/limits/engine/limit_sources.h"

// The arguments of CheckOrderLimits, in their order.
struct OrderLimitCheck {
  int32_t masterIndex = -1;
  char action = 'A';  // 'A' new, 'U' modify, 'D' cancel
  char side = 'B';
  char orderType = 'L';
  int32_t recordIndex = -1;
  int32_t quantity = 0;
  int32_t revealedQty = 0;
  double price = 0;   // rupees
  double price2 = 0;  // rupees: 'G' rate, stop-loss trigger
  double price3 = 0;  // rupees: stop-loss limit price, else 0
  uintptr_t dialog = 0;
  int statusControl = 77;
  int16_t batchMode = 0;
  int32_t batchRow = -1;
};

inline constexpr uint32_t AM_ORDER_REFUSED = 1150;

// Pending values in paise of one instrument kind letter.
struct PendingKindTotals {
  double buy = 0;
  double sell = 0;
};

class LimitEngine {
 public:
  LimitSources sources;
  LimitUi ui;

  // ---- State and tables ----
  TraderLimitState State() const;
  TraderRights Rights() const;
  void StoreSegmentLimits(int32_t segment, int32_t grossBuyLakhs, int32_t grossSellLakhs, int32_t netValueLakhs,
                          int32_t defaultBuyQty, int32_t defaultSellQty, int32_t singleOrderQty,
                          int32_t singleOrderValueLakhs);
  void DecodeTraderRights(int32_t segment, uint32_t rightsWord);
  // The self table, one row per scrip master record (row = master index).
  // Allocated zeroed for `count` records when the masters' stores are made;
  // 1 ok, 0 failed (the trader is told).
  int AllocSelfLimitData(int32_t count);
  void LoadSelfLimitRows();
  // One row as the scrip master loads its record at `masterIndex`.
  void SetSelfLimitRow(int32_t masterIndex, const ScripMasterRecord& record);
  void SetScripLimit(int32_t scripCode, int32_t buyQty, int32_t sellQty, char segmentLetter);
  // A received row into the scrip's self row as it is (quantities already
  // in lots), marked 'N'; false when the scrip is unknown.
  bool CopyScripLimit(int32_t scripCode, int32_t buyQty, int32_t sellQty);
  void ApplyDefaultScripLimits();
  ScripWiseLimitRecord SelfRow(int32_t masterIndex) const;
  // The self row of the scrip (or every row with a limit of its own) back
  // to the segment's defaults, marked 'Y'; false when the scrip is unknown.
  bool ResetScripLimitToDefault(int32_t scripCode);
  void ResetScripLimitsToDefaults();
  // The window table: 50 rows at first, 50 more each time it is full. The
  // allocation and the growth return 1, or 0 when the memory is not there
  // (the trader is told; the table keeps its size).
  int AllocScripLimitData();
  int ExpandScripLimitData();
  void InitScripLimitRecords(int32_t firstRow);
  int32_t FindScripLimitRow(int32_t scripCode) const;
  std::vector<ScripWiseLimitRecord> WindowRows() const;
  size_t WindowCapacity() const;
  int32_t WindowCount() const;
  void SetWindowCount(int32_t count);
  // A row in use (0 to count-1) to read or change in place, or null. The
  // window table is the main thread's: the pointer is good until the next
  // row is added.
  ScripWiseLimitRecord* WindowRow(int32_t row);
  // The row's index, or -1 when the table is full and cannot grow.
  int32_t AddWindowRow(const ScripWiseLimitRecord& row);
  // The group table: 10 rows at first, 10 more each time it is full; one row
  // per group text of the scrip master in CompareScripGroupName order, built
  // once the masters are loaded.
  int AllocGroupLimitData();
  int ExpandGroupLimitData();
  int32_t InitGroupLimitRows(int32_t firstRow, int32_t count);
  int BuildGroupLimitTable();
  size_t GroupCapacity() const;
  void SetGroupLimit(std::string_view group, int32_t traderId, double buyLakhs, double sellLakhs);
  // Every group back to no limit (-1.0 both sides).
  void ResetGroupLimits();
  // The group's limits from a notice: each side only when it is not -1;
  // false when the table has no such group.
  bool ApplyGroupLimit(std::string_view group, int32_t traderId, double buyLakhs, double sellLakhs);
  std::vector<GroupLimitRecord> GroupRows() const;
  int32_t FindGroupRow(std::string_view group) const;

  // ---- Utilisation ----
  double GetExposureValue(int32_t masterIndex, int32_t quantity, int32_t price) const;
  void RecalculateLimitUtilisation();
  void RecalculateGroupLimitUtilisation();
  void RecalculateScripLimitUsage(int32_t scripCode);
  int ApplySpreadOrderLimits(int32_t masterIndex, int32_t quantity, char side, char orderType, char action);

  // ---- Checks and updates ----
  int CheckAvailableScripQty(uintptr_t dialog, int control, int32_t scripCode, int32_t quantity, char side);
  int CheckAvailableScripQtyByIndex(uintptr_t dialog, int control, int32_t masterIndex, int32_t quantity, char side);
  void UpdateAvailableScripLimit(int32_t scripCode, int32_t change, char side);
  int CheckGroupLimit(int32_t scripCode, double value, char side, std::string& group);
  int CheckGroupLimitByIndex(int32_t masterIndex, double value, char side, std::string& group);
  void UpdateGroupLimitUsage(int32_t scripCode, double value, char side);
  int CheckNetValueLimit(double valuePaise, char side, char kind);
  int CheckNetValueLimitByIndex(double valuePaise, char side, char kind);
  // A booking made outside an order request (the odd-lot grab): the value
  // leaves the segment's remaining gross value of that side.
  void ChargeGrossValue(char kind, char side, double rupees);
  // The pending totals the net value check uses: a scan of the order and
  // stop-loss books as they stand, so every change of a pending quantity
  // (fill, change, cancel, return, kill) counts at once.
  PendingKindTotals PendingTotals(char kind) const;

  // ---- Spread bookings of the batch order window ----
  // Books the spread's legs at check time under the one lock: the bought
  // leg's value off the remaining gross buy limit and the sold leg's off
  // the sell limit (rupees), the three quantities against the scrip-wise
  // limits on their sides, the legs' values against their groups. The
  // record's side, kind, indexes, quantities and the two leg values come in;
  // what was booked is written back.
  void BookSpreadBatch(SpreadBookingRecord& record);
  // Gives back exactly what BookSpreadBatch booked (the order was not sent).
  void ReleaseSpreadBatch(const SpreadBookingRecord& record);
  // The batch's bookkeeping: the bought leg's value joins the batch's pending
  // buy value and the sold leg's its pending sell value; a copy is kept.
  void CommitSpreadBooking(const SpreadBookingRecord& record);
  PendingKindTotals BatchPendingValues() const;
  SpreadBookingRecord CommittedSpreadBooking() const;

  // ---- Booking ----
  limits::LimitBookingRecord BookingEntry(int entry) const;
  void SetBookingEntry(int entry, const limits::LimitBookingRecord& record);
  // A sender's move after SendHostRequest gave `slot`.
  void MoveStagedBooking(int slot);
  // A send abandoned or refused: the staged record is cleared.
  void AbandonStagedBooking();
  int ReleaseOrderLimits(int32_t masterIndex, int32_t recordIndex, int entry);
  int BuildOrderLimitRecord(int32_t quantity, double rate, int32_t masterIndex, int32_t recordIndex,
                            bool stopLoss = false);

  // ---- The pre-trade check ----
  int CheckOrderLimits(const OrderLimitCheck& order);

  void Reset();

 private:
  mutable std::mutex mutex_;
  TraderLimitState state_;
  TraderRights rights_;
  std::vector<ScripWiseLimitRecord> self_;
  std::vector<ScripWiseLimitRecord> window_;
  int32_t windowCount_ = 0;
  std::vector<GroupLimitRecord> groups_;
  int32_t groupCount_ = 0;
  std::array<limits::LimitBookingRecord, kBookingEntryCount> entries_{};
  PendingKindTotals batchPending_;
  SpreadBookingRecord committedSpread_;

  friend struct LimitEngineInternals;
};

// The price a spread leg is valued at (paise): its close; a leg without one
// (below 1) in the post-closing session takes the reference close of the
// daily price range (52-week) file when that file was loaded at start-up.
int32_t SpreadLegPrice(int32_t close, int32_t referenceClose, bool postClosing, bool dailyRangeLoaded);

// The order of the group table: the group names in the workstation's locale
// order of texts; below 0, 0 or above 0.
int CompareScripGroupName(const GroupLimitRecord& left, const GroupLimitRecord& right);

// The workstation's one engine.
LimitEngine& Limits();
void ResetLimits();
