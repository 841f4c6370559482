// The saved workspace: its window table (44 entries, read back by position)
// and its option table (30 "keep" choices of the order windows), the file
// name "PROFILE\Wrkspc<member>_<trader>.ini" and the file's text both ways.
//
// The file is outside input: lines and fields are bounded (names and texts 20
// characters), numbers are read without overflow, unknown keys are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr size_t kWorkspaceWindowCount = 44;
inline constexpr size_t kWorkspaceSavedWindowCount = 43;  // entry 43 ("TMCM ") is never written
inline constexpr size_t kWorkspaceOptionCount = 30;
inline constexpr size_t kWorkspaceNameMax = 20;
inline constexpr size_t kWorkspaceTextMax = 20;
// The last entry the main thread reopens; the restore thread starts after it.
inline constexpr size_t kWorkspaceMainThreadLast = 26;
inline constexpr size_t kWorkspaceThreadFirst = 27;

struct WorkspaceWindowEntry {
  std::string name;  // at most 20 characters
  char shown = '0';
};

enum class WorkspaceOptionKind { kFlag, kNumber, kText, kTextReadAlways };

struct WorkspaceOption {
  std::string key;
  int ticked = 0;  // 0 unticked, 1 ticked, other values indeterminate
  WorkspaceOptionKind kind = WorkspaceOptionKind::kFlag;
  std::string text = "0";  // at most 20 characters
  int32_t number = 0;
  char state = '0';  // the letter read back: 'Y', 'N', 'U', or '0' when none was read
};

struct WorkspaceTables {
  std::array<WorkspaceWindowEntry, kWorkspaceWindowCount> windows;
  std::array<WorkspaceOption, kWorkspaceOptionCount> options;
};

// The window table's entries by position.
enum WorkspaceEntry : size_t {
  kWsTouchline = 0, kWsReturnedOrders, kWsExecutedOrders, kWsStopLoss, kWsReturnedStopLoss, kWsBatchLoad,
  kWsOddLotGrab, kWsBasketEntry, kWsBasketProfile, kWsClientRegistration, kWsOrderEntry, kWsPendingOrders,
  kWsMarketPositions, kWsClientPositions, kWsProfiles, kWsScripProfile, kWsColumnProfile, kWsColourProfile,
  kWsClientProfile, kWsAlertsProfile, kWsOrderEntrySettings, kWsTimeAndSale, kWsAdminDeliveries,
  kWsClearingEntry, kWsClearingView, kWsOptionChain, kWsChangePassword, kWsOpenInterest, kWsNews,
  kWsIndexDetails, kWsBrokerQuery, kWsScripHelp, kWsTradeLimit, kWsOfferEntry, kWsBatchOffer,
  kWsAuctionReports, kWsPendingOffers, kWs6A7AView, kWsTrades, kWsOpenPosition, kWsCollateral,
  kWsAuctionTrade, kWsOptionCalculator, kWsGroupLimits,
};

// The option table's entries by position.
enum WorkspaceOptionIndex : size_t {
  kOptOE5L = 0, kOptOERevQty, kOptOEClient, kOptOEInstID, kOptSLInstID, kOptSLSession, kOptBatOEInstID,
  kOptBatOEMktOrd, kOptBatOEBaskOrd, kOptBatOERevOrd, kOptOLInstID, kOptBaskProt, kOptBEClient, kOptBEInstID,
  kOptTLSel, kOptSrpHlp5L, kOpt6A7ABlkD, kOptOFF5L, kOptPOL2M, kOptTLGrid, kOptTnSTimer, kOptPOTLSel,
  kOptTnSTmFmt, kOptFOOEClient, kOptFOOEInstID, kOptDEBTOEClient, kOptDEBTOEInstID, kOptOLClient,
  kOptCURROEInstID, kOptCURROEClient,
};

// Fills the 44 names and sets every entry's shown character to '0'.
void ResetWorkspaceWindowTable(WorkspaceTables& tables);
// Every option back to a flag, unticked, letter '0', text "0", number 0; then
// the 30 keys with their kinds.
void ResetWorkspaceOptions(WorkspaceTables& tables);

// "<install>/PROFILE/Wrkspc%04d_%03d.ini".
std::filesystem::path WorkspaceFilePath(const std::filesystem::path& installFolder, uint32_t memberId,
                                        uint32_t traderId);

// The file's text (CR LF lines): the 43 window pairs, then, with
// `withOptions`, the 30 option lines ('Y' ticked, 'N' not, 'U' other; an empty
// text as "-1").
std::string FormatWorkspaceFile(const WorkspaceTables& tables, bool withOptions);
// The window part: up to 44 pairs of lines by position; entries past the
// text's end keep what they held.
void ReadWorkspaceWindows(std::string_view text, WorkspaceTables& tables);
// The option part, by key wherever the line stands (ResetWorkspaceOptions first).
void ReadWorkspaceOptions(std::string_view text, WorkspaceTables& tables);

// A client type index as restored: 0..3, anything else 0.
int WorkspaceClientTypeIndex(int32_t number);
// The first entry the load reopens for a user category: 0, 22 (10), 24 (15), 25 (5).
size_t WorkspaceFirstEntry(int16_t userCategory);
// The time and sale window's system commands for a saved frequency and time
// format: 8093/8094/8095 ("Medium" for anything unknown), then 9029/9030 or
// the frequency's again.
std::array<uint32_t, 2> TimeAndSaleRestoreCommands(int32_t frequency, int32_t timeFormat);
