// The rules of the admin trade view's rectification panel, apart from its
// window: which trades the four filters select (with the linked trades of a
// spread order), which inputs the selected trades leave open, the panel's
// fields for the focused trade, the entries "&Rectify" makes of the selected
// trades, and the "Sa&ve Trades" file's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/admin/trade_log.h"
#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr uint32_t kSpreadOrderFlags = 32 | 64;  // the trade of a spread order
inline constexpr uint32_t kSpreadLegFlags = 8 | 16;     // a leg linked to it
inline constexpr uint16_t kOwnClientType = 20;
inline constexpr uint16_t kClientClientType = 30;
inline constexpr uint16_t kSplcliClientType = 40;
inline constexpr int kNoClientTypeChosen = -1;  // the combo shows "-Select-"

// The four filter fields as typed (empty: not compared).
struct PanelFilters {
  std::string traderId{}, orderId{}, scripCode{}, clientId{};
  bool Empty() const { return traderId.empty() && orderId.empty() && scripCode.empty() && clientId.empty(); }
};

// Whether a trade matches every given filter: trader id and scrip code as
// numbers, the order id as a 64-bit number, the client id without regard to
// case, both sides trimmed. A filter that is not a number matches nothing.
bool MatchesPanelFilters(const AdminTradeRecord& trade, const PanelFilters& filters);

// The rows (positions in `rows`, the list's store indices in list order) that
// "Se&lect" selects: those matching the filters (every row when all are
// empty); with a scrip code given, a selected spread order's trade (flags 32
// or 64) also selects its linked trades (flags 8 or 16, the same order id).
std::vector<int> RowsSelectedByFilters(const std::vector<AdminTradeRecord>& store, const std::vector<size_t>& rows,
                                       const PanelFilters& filters);

// What the selected trades leave open: an OWN trade closes both the new
// client id and the client type; a CLIENT or SPLCLI trade the client type
// only (and either empties the inputs).
struct PanelInputs {
  bool clientIdEnabled = true;
  bool clientTypeEnabled = true;
  bool reset = false;  // the edit emptied, the combo back to "-Select-"
};
PanelInputs RectificationInputsFor(const std::vector<const AdminTradeRecord*>& selected);

// The order id as the list and the panel show it: "%I64d%c" of the order id and its suffix.
std::string PanelOrderIdText(const AdminTradeRecord& trade);
// The number of rows whose order id text equals the focused trade's.
int AssociatedRowCount(const std::vector<AdminTradeRecord>& store, const std::vector<size_t>& rows,
                       const AdminTradeRecord& focused);

// One selected trade: its store index and its list row.
struct SelectedTrade {
  size_t storeIndex;
  int row;
};

// What "&Rectify" asked for, and what became of it.
struct PanelRequest {
  std::string newClientId;                // as typed
  int clientTypeRow = kNoClientTypeChosen;  // a row of ClientTypeTable, or none
  bool clientIdEnabled = true, clientTypeEnabled = true;
  // The short client check of a new client id: 0 accepted (the complete id in `resolved`).
  std::function<int(std::string_view id, std::string& resolved)> checkShortClient;
};
struct PanelPreparation {
  bool ok = false;
  std::string status;        // the panel's status line
  std::string box;           // a box's text (caption "Info")
  bool beep = false;
  bool focusClientId = false;  // the short client check refused the id
  std::optional<std::string> clientIdShown;  // what the edit now shows
  bool disableClientId = false;
  std::vector<TradeLogEntry> entries;  // one per selected trade, in list order
};
// PrepareAdminRectification's steps for the selected trades.
PanelPreparation PrepareAdminRectification(const std::vector<AdminTradeRecord>& store,
                                           const std::vector<SelectedTrade>& selected, const PanelRequest& request);

// The panel's count line: "Selected : %ld Submitted : %ld", with the
// right-click hint when a reply was rejected.
std::string PanelSubmittedText(long selected, long submitted, bool rejected);

// The "Sa&ve Trades" file: its header line and one line per trade.
std::string RectificationTradeFileHeader();
std::string RectificationTradeFileLine(const AdminTradeRecord& trade);
