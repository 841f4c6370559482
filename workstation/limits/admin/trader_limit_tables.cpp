/*
 * Holds the workstation's single set of trader limit tables and moves its parallel vectors (main
 * rows, search copy, search-to-main index, detail rows) through their life in step. Allocation
 * creates the first block and growth appends another, both passing the new rows through one
 * initialiser. Lookups and view functions then use the counters to tell filled rows from spare
 * ones. File rows can be viewed and coloured here, but are not allocated or grown.
 */
#include "workstation/limits/admin/trader_limit_tables.h"

#include <new>

#include "platform/window/message_box.h"

namespace {

TraderLimitTables& Tables() {
  static TraderLimitTables tables;
  return tables;
}

void ErrorBox(const char* text) {
  platform::MessageBox(0, text, "Error", platform::MB_OK | platform::MB_ICONSTOP);
}

}  // namespace

TraderLimitTables& TraderLimitTablesState() { return Tables(); }

// Assigns over the same object, so references to the tables stay valid, while spans and pointers
// into the old rows do not.
void ResetTraderLimitTables() { Tables() = TraderLimitTables{}; }

int InitTraderLimitRows(int first) {
  TraderLimitTables& t = Tables();
  for (int i = first; i < first + kTraderLimitBlockRows; ++i) {
    // Each vector is checked separately because their sizes may differ; indexes past an end are
    // skipped.
    if (i < static_cast<int>(t.main.size())) t.main[i] = TraderLimitRecord{};
    if (i < static_cast<int>(t.search.size())) t.search[i] = TraderLimitRecord{};
    if (i < static_cast<int>(t.searchMainIndex.size())) t.searchMainIndex[i] = -1;
    if (i < static_cast<int>(t.details.size())) t.details[i] = TraderLimitDetailRecord{};
  }
  return first + kTraderLimitBlockRows - 1;
}

int AllocTraderLimitTables() {
  TraderLimitTables& t = Tables();
  try {
    t.main.assign(kTraderLimitBlockRows, TraderLimitRecord{});
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Limits Data : Memory Allocation Failure");
    return 0;
  }
  try {
    t.search.assign(kTraderLimitBlockRows, TraderLimitRecord{});
    t.searchMainIndex.assign(kTraderLimitBlockRows, -1);
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Search Limits Data Details: Memory Allocation Failure");
    return 0;
  }
  try {
    t.details.assign(kTraderLimitBlockRows, TraderLimitDetailRecord{});
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Limits Data Details: Memory Allocation Failure");
    return 0;
  }
  // The initialiser returns the block's last index, here 0 + 54 - 1 = 53.
  t.lastIndex = InitTraderLimitRows(0);
  t.rowCount = 0;
  t.nextRow = 0;
  t.searchCount = 0;
  t.allocated = true;
  return 1;
}

void FreeTraderLimitTables() {
  TraderLimitTables& t = Tables();
  t.main.clear();
  t.search.clear();
  t.searchMainIndex.clear();
  t.details.clear();
  t.main.shrink_to_fit();
  t.search.shrink_to_fit();
  t.details.shrink_to_fit();
  t.allocated = false;
  t.rowCount = 0;
  t.nextRow = 0;
  t.searchCount = 0;
  // With -1, a later growth computes -1 + 1 + 54 = 54 rows and starts again at row 0.
  t.lastIndex = -1;
  t.searchView = false;
}

int GrowTraderLimitTables() {
  TraderLimitTables& t = Tables();
  // With lastIndex 53 this gives 108 rows. A failed growth leaves lastIndex alone, so a retry asks
  // for the same size and vectors already enlarged stay as they are.
  const size_t grown = static_cast<size_t>(t.lastIndex + 1 + kTraderLimitBlockRows);
  try {
    t.main.resize(grown);
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Limits Data : Memory Expansion Failure");
    return 0;
  }
  try {
    t.search.resize(grown);
    t.searchMainIndex.resize(grown, -1);
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Limits Search Data : Memory Expansion Failure");
    return 0;
  }
  try {
    t.details.resize(grown);
  } catch (const std::bad_alloc&) {
    ErrorBox("Trade Limits Details Data : Memory Expansion Failure");
    return 0;
  }
  const int oldLast = t.lastIndex;
  InitTraderLimitRows(oldLast + 1);
  // Filling resumes at the first new row, 54 in that example, so growth belongs at the point where
  // the old block is full.
  t.nextRow = oldLast + 1;
  t.lastIndex = oldLast + kTraderLimitBlockRows;
  return 1;
}

// Linear scan in which the first match wins. Stopping at the used count keeps spare rows, whose id
// is -1, out of the result.
int FindTraderRow(int32_t traderId, int inSearchCopy) {
  const TraderLimitTables& t = Tables();
  const std::vector<TraderLimitRecord>& rows = inSearchCopy ? t.search : t.main;
  const int used = inSearchCopy ? t.searchCount : t.nextRow;
  for (int i = 0; i < used && i < static_cast<int>(rows.size()); ++i)
    if (rows[i].traderId == traderId) return i;
  return -1;
}

// The file view takes precedence over the search view. The span points into the live vector, so
// don't hold it across growth, freeing or a reset.
std::span<TraderLimitRecord> CurrentViewRows() {
  TraderLimitTables& t = Tables();
  if (t.fileView) return {t.fileRows.data(), static_cast<size_t>(t.fileCount)};
  if (t.searchView) return {t.search.data(), static_cast<size_t>(t.searchCount)};
  return {t.main.data(), static_cast<size_t>(t.nextRow)};
}

int MainIndexOfViewRow(int row) {
  const TraderLimitTables& t = Tables();
  if (t.fileView || row < 0) return -1;
  if (t.searchView)
    return row < t.searchCount && row < static_cast<int>(t.searchMainIndex.size()) ? t.searchMainIndex[row] : -1;
  return row < t.nextRow ? row : -1;
}

uint32_t TraderRowColour(const TraderLimitRecord& row) {
  // Tested first, so a suspended trader shows red even when also restricted. An active value of 0
  // is not 'N' and falls through.
  if (row.active == 'N') return 0x000000FFu;          // red
  if (row.unrestrictedRights != 'Y') return 0x00FF0000u;  // blue
  return 0;
}

void SetFlagsFromRights(TraderLimitRecord& row, uint32_t word, bool keepActive) {
  namespace r = trader_rights;
  auto flag = [word](uint32_t bit) { return (word & bit) ? 'Y' : 'N'; };
  // The composite test ignores bits 18, 20, 23, 29 and 30 among others, so this can be 'Y' while
  // slb or active is 'N'.
  row.unrestrictedRights = r::IsUnrestricted(word) ? 'Y' : 'N';
  if (!keepActive) row.active = flag(r::kActive);
  row.oddLot = flag(r::kOddLot);
  row.basket = flag(r::kBasket);
  row.avmScrips = flag(r::kAvmScrips);
  row.blockDeal = flag(r::kBlockDeal);
  row.stopLoss = flag(r::kStopLoss);
  row.sixA7A = flag(r::k6A7A);
  row.memberQuery = flag(r::kMemberQuery);
  row.clientRegistration = flag(r::kClientRegistration);
  row.auction = flag(r::kAuction);
  row.unrestrictedNetQty = flag(r::kUnrestrictedNetQty);
  row.unrestrictedGroup = flag(r::kUnrestrictedGroup);
  row.scripMasterDownload = flag(r::kScripMasterDownload);
  row.exercise = flag(r::kExercise);
  row.clientRectify = flag(r::kClientRectify);
  row.slb = flag(r::kSlb);
}
