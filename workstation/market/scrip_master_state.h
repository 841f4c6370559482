// Everything the scrip master side keeps for the run, in one struct: what the
// master file discovery found and counted, the scrip master itself, its code
// index, the derived tables, the shared maps and the profile master lists.
// The workstation reaches its one instance through ScripMaster(); a test makes
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_block.h"
#include "platform/kernel/big_block.h"
#include "platform/kernel/message.h"
#include "workstation/market/derived_table_records.h"
#include "workstation/market/market_boxes.h"
#include "ipc/scrip_master_record.h"
#include "workstation/market/shared_maps.h"

// The kinds of master file, numbered as the finders number them.
enum MasterKind : int {
  kEquityDerivativeContracts = 0,
  kEquityDerivativeSpreads = 1,
  kScripMasterRecords = 2,
  kScripDetail = 3,
  kScripMasterText = 4,
  kCorporateActions = 5,
  kSettlementMaster = 6,
  kCurrencyContracts = 7,
  kCurrencySpreads = 8,
  kMasterKindCount = 9,
};

// The scrip master's records. A full master runs to tens of megabytes, so
// its block comes from the system in large pages.
using ScripStore = std::vector<ScripMasterRecord, platform::BigBlockAllocator<ScripMasterRecord>>;

// Counts taken from the master files before the stores are sized.
struct MasterCounts {
  int32_t equity = 0;             // equity records
  int32_t derivativeTotal = 0;    // equity derivative contracts + spreads
  int32_t derivativeSpreads = 0;  // equity derivative spreads
  int32_t currencyContracts = 0;
  int32_t currencySpreads = 0;
  int32_t series = 0;
  int32_t product = 0;
  bool productMasterPresent = false;
};

// The trailer of a fixed-record master: version, release, last update text.
struct MasterTrailer {
  uint8_t Version = 0;
  uint8_t Release = 0;
  char LastUpdate[11] = {};
};

// "Login Settings" EQTSCR / DEVSCR / CURSCR: 2 shows names, anything else ids.
struct DisplayNameSettings {
  int equity = 1;
  int derivative = 1;
  int currency = 1;
};

// A master file read at discovery and kept for its loader.
struct MasterSource {
  bool open = false;
  std::filesystem::path path;
  platform::FileBlock bytes;
};

// A line a loader could not take: reported, and the other lines load.
struct LoadProblem {
  std::string file;
  int line = 0;  // from 1
  std::string text;
};

struct ScripMasterState {
  // Surroundings the shell sets before discovery.
  std::filesystem::path applicationFolder;
  DisplayNameSettings display;
  platform::Hwnd mainWindow = 0;
  MessageBoxFunction showBox = ShowPlatformMessageBox;
  SharedMapCreator createSharedMap = PlatformSharedMapCreator();
  // The exchange date (day, month, four-digit year) that dates without a year
  // are read against; 0 when unknown.
  int todayDay = 0, todayMonth = 0, todayYear = 0;
  // The parts a large contract master is read in on threads of their own: 0
  // lets the file's size and the machine choose, 1 reads it on the calling
  // thread alone (see LoadParts).
  int loadThreads = 0;

  // Discovery and counting.
  std::array<std::filesystem::path, kMasterKindCount> newestPath;
  std::array<std::filesystem::path, kMasterKindCount> previousPath;
  char textScripMasterFlag = '0';
  char corpActFlag = '0';
  char settlementMasterFlag = '0';
  bool endWorkstation = false;  // a missing master that the workstation cannot run without
  MasterCounts counts;
  MasterTrailer scripTrailer;
  MasterTrailer detailTrailer;
  std::array<MasterSource, kMasterKindCount> sources;

  // The scrip master, sorted by scrip id after the load; g_nTotalScrips is its size.
  ScripStore scripMaster;
  int32_t allocatedScrips = 0;  // what the counts sized it for
  int32_t grownScrips = 0;      // records appended beyond that
  // Each record's id sort key as the loader set the id, in store order, until
  // the store is sorted (see SetScripId).
  std::vector<uint64_t> scripIdKeys;
  size_t scripIdsNoted = 0;
  std::vector<ScripCodeMapEntry> scripCodeMap;
  // While the start-up load builds its tables (nothing changes the code map
  // then), the code map's answers by code in an open table; empty otherwise.
  // See ScripCodeHashScope.
  std::vector<ScripCodeMapEntry> codeHash;
  int codeHashScopes = 0;
  std::vector<IsinMasterRecord> isinMaster;

  // Derived tables.
  std::vector<OptionChainEntry> optionChain;          // equity derivatives
  std::vector<OptionExpiryEntry> optionExpiryDates;   // each underlying's expiries, one run each
  std::vector<OptionChainEntry> currencyOptionChain;
  std::vector<ScripSearchRecord> dervScripSearch;
  std::vector<ScripSearchRecord> currencyScripSearch;
  std::vector<FutureSeriesEntry> dervFutureSeries;
  std::vector<FutureSeriesEntry> currencyFutureSeries;
  int32_t currencyFutureCount = 0;  // currency futures seen by the contract loader
  std::vector<CurrencyContractRecord> currencyContracts;
  int32_t currencyUnderlyingCount = 0;
  std::vector<CurrencyUnderlyingRecord> currencyUnderlyings;
  std::vector<ReferenceRateEntry> referenceRates;
  std::vector<ReferenceRateEntry> currencyOrderRates;  // the table of U rows beside it
  int32_t defaultCurrencyUnderlying = 0;
  std::vector<SpreadMapEntry> spreadMap;  // allocated rows, in blocks of 200
  int32_t spreadMapCount = 0;             // rows in use

  // The shared maps for the broadcast receiver.
  std::unique_ptr<SharedMapView> scripDetMap;
  std::unique_ptr<SharedMapView> qelScripDetMap;
  std::unique_ptr<SharedMapView> qelDervScripMap;
  int32_t qelScripDetCount = 0;
  int32_t qelDervScripCount = 0;

  // Tables only the dormant common order entry searches; nothing fills them
  // in this version.
  std::vector<std::string> seriesIds;            // 8-character series ids, sorted
  std::vector<int32_t> contractGroupCodes;       // first contract group table, sorted
  std::vector<int32_t> contractGroupLabelCodes;  // second contract group table, sorted

  std::vector<LoadProblem> problems;
};

// The workstation's instance, and a fresh one for a test or a reload.
ScripMasterState& ScripMaster();
void ResetScripMaster();

// The entries of a QEL map as a span over its mapping (empty without one).
std::span<QelScripMapEntry> QelEntries(SharedMapView* view, int32_t count);

// Reports a line or file a loader could not take (kept, and logged).
void ReportLoadProblem(ScripMasterState& state, const std::filesystem::path& file, int line,
                       std::string text);

// A box owned by the main window, through the state's box function.
int ShowBox(ScripMasterState& state, std::string_view text, std::string_view caption, uint32_t type);
