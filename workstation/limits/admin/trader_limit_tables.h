// The administrators' trader limits tables: one row per trader of the member
// firm, filled from the host's limits download (22003 pages) and shown,
// filtered, edited, exported and reloaded by "Trader Limit Details". The risk
// monitor builds its trader rows from the main table.
//
// Everything here runs on the workstation's main thread; no lock guards the
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/named_hook.h"

// One trader's row. Flags hold 'Y' or 'N' (' ' marks a value refused in the
// file table).
struct TraderLimitRecord {
  int32_t traderId = -1;           // -1 empty; 0 a refused or cleared file row
  char alias[12] = {};
  char unrestrictedRights = 'N';   // "Unrest. Rights": the composite test
  char active = 0;                 // bit 23; "ActiveStatus" (0 in an empty row)
  char oddLot = 'N';               // bit 11
  char basket = 'N';               // bit 6
  char avmScrips = 'N';            // bit 7
  char blockDeal = 'N';            // bit 13
  char stopLoss = 'N';             // bit 17
  char sixA7A = 'N';               // bit 14
  char memberQuery = 'N';          // bit 0
  char clientRegistration = 'N';   // bit 22
  char auction = 'N';              // bit 10
  char unrestrictedNetQty = 'N';   // bit 29
  char unrestrictedGroup = 'N';    // bit 30
  char spare[3] = {};
  int32_t grossBuy = 0;            // lakhs (GrossLimitBuy)
  int32_t grossSell = 0;           // lakhs (GrossLimitSell)
  int32_t netValue = -1;           // lakhs, -1 no limit (NetValue)
  int32_t netBuyQty = -1;          // shares (DefaultBuy)
  int32_t netSellQty = -1;         // shares (DefaultSell)
  int32_t singleOrderQty = -1;     // shares (MaxQuantity)
  int32_t singleOrderValue = -1;   // lakhs (MaxValue)
  char scripMasterDownload = 'N';  // bit 18
  char exercise = 'N';             // bit 5
  char clientRectify = 'N';        // bit 19
  char slb = 'N';                  // bit 20
  char spareText[20] = {};
  char branch[16] = " Not Assigned";
  char traderGroup[16] = " Not Assigned";
  double tolerableLoss = 0;        // rupees
  char spareText2[40] = {};
};

// The host's view of one row, same index as the main table's row.
struct TraderLimitDetailRecord {
  int32_t traderId = -1;
  char alias[12] = {};
  uint32_t NXActionId = 0;
  uint32_t BXActionId = 0;
  int32_t grossBuy = 0;
  int32_t grossSell = 0;
  int32_t netValue = -1;
  int32_t netBuyQty = -1;
  int32_t netSellQty = -1;
  int32_t singleOrderQty = -1;
  int32_t singleOrderValue = -1;
};

// Rows come and grow in blocks of this many.
inline constexpr int kTraderLimitBlockRows = 54;

// The four tables and the main table's bookkeeping. The search copy keeps,
// for each of its rows, the index of the main-table row it was copied from
// (searchMainIndex): detail rows are addressed by main-table index only, so
// an edit made in the search view reaches the host's view of the right
// trader.
struct TraderLimitTables {
  bool allocated = false;               // main, search copy and details exist
  std::vector<TraderLimitRecord> main;  // "Trade Limits Data"
  std::vector<TraderLimitRecord> search;  // "Trade Search Limits Data Details"
  std::vector<int32_t> searchMainIndex;
  std::vector<TraderLimitDetailRecord> details;  // "Trade Limits Data Details"
  std::vector<TraderLimitRecord> fileRows;       // "Trade Limits Loading from file"
  int32_t searchCount = 0;       // rows of the search copy in use
  int32_t fileCount = 0;         // rows of the file table in use
  int64_t rowCount = 0;          // traders the host announced so far
  int32_t nextRow = 0;           // next main row to fill
  int32_t lastIndex = -1;        // last usable index (capacity - 1)
  bool fileView = false;         // g_bFileView
  bool searchView = false;       // g_bSearchView
  bool firstDownloadEnded = false;  // the first complete download since start
};

// The one set of tables of the workstation (a test may Reset it).
TraderLimitTables& TraderLimitTablesState();
void ResetTraderLimitTables();

// Allocation and growth (1 done, 0 after the "Error" box).
int AllocTraderLimitTables();
int InitTraderLimitRows(int first);  // returns first + 53
int GrowTraderLimitTables();
void FreeTraderLimitTables();

// The row of the main table (inSearchCopy 0) or the search copy (1) holding
// the trader; -1 when there is none (callers check).
int FindTraderRow(int32_t traderId, int inSearchCopy);

// The rows of the current view (file table, search copy or main table) and
// their count.
std::span<TraderLimitRecord> CurrentViewRows();
// The main-table index of a row of the current view; -1 for file rows and
// out-of-range rows.
int MainIndexOfViewRow(int row);

// The list's text colour for a row of the current view: red when suspended,
// blue when restricted, black when unrestricted (0x00BBGGRR).
uint32_t TraderRowColour(const TraderLimitRecord& row);

// Rights word bits the tables read and write.
namespace trader_rights {
inline constexpr uint32_t kMemberQuery = 1u << 0;
inline constexpr uint32_t kExercise = 1u << 5;
inline constexpr uint32_t kBasket = 1u << 6;
inline constexpr uint32_t kAvmScrips = 1u << 7;
inline constexpr uint32_t kAuction = 1u << 10;
inline constexpr uint32_t kOddLot = 1u << 11;
inline constexpr uint32_t kBlockDeal = 1u << 13;
inline constexpr uint32_t k6A7A = 1u << 14;
inline constexpr uint32_t kStopLoss = 1u << 17;
inline constexpr uint32_t kScripMasterDownload = 1u << 18;
inline constexpr uint32_t kClientRectify = 1u << 19;
inline constexpr uint32_t kSlb = 1u << 20;
inline constexpr uint32_t kClientRegistration = 1u << 22;
inline constexpr uint32_t kActive = 1u << 23;
inline constexpr uint32_t kKeep24 = 1u << 24;
inline constexpr uint32_t kUnrestricted27 = 1u << 27;
inline constexpr uint32_t kUnrestrictedNetQty = 1u << 29;
inline constexpr uint32_t kUnrestrictedGroup = 1u << 30;
// The composite unrestricted-trading test.
inline bool IsUnrestricted(uint32_t word) {
  return ((word & 0x9FFFFFFFu) | 0x17940000u) == 0x1FFFFFFFu;
}
}  // namespace trader_rights

// Sets the row's flags from a rights word (all but active when keepActive).
void SetFlagsFromRights(TraderLimitRecord& row, uint32_t word, bool keepActive);

// ---- Updates --------------------------------------------------------------

// Stores one LimitsDownloadRecord page (code, count, a word, 52-byte
// entries). The count is bounded by 18 and by the page's length. 1 when every
// entry was stored, 0 when the page is malformed or the tables failed to grow.
int StoreLimitsDownloadRecord(std::span<const uint8_t> page);

// The details window's edit state that ApplyLimitsToRow and
// StageTraderLimitLogEntry read.
struct TraderLimitEdit {
  int32_t traderId = 0;
  char alias[12] = {};
  uint32_t rights = 0;       // the edited rights word
  uint32_t reserved = 0;     // BXActionId
  int32_t grossBuy = 0, grossSell = 0, netValue = -1;
  int32_t netBuyQty = -1, netSellQty = -1, singleOrderQty = -1, singleOrderValue = -1;
  double tolerableLoss = 0;
  bool branchGroupChanged = false;
  std::string branch, group;
};
TraderLimitEdit& TraderLimitEditState();

// What a limits change tells others: the risk monitor marks the trader's row
// (changed: the gross, net or tolerable loss values differ from the old
// ones); the trader information table records the branch and group.
struct TraderLimitUpdateHooks {
  NamedHook<void(int32_t traderId, bool changed)> riskLimitsChanged{"TraderLimitUpdateHooks::riskLimitsChanged"};
  NamedHook<void(int32_t traderId, const std::string& branch, const std::string& group,
                     double tolerableLoss, bool keepAssignment)> traderInfoChanged{"TraderLimitUpdateHooks::traderInfoChanged"};
};
TraderLimitUpdateHooks& TraderLimitUpdateHookState();

// Writes the accepted edit into the row of the main table (0) or search copy
// (1) and into the trader's detail row.
void ApplyLimitsToRow(int row, int inSearchCopy);

// The record the action log copies for entries of index -2.
TraderLimitRecord& StagedTraderLimitRecord();
void StageTraderLimitLogEntry(int fileRow);

// Clears the right's bit of column 0-12 in the edited rights word when its
// checkbox is unticked (7 and 8 carry no right).
void ClearUncheckedRight(int column, bool ticked);
